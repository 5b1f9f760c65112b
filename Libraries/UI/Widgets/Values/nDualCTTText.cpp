/*
 * Lays out two CTTText fields inside one container, with a separator label between them that takes
 * no mouse. build sizes the parts once from the first tag's display text. After that, every
 * drawRect calls reflow, which shifts the separator and the second field by the change in the
 * first text's width. mouseActive is raised on a press a field keeps and cleared on release or
 * forgetPress; while it is raised, reflow only lets the first field grow.
 */
#include "Libraries/UI/Widgets/Values/nDualCTTText.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kValueColour = textColour(139, 175, 198);
constexpr uint32_t kSeparatorColour = textColour(76, 160, 223);

float textWidth(const stbtt_fontinfo* font, const char* text, int fontSize)
{
    float width = 0;
    if (font && text) measureTTString(font, text, &width, nullptr, float(fontSize));
    return width;
}

}  // namespace

nDualCTTText::nDualCTTText(const CRect& rect, CFrame* frame, const stbtt_fontinfo* font)
    : CGViewContainer(rect, frame), font(font)
{
    setTransparency(true);
}

nDualCTTText::nDualCTTText(const CRect& rect, CControlListener* listener, int32_t tag, int32_t secondTag,
                           CFrame* frame, VGEditor* editor, const stbtt_fontinfo* font, const char* separator)
    : nDualCTTText(rect, frame, font)
{
    // This runs inside the constructor, so the virtual calls resolve to nDualCTTText's own build
    // and makeField; a subclass's makeField is used only when the subclass calls build itself
    // after the three-argument constructor.
    build(listener, tag, secondTag, editor, separator);
}

CTTText* nDualCTTText::makeField(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor)
{
    // Coarse step 0: a plain drag moves the field only once a snap is set.
    return new CTTText(rect, listener, tag, editor, font, 0, 0.1, 0, kLeftText, mediumFontSize, kValueColour, true,
                       0xff000000, 0, true);
}

void nDualCTTText::build(CControlListener* listener, int32_t tag, int32_t secondTag, VGEditor* editor,
                         const char* separator)
{
    const char* shownSeparator = separator ? separator : " = ";
    char text[256] = {};
    if (editor) editor->getDisplayText(tag, text, 0, -1);
    // The last byte is forced to 0 in case the editor fills the whole buffer; with no editor the
    // text stays empty, and the first field starts zero wide until reflow grows it.
    text[255] = 0;
    const CCoord h = size.height();
    // Widths are rounded up: a first text of 37.2 px and a separator of 12.4 px give w1 = 38 and
    // w2 = 51, so the second field spans 51 to the row's width. The first text is measured at
    // largeFontSize here, while reflow measures at mediumFontSize.
    const CCoord w1 = std::ceil(textWidth(font, text, largeFontSize));
    const CCoord w2 = w1 + std::ceil(textWidth(font, shownSeparator, mediumFontSize));
    firstField = makeField(CRect(0, 0, w1, h), listener, tag, editor);
    separatorLabel =
        new CStaticTextLabel(CRect(w1, 0, w2, h), shownSeparator, font, kCenterText, mediumFontSize, 0, 0,
                             kSeparatorColour);
    separatorLabel->setTag(-1);
    separatorLabel->setMouseEnabled(false);
    secondField = makeField(CRect(w2, 0, size.width(), h), listener, secondTag, editor);
    addView(firstField);
    addView(separatorLabel);
    addView(secondField);
}

bool nDualCTTText::reflow()
{
    // No re-flow happens before build has made the fields, or while either field has text entry
    // open, so an open editor never moves.
    if (!firstField || firstField->isTextEntryOpen() || secondField->isTextEntryOpen()) return false;
    // d is how far the first text overhangs its field (positive) or falls short of it (negative).
    const float d = textWidth(font, firstField->getText().c_str(), mediumFontSize) - float(firstField->getViewSize().width());
    // Changes within 0.001 px are ignored, and while a button is held only growth is applied. A 50
    // px text in a 45 px field gives d = 5: the field grows by 5, and the separator and second
    // field shift 5 right. If the text then shrinks to 40 px during the drag (d = -10), nothing
    // moves until the button is up.
    if (!(std::fabs(d) > 0.001f) || !(d > 0 || !mouseActive)) return false;
    CRect first = firstField->getViewSize();
    first.right += d;
    firstField->setViewSize(first);
    firstField->setMouseableArea(first);
    CRect middle = separatorLabel->getViewSize();
    middle.offset(d, 0);
    separatorLabel->setViewSize(middle);
    CRect second = secondField->getViewSize();
    second.left += d;
    // The second field's right edge follows d but is held at the container's width.
    second.right = std::min(second.right + d, size.width());
    secondField->setViewSize(second);
    const float secondText = textWidth(font, secondField->getText().c_str(), mediumFontSize);
    // Only the part under the second field's text takes the mouse, not the blank space after it.
    secondField->setMouseableArea(CRect(second.left, second.top, second.left + secondText, second.bottom));
    return true;
}

void nDualCTTText::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // This runs even when the row is hidden, so the layout is current when the row is shown again.
    reflow();
    if (!hidden) CGViewContainer::drawRect(context, updateRect);
}

CMouseEventResult nDualCTTText::onMouseDown(CPoint& where, int32_t buttons)
{
    if (hidden) return kMouseEventNotHandled;
    mouseActive = true;
    const CMouseEventResult result = CGViewContainer::onMouseDown(where, buttons);
    // The button counts as held only while a release will come: a press no
    // field keeps gets none.
    if (result != kMouseEventHandled) mouseActive = false;
    // Right-button presses and Apple-modified left presses do not count as a held button, so
    // reflow may still shrink the row during them.
    if ((buttons & kRButton) || ((buttons & kApple) && (buttons & kLButton))) mouseActive = false;
    return result;
}

CMouseEventResult nDualCTTText::onMouseUp(CPoint& where, int32_t buttons)
{
    mouseActive = false;
    // A container that takes no mouse keeps the release from its fields; a
    // hidden one still hands it to the field that took the press.
    if (!getMouseEnabled()) return kMouseEventNotHandled;
    // Goes directly to CViewContainer's handling, past CGViewContainer's own onMouseUp.
    return CViewContainer::onMouseUp(where, buttons);
}

void nDualCTTText::forgetPress()
{
    mouseActive = false;
    CGViewContainer::forgetPress();
}

void nDualCTTText::setSnap(float snapStep, int numSteps)
{
    for (CTTText* field : {firstField, secondField})
        if (field) field->setSnap(snapStep, numSteps, 1);
}

void nDualCTTText::setValue(float value)
{
    for (CTTText* field : {firstField, secondField})
        if (field) field->setValue(value);
}

void nDualCTTText::setDefaultValue(float value)
{
    for (CTTText* field : {firstField, secondField})
        if (field) field->setDefaultValue(value);
}
