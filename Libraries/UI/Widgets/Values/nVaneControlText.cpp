/*
 * Builds a labelled value row. The constructor adds a grey, right-aligned label and one value
 * control, which makeValueControl picks from the low byte of the spec's kind; placeChildren
 * re-fits both when the row's size changes. Presses go to the children first. A press no child
 * takes falls to the setup tag, if there is one: either as a modifier click for the listener, or
 * as a beginEdit that onMouseUp or forgetPress ends with endEdit.
 */
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"

#include "Libraries/TrueType/TextFitting.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Statics/MenuText.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Libraries/UI/Widgets/Toggles/AccidentalSelector.h"
#include "Libraries/UI/Widgets/Values/nDualCTTText.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"

#include <algorithm>

namespace {

constexpr uint32_t kValueColour = textColour(139, 175, 198);
constexpr uint32_t kUnitColour = textColour(76, 160, 223);
constexpr uint32_t kLabelGrey = textColour(128, 128, 128);
constexpr uint32_t kPlainButtonColour = textColour(105, 129, 147);

// Off and on texts of a button: the text split at the two characters
// backslash and n; "OFF" and "ON" without a text.
std::pair<std::string, std::string> buttonTexts(const char* text)
{
    // With no text the button reads "OFF" and "ON", and a text without the separator shows in both
    // states. For example, Off\nOn (a literal backslash and n) gives at = 3, so off is "Off" and
    // on is the text from index 5, "On".
    if (!text) return {"OFF", "ON"};
    const std::string all = text;
    const size_t at = all.find("\\n");
    if (at == std::string::npos) return {all, all};
    return {all.substr(0, at), all.substr(at + 2)};
}

// Where a kind's value control sits, given the value area r: a multi-line
// field is as tall as its lines, a fader is a thin line inset from the right,
// a button strip leaves a pixel above and below.
CRect kindRect(const CRect& r, int kind, int steps)
{
    switch (kind) {
        // Kind 9 starts at the row's top and is 20 px per line, for example 60 px for 3 lines,
        // whatever the area's height.
        case 9: return CRect(r.left, 0, r.right, nVaneControlText::kRowHeight * steps);
        case 10:
        // Faders sit from y 5 to 17, at most 112 px wide and ending at least 9 px before the
        // area's right edge: an area from 100 to 300 gives a right edge of 212, and one from 100
        // to 180 gives 171.
        case 11: return CRect(r.left, 5, std::min(r.left + 112, r.right - 9), 17);
        case 12: return CRect(r.left, 1, r.right, 19);
        default: return r;
    }
}

CView* makeValueControl(const CRect& area, CControlListener* listener, int32_t tag, CFrame* frame, VGEditor* editor,
                        const stbtt_fontinfo* font, const ValueRowSpec& spec)
{
    // Bits 8 to 23 hold an option-menu style, which only kinds 3 and 14 use.
    const int kind = spec.kind & 0xff;
    const int style = spec.kind >> 8 & 0xffff;
    const CRect r = kindRect(area, kind, spec.steps);
    switch (kind) {
        case 0:
        case 1:
            return new CTTText(r, listener, tag, editor, font, 1, 0.1, spec.snapStep, kLeftText, spec.fontSize,
                               kValueColour, spec.toggleDefault, kind == 1 ? kUnitColour : kValueColour, spec.steps,
                               true);
        case 2: {
            const auto [off, on] = buttonTexts(spec.text);
            return new CTextValueButton(r, listener, tag, off.c_str(), on.c_str(), font, false, 0, kLeftText,
                                        kValueColour, false, false, kValueColour);
        }
        case 3:
        case 14: {
            // A zero style means style 0x8000, and the last argument marks the triangle variant.
            auto* menu = new nOptionMenu(r, listener, tag, font, kLeftText, float(spec.fontSize), 0xff8bafc6,
                                         style ? style : 0x8000, editor, 0xff808080, 0xffbe8f57, kind == 14);
            if (spec.text) setTextWithLineBreaks(menu, spec.text);
            return menu;
        }
        case 4:
            return new CNameTTText(r, listener, tag, editor, font, 1, 0.1, spec.snapStep, kLeftText, spec.fontSize,
                                   kValueColour, spec.toggleDefault, kValueColour, spec.steps, false);
        case 6: {
            auto* menu = new DynamicMenu(r, listener, tag, spec.secondTag, editor, font, kLeftText, spec.fontSize,
                                         kValueColour);
            menu->setDisabled(true);
            return menu;
        }
        case 7:
            return new nDualCTTText(r, listener, tag, spec.secondTag, frame, editor, font, spec.text);
        case 9: return new CMultiLineNameTTText(r, listener, tag, editor, font, kLeftText, spec.fontSize, spec.steps);
        case 10:
        case 11: return new SLineFader(r, listener, tag, nullptr, 0xff090b0d, false, kind == 11, 0x4e9acc, false);
        case 12:
            return new VaneSelectorButtonStrip(r, listener, tag, spec.steps, spec.text, 0,
                                               font, kUnitColour, kPlainButtonColour, 0x141414, -1,
                                               float(spec.fontSize), 0x162e40);
        case 13: return new AccidentalSelector(r, listener, tag, font);
        case 15: {
            // Plain while the value is 0, highlighted once it is on.
            const auto [off, on] = buttonTexts(spec.text);
            auto* button = new nStrokedTextValueButton(r, listener, tag, off.c_str(), on.c_str(), font, 0, kCenterText,
                                                       kPlainButtonColour, true, false, 3, 0x141414, 0x141414, 0, 0,
                                                       spec.fontSize);
            button->setOffColour(kUnitColour);
            return button;
        }
        // Kinds not listed here, such as 5, 8 or anything above 15, make no control; the row then
        // shows only its label, and both the constructor and placeChildren check for null.
        default: return nullptr;
    }
}

}  // namespace

