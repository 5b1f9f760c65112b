/*
 * Implements four CTTText specialisations: name fields that fit or wrap their text when drawn, a
 * stepped field whose drag can turn continuous, and a field showing a menu's text. setText hands a
 * copy of the new text through handedText. The next draw takes it once, shortens or wraps it to
 * the field's width with measureWidth, and keeps the result in shown or lines. It also stores in
 * the atomic truncated flag whether text was cut, which is what the hover help reads. The snapped
 * field keeps unsnappedValue beside value, so free drags and wheel steps go on from the continuous
 * position and are reported under freeTag.
 */
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"

#include "Libraries/TrueType/TextFitting.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CControlListener.h"

#include <algorithm>
#include <cmath>

CNameTTText::CNameTTText(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                         const stbtt_fontinfo* font, double coarseStep, double fineStep, float snapStep, int alignment,
                         int fontSize, uint32_t valueColour, bool toggleDefault, uint32_t unitColour, int numSteps,
                         bool splitDraw)
    : CTTText(rect, listener, tag, editor, font, coarseStep, fineStep, snapStep, alignment, fontSize, valueColour,
              toggleDefault, unitColour, numSteps, splitDraw)
{
    splitUnit = false;
    // The initial text is handed over like any later one, so the first draw has a text to fit.
    handedText.hand(getText());
}

void CNameTTText::setText(const char* text)
{
    // The base keeps the full text for typing; only the copy handed over is fitted by the next
    // draw.
    CTTText::setText(text);
    handedText.hand(getText());
}

const std::string& CNameTTText::fittedText()
{
    // Only a newly handed text is measured and fitted again; between texts the last fitted string
    // is returned as it is, with the field's width as the limit.
    if (auto text = handedText.take()) {
        bool shortened = false;
        shown = shortenToFit(
            *text, float(size.width()), [this](const std::string& t) { return measureWidth(t); }, &shortened);
        truncated.store(shortened);
    }
    return shown;
}

uint32_t CNameTTText::nameColour() const
{
    // MIDI learn wins over linked, so a field in both states shows midiLearnColour.
    if (midiLearn) return midiLearnColour;
    if (linked) return linkedColour;
    return valueColour;
}

void CNameTTText::draw(CDrawContext* context)
{
    // While the text entry is open the kit's editor draws the full text, not the fitted one.
    if (isEditing()) {
        CTextEdit::draw(context);
        return;
    }
    const std::string& text = fittedText();
    const uint32_t colour = nameColour();
    // The returned width places the "*" right after the name. Name and mark keep separate slots
    // (valueBitmap, unitBitmap), so neither replaces the other's cached label.
    const float width = drawTTString(context, size, font, text.c_str(), alignment, true, float(fontSize), 0, colour,
                                     &valueBitmap, 0, kTextShadowColour);
    if (showModifiedMark) {
        CRect after = size;
        drawTTString(context, after.offset(width, 0), font, "*", kLeftText, true, float(fontSize), 0, colour,
                     &unitBitmap, 0, kTextShadowColour);
    }
    // The highlight comes after the text, so it is drawn over it.
    drawHighlight(context, size);
    setDirty(false);
}

CMouseEventResult CNameTTText::onMouseDown(CPoint& where, int32_t buttons)
{
    // An open text entry takes the click, and it is reported handled so nothing below acts on it.
    if (isTextEntryOpen()) return kMouseEventHandled;
    // handleClick may settle the click itself. Only otherwise can a double click open the entry;
    // single clicks are swallowed, so no drag ever starts.
    if (auto result = handleClick(where, buttons)) return *result;
    if (!(buttons & kDoubleClick) || textEntryDisabled || !frame) return kMouseEventHandled;
    openTextEntry();
    // No move or up events follow, so CTTText's drag handling never runs after the entry opens.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMultiLineNameTTText::CMultiLineNameTTText(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                                           const stbtt_fontinfo* font, int alignment, int fontSize, int lineCount)
    : CTTText(rect, listener, tag, editor, font, 1, 0.1, 0, alignment, fontSize, kFieldBlue, false, kDarkUnitBlue, 0,
              true),
      lineCount(std::max(lineCount, 1)), lineBitmaps(size_t(std::max(lineCount, 1)), nullptr)
{
    splitUnit = false;
    handedText.hand(getText());
}

CMultiLineNameTTText::~CMultiLineNameTTText()
{
    // Each line's slot gives its shared label back to the cache; releaseStaticTextLabel skips
    // empty slots.
    for (CDIB*& slot : lineBitmaps) releaseStaticTextLabel(&slot);
}

void CMultiLineNameTTText::setText(const char* text)
{
    CTTText::setText(text);
    handedText.hand(getText());
}

const std::vector<std::string>& CMultiLineNameTTText::wrappedLines()
{
    if (auto text = handedText.take()) {
        // Wraps into at most lineCount lines of the field's width; wrapped.truncated turns on the
        // hover help when text was left out.
        WrappedText wrapped =
            wrapLines(*text, float(size.width()), lineCount, [this](const std::string& t) { return measureWidth(t); });
        lines = std::move(wrapped.lines);
        truncated.store(wrapped.truncated);
    }
    return lines;
}

void CMultiLineNameTTText::draw(CDrawContext* context)
{
    if (isEditing()) {
        CTextEdit::draw(context);
        return;
    }
    const std::vector<std::string>& shownLines = wrappedLines();
    // Each line gets an equal band. For example, a 40-high field with 2 lines draws at top and top
    // + 20, each centred in a 20-high band.
    const CCoord lineHeight = size.height() / lineCount;
    // When there are fewer wrapped lines than slots, the lower bands are left undrawn.
    for (size_t i = 0; i < shownLines.size() && i < lineBitmaps.size(); i++) {
        const CCoord top = size.top + CCoord(i) * lineHeight;
        drawTTString(context, CRect(size.left, top, size.right, top + lineHeight), font, shownLines[i].c_str(),
                     alignment, true, float(fontSize), 0, valueColour, &lineBitmaps[i], 0, kTextShadowColour);
    }
    setDirty(false);
}

CMouseEventResult CMultiLineNameTTText::onMouseDown(CPoint& where, int32_t buttons)
{
    // Even with the text entry open the press is reported as not handled here.
    if (isTextEntryOpen()) return kMouseEventNotHandled;
    if (auto result = handleClick(where, buttons)) return *result;
    if (!(buttons & kDoubleClick) || textEntryDisabled || !frame) return kMouseEventNotHandled;
    openTextEntry();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nSnappedTTText::setFreeDrag(int32_t tag, int mode)
{
    // The value -1 marks unsnappedValue as unset, so the next setValue makes its value the start
    // of free moves.
    unsnappedValue = -1;
    freeTag = tag;
    snapMode = mode;
}

void nSnappedTTText::setValue(float v)
{
    CTTText::setValue(v);
    // A value that is itself -1 leaves unsnappedValue unset for the next call as well.
    if (unsnappedValue == -1) unsnappedValue = value;
}

bool nSnappedTTText::isFree(int32_t buttons) const
{
    const bool fine = (buttons & fineModifier) || (buttons & kRButton);
    // Any snapMode other than 0 and 1 behaves as mode 2.
    switch (snapMode) {
        case 0: return fine;
        case 1: return buttons & altModifier;
        default: return !fine;
    }
}

void nSnappedTTText::reportFree()
{
    // The tag is swapped only for this notification, so the listener hears freeTag. It is then
    // restored, so snapped changes still go out under the field's own tag.
    const int32_t ownTag = tag;
    tag = freeTag;
    notifyListener();
    tag = ownTag;
}

CMouseEventResult nSnappedTTText::onMouseDown(CPoint& where, int32_t buttons)
{
    // Each press starts a fresh free drag from the current unsnappedValue.
    freeDragStart.reset();
    return CTTText::onMouseDown(where, buttons);
}

CMouseEventResult nSnappedTTText::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!isDragging() || !(buttons & (kLButton | kRButton))) return kMouseEventHandled;
    if (keepPointerInside(where)) return kMouseEventHandled;
    lastButtons = buttons;
    // Here 400 pixels of vertical movement make one unit of d. Moving up (smaller y) gives a
    // negative d, which raises the value both in free and in snapped drags.
    const float d = (float(where.y) - lastY) / 400.0f;
    lastY = float(where.y);
    if (d == 0) return kMouseEventHandled;

    if (isFree(buttons)) {
        // From the unsnapped value the free drag started at, by the whole
        // distance: no rounding adds up over the moves.
        if (!freeDragStart) {
            freeDragStart = unsnappedValue;
            freeDragDistance = 0;
        }
        // With coarseStep 1, moving up 40 pixels gives d = -0.1 and raises the wanted value by
        // 0.1.
        freeDragDistance += double(d) * coarseStep;
        const double wanted = *freeDragStart - freeDragDistance;
        unsnappedValue = std::clamp(float(wanted), vmin, vmax);
        // Clamping changes the float result exactly when wanted lay beyond vmin or vmax.
        if (double(unsnappedValue) != double(float(wanted))) {
            // Held at a bound, the drag goes on from there.
            freeDragStart = unsnappedValue;
            freeDragDistance = 0;
        }
        // The snapped value follows the free one, so a switch back to snapped dragging continues
        // from here.
        value = unsnappedValue;
        reportFree();
        return kMouseEventHandled;
    }
    // A snapped move ends the free drag, and the next free move starts anew from unsnappedValue.
    freeDragStart.reset();
    const bool fine = (buttons & fineModifier) || (buttons & kRButton);
    const float before = value;
    // With snapStep 0 the drag is continuous: fineStep or coarseStep per 400 pixels.
    if (snapStep == 0) {
        value -= float(d * (fine ? fineStep : coarseStep));
    } else if (numSteps > 0) {
        dragAccumulator += std::fabs(d * (fine ? 100.0f : 400.0f));
        if (dragAccumulator > pixelsPerStep) {
            const int n = int(dragAccumulator / pixelsPerStep);
            dragAccumulator = 0;
            moveSnapped(d < 0 ? n : -n);
        }
    }
    bounceValue();
    // The free position follows the snapped value, so a later free move starts where the stepping
    // left it.
    unsnappedValue = value;
    // Only a real change is reported, so nothing is sent while steps are still accumulating.
    if (value != before) notifyListener();
    return kMouseEventHandled;
}