std::string rowLabelText(VGEditor* editor, int32_t tag, const char* text)
{
    std::string shown;
    if (text) {
        // At most 252 bytes, cut between characters.
        char cut[253];
        copyUtf8Bounded(cut, sizeof cut, text);
        shown = cut;
    } else if (editor) {
        // The buffer is zeroed and capped at byte 255, so the name stays terminated if getTagName
        // fills the buffer.
        char name[256] = {};
        editor->getTagName(tag, name);
        name[255] = 0;
        shown = name;
        // Only ASCII letters are raised to capitals; bytes of multi-byte UTF-8 characters are 0x80
        // or above and pass unchanged.
        for (char& c : shown)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    // With neither a text nor an editor, the label is just "  :".
    return shown + "  :";
}

nVaneControlText::nVaneControlText(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                                   VGEditor* editor, const stbtt_fontinfo* font, const ValueRowSpec& spec)
    : CGViewContainer(rect, frame), listener(listener), colonX(float(spec.colonX)), setupTag(spec.setupTag),
      kind(spec.kind & 0xff), steps(spec.steps)
{
    setTransparency(true);
    // The label ends at valueLeft() - kValueGap, that is, at the colon position. A width of 200
    // with colonX 0 gives a label from 0 to 100 and a value part from 106; colonX 80 gives a label
    // from 0 to 80 and a value part from 86.
    label = new CStaticTextLabel(CRect(0, 0, valueLeft() - kValueGap, kRowHeight),
                                 rowLabelText(editor, tag, spec.label).c_str(), font, kRightText, spec.fontSize, 0, 0,
                                 kLabelGrey);
    label->setTag(-1);
    addView(label);
    valueControl = makeValueControl(valueRect(), listener, tag, frame, editor, font, spec);
    if (valueControl) addView(valueControl);
}

CCoord nVaneControlText::valueLeft() const
{
    if (size.width() == 0) return 0;
    return (colonX != 0 ? CCoord(colonX) : size.width() / 2) + kValueGap;
}

CRect nVaneControlText::valueRect() const { return CRect(valueLeft(), 0, size.width(), kRowHeight); }

void nVaneControlText::placeChildren()
{
    label->setViewSize(CRect(0, 0, valueLeft() - kValueGap, kRowHeight));
    label->setMouseableArea(label->getViewSize());
    if (!valueControl) return;
    const CRect r = kindRect(valueRect(), kind, steps);
    valueControl->setViewSize(r);
    valueControl->setMouseableArea(r);
}

void nVaneControlText::setViewSize(const CRect& rect, bool invalidate)
{
    // Children are placed in row coordinates, so a move alone needs no re-placing; only a change
    // of width or height does.
    const bool resized = rect.width() != size.width() || rect.height() != size.height();
    CGViewContainer::setViewSize(rect, invalidate);
    if (resized) placeChildren();
}

void nVaneControlText::setLabelColour(uint32_t colour)
{
    if (label->getColour() == colour) return;
    label->setColour(colour);
    label->setDirty();
}

void nVaneControlText::setSnap(float snapStep, int numSteps)
{
    // A value control that is not a CTTText ignores the snap.
    if (auto* field = dynamic_cast<CTTText*>(valueControl)) field->setSnap(snapStep, numSteps, 1);
}

CMouseEventResult nVaneControlText::onMouseDown(CPoint& where, int32_t buttons)
{
    if (hidden) return kMouseEventNotHandled;
    const CMouseEventResult result = CGViewContainer::onMouseDown(where, buttons);
    // A child that handled the press keeps it; only an unclaimed press reaches the setup tag.
    if (result != kMouseEventNotImplemented && result != kMouseEventNotHandled) return result;
    if (setupTag < 0) return result;
    if (listener) {
        // A temporary control carrying just the setup tag stands in for the row in the listener's
        // modifier-click check.
        CControl setup(CRect{}, nullptr, setupTag);
        // When the listener takes the click, no release is asked for, so no edit gesture begins.
        if (listener->controlModifierClicked(&setup, buttons))
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // This returns handled even without a frame, so the release still comes here and ends the
    // gesture in onMouseUp.
    if (frame) frame->beginEdit(setupTag);
    return kMouseEventHandled;
}

CMouseEventResult nVaneControlText::onMouseUp(CPoint& where, int32_t buttons)
{
    const CMouseEventResult result = CGViewContainer::onMouseUp(where, buttons);
    // Releases a child took stay with the child; otherwise the setup tag's gesture ends.
    if (result != kMouseEventNotImplemented && result != kMouseEventNotHandled) return result;
    if (setupTag >= 0 && frame) frame->endEdit(setupTag);
    return kMouseEventHandled;
}

void nVaneControlText::forgetPress()
{
    // A press held by a child is passed on to that child and ends no setup gesture.
    if (mouseDownView) return CGViewContainer::forgetPress();
    if (setupTag >= 0 && frame) frame->endEdit(setupTag);
}