bool nSnappedTTText::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    // A wheel outside the field or on a disabled field is declined and left to others.
    if (disabled || !size.pointInside(where)) return false;
    if (isFree(buttons)) {
        // A free wheel step moves the value by wheelInc × distance × coarseStep / 100 and clamps
        // it. With wheelInc 1 and coarseStep 1, a distance of 1 moves it 0.01.
        unsnappedValue = std::clamp(float(unsnappedValue + wheelInc * distance * coarseStep * 0.01), vmin, vmax);
        value = unsnappedValue;
        const int32_t ownTag = tag;
        tag = freeTag;
        beginWheelEdit();
        notifyListener();
        endWheelEdit();
        tag = ownTag;
        return true;
    }
    CTTText::onWheel(where, distance, buttons);
    // After a snapped wheel step the free position takes the snapped value.
    unsnappedValue = value;
    return true;
}

DynamicMenu::DynamicMenu(const CRect& rect, CControlListener* listener, int32_t tag, int32_t buildMenuTag,
                         VGEditor* editor, const stbtt_fontinfo* font, int alignment, int fontSize,
                         uint32_t valueColour)
    : CNameTTText(rect, listener, tag, editor, font, 1, 0.1, 0, alignment, fontSize, valueColour, false, kDarkUnitBlue,
                  0, true),
      buildMenuTag(buildMenuTag), wheelTag(tag)
{
    // The triangle glyph's width is measured once, here, and draw uses it to size the triangle's
    // band.
    triangleWidth = measureWidth(kMenuTriangleGlyph);
}

DynamicMenu::~DynamicMenu() { releaseStaticTextLabel(&triangleBitmap); }

void DynamicMenu::setShowTriangle(bool on, uint32_t colour)
{
    showTriangle = on;
    triangleColour = colour;
    // Marks the field dirty, so the next draw shows or hides the triangle.
    setDirty(true);
}

CMouseEventResult DynamicMenu::onMouseDown(CPoint&, int32_t)
{
    // Every press, whatever the button, sends a CTagUpdate carrying buildMenuTag to the listener.
    // The field itself neither drags nor opens text entry.
    if (textListener) {
        CTagUpdate request(CRect(), nullptr, buildMenuTag);
        textListener->valueChanged(&request);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool DynamicMenu::onWheel(const CPoint&, float distance, int32_t)
{
    if (wheelDisabled) return false;
    // A zero distance is still consumed but sends nothing.
    if (distance != 0 && textListener) {
        beginWheelEdit();
        CTagUpdate step(CRect(), nullptr, wheelTag);
        step.setValue(distance > 0 ? -1.0f : -2.0f);
        textListener->valueChanged(&step);
        endWheelEdit();
    }
    // Once enabled, every wheel event is consumed, even with no listener.
    return true;
}

void DynamicMenu::draw(CDrawContext* context)
{
    CNameTTText::draw(context);
    // No triangle is drawn over an open text entry.
    if (!showTriangle || isEditing()) return;
    const CCoord textWidth = measureWidth(fittedText());
    // The band starts 5 units right of the fitted text's width, so the triangle follows a
    // shortened name.
    const CRect band(size.left + textWidth + 5, size.top, size.left + textWidth + triangleWidth, size.bottom);
    drawTTString(context, band, font, kMenuTriangleGlyph, kLeftText, true, float(fontSize), 0, triangleColour,
                 &triangleBitmap, 0, kTextShadowColour);
}
