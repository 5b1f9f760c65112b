/*
 * Builds parameter blocks as containers of child views. Each constructor picks colours, font size
 * and alignment from its arguments, makes a name label, a value control and, for some kinds, a
 * horizontal line fader on the same tag, then adds them as children. Filter blocks spread one
 * filter over three consecutive tags: the on/off button at tag, the frequency field and fader at
 * tag + 1, and the slope control at tag + 2. FilterControlBlock2 reuses the filter layout without
 * the slope field and adds a slope menu in its place.
 */
#include "Libraries/UI/Widgets/Calipers/ControlBlocks.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Statics/MenuText.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Tiles/TiledControls.h"

#include <string>

namespace {

constexpr uint32_t kUnitColour = textColour(0x2e, 0x62, 0x88);
constexpr uint32_t kFaderFill = 0x4e9acc;
constexpr uint32_t kNameGrey = textColour(0x84, 0x84, 0x84);

// A given label wins; otherwise the name comes from the editor's name for the tag, and it stays
// empty when there is no editor.
std::string parameterName(const char* label, VGEditor* editor, int32_t tag)
{
    if (label) return label;
    char name[256] = {};
    if (editor) editor->getTagName(tag, name);
    return name;
}

SLineFader* makeLineFader(const CRect& rect, CControlListener* listener, int32_t tag, const char* markers)
{
    // Horizontal, not bipolar, no detent, a clear background.
    return new SLineFader(rect, listener, tag, markers, 0, false, false, kFaderFill, false);
}

}  // namespace

ControlBlock::ControlBlock(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                           VGEditor* editor, float travelScale, float dragScale, const stbtt_fontinfo* font,
                           const char* labelText, int flags, const char* dataText, bool toggleDefault,
                           int faderHeight, int steps)
    : CGViewContainer(rect, frame)
{
    setTransparency(true);
    // Only flag 4 is stripped to get the kind, so kNoLabel stays in it: flags 11 (8 + 3) reach the
    // menu branch as kind 11, and any kind with no branch leaves valueControl null.
    const bool setup = flags & kSetupStyle;
    const int kind = flags & ~kSetupStyle;
    const uint32_t valueColour = setup ? textColour(0x57, 0x85, 0xa6) : textColour(0x4e, 0x9a, 0xcc);
    const int fontSize = setup ? 10 : mediumFontSize;
    const uint32_t nameColour = setup ? textColour(0x57, 0x85, 0xa6) : kNameGrey;
    // A block without a label gets a 22-pixel value row instead of 20.
    const CCoord w = rect.width(), h = rect.height(), rowHeight = (flags & kNoLabel) ? 22 : 20;
    // The value shares the label's row. In the setup look it takes the rightmost 60 pixels, so a
    // 200-wide block gives x 140..200; otherwise it spans the full width, right-aligned.
    const CRect row(setup ? w - 60 : 0, 0, w, rowHeight);
    const int alignment = setup ? kLeftText : kRightText;
    const std::string name = parameterName(labelText, editor, tag);

    if (!(flags & kNoLabel))
        label = new CStaticTextLabel(CRect(0, 0, w, rowHeight), (setup ? name : upperCaseASCII(name)).c_str(), font,
                                     kLeftText, fontSize, 0, 0, nameColour);
    if (kind == 0 || kind == 1) {
        valueControl = new CTTText(row, listener, tag, editor, font, 1, 0.1, dragScale, alignment, fontSize,
                                   valueColour, toggleDefault, kUnitColour, steps, true);
    } else if (kind == 2) {
        CRect buttonRect = row;
        // Outside setup, the button's left edge moves past the measured width of the name so it
        // does not cover the label drawn in the same row.
        if (!setup && font) {
            float nameWidth = 0;
            int nameHeight = 0;
            measureTTString(font, name.c_str(), &nameWidth, &nameHeight, float(fontSize));
            buttonRect.left += nameWidth;
        }
        valueControl = new CTextValueButton(buttonRect, listener, tag, setup ? "Off" : "OFF", setup ? "On" : "ON",
                                            font, false, 0, alignment, valueColour, false, false, valueColour);
    } else if (kind == 3 || kind == 11) {
        // Kind 3 uses 11-point menu text, and kind 11 uses 12-point.
        auto* menu = new nOptionMenu(row, listener, tag, font, alignment, kind == 3 ? 11.0f : 12.0f, valueColour,
                                     COptionMenu::kRightAlignedPopup, editor, textColour(0x8b, 0x3a, 0x0f),
                                     accentTextColour, false);
        // The data text fills the menu through setTextWithLineBreaks; a null data text goes in as
        // an empty string.
        setTextWithLineBreaks(menu, dataText ? dataText : "");
        valueControl = menu;
    }
    if (kind == 0) {
        // Only kind 0 gets a fader, faderHeight pixels tall along the bottom of the block. It
        // shares the field's tag, so both edit one parameter, and the data text also serves as its
        // marker text.
        fader = makeLineFader(CRect(0, h - faderHeight, w, h), listener, tag, dataText);
        fader->scaleTravel(travelScale);
    }
    // Parts that no branch made are still null and are skipped here.
    if (label) addView(label);
    if (valueControl) addView(valueControl);
    if (fader) addView(fader);
}

void ControlBlock::addMarkers(const char* text)
{
    // This does nothing for kinds that have no fader.
    if (fader) fader->addMarkers(text);
}

void ControlBlock::setValueSnap(float step, int count)
{
    // Only a CTTText value field takes the snap, with the drag factor fixed at 1; buttons and
    // menus are left alone.
    if (auto* field = dynamic_cast<CTTText*>(valueControl)) field->setSnap(step, count, 1);
}

ScalableLFControlBlock::ScalableLFControlBlock(const CRect& rect, CControlListener* listener, int32_t tag,
                                               CFrame* frame, VGEditor* editor, float travelScale, float dragScale,
                                               const stbtt_fontinfo* font, const char* labelText,
                                               const char* markersText, int steps)
    : CGViewContainer(rect, frame)
{
    setTransparency(true);
    const CCoord w = rect.width(), h = rect.height();
    const CRect row(0, 0, w, 20);
    valueText = new CTTText(row, listener, tag, editor, font, 1, 0.1, dragScale, kRightText, mediumFontSize,
                            textColour(0x4e, 0x9a, 0xcc), false, kUnitColour, steps, true);
    label = new CStaticTextLabel(row, upperCaseASCII(parameterName(labelText, editor, tag)).c_str(), font, kLeftText,
                                 mediumFontSize, 0, 0, kNameGrey);
    // A 16-pixel fader runs along the bottom, and travelScale stretches its travel.
    fader = makeLineFader(CRect(0, h - 16, w, h), listener, tag, markersText);
    fader->scaleTravel(travelScale);
    addView(label);
    addView(valueText);
    addView(fader);
}

void ScalableLFControlBlock::addMarkers(const char* text) { fader->addMarkers(text); }

// The public constructor always includes the slope field.
FilterControlBlock::FilterControlBlock(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                                       VGEditor* editor, float dragScale, const stbtt_fontinfo* font, int steps)
    : FilterControlBlock(rect, listener, tag, frame, editor, dragScale, font, steps, true)
{}

FilterControlBlock::FilterControlBlock(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                                       VGEditor* editor, float dragScale, const stbtt_fontinfo* font, int steps,
                                       bool withSlopeText)
    : CGViewContainer(rect, frame)
{
    setTransparency(true);
    const CCoord w = rect.width(), h = rect.height();
    // The button shows the tag's upper-cased name and gets no second text.
    toggle = new CTextValueButton(CRect(0, 3, 75, 20), listener, tag,
                                  upperCaseASCII(parameterName(nullptr, editor, tag)).c_str(), nullptr, font, false, 0,
                                  kLeftText, accentTextColour, true, false, textColour(0x4a, 0x4a, 0x4a));
    // The frequency field and the fader share tag + 1, so either one edits the same parameter.
    frequencyText = new CTTText(CRect(75, 3, w, 20), listener, tag + 1, editor, font, 1, 0.1, 0, kRightText, 12,
                                accentTextColour, false, kUnitColour, 0, true);
    fader = makeLineFader(CRect(0, 23, w, 40), listener, tag + 1, nullptr);
    // The SLOPE label is made even without a slope field, so FilterControlBlock2's menu sits
    // beside it in the same row.
    auto* slopeLabel = new CStaticTextLabel(CRect(0, h - 25, 75, h - 5), "SLOPE", font, kLeftText, 12, 0, 0, kNameGrey);
    if (withSlopeText)
        slopeText = new CTTText(CRect(75, h - 25, w, h - 5), listener, tag + 2, editor, font, 1, 0.1, dragScale,
                                kRightText, 12, accentTextColour, false, kUnitColour, steps, true);
    addView(toggle);
    addView(slopeLabel);
    addView(frequencyText);
    // This is null in FilterControlBlock2, which passes false for withSlopeText.
    if (slopeText) addView(slopeText);
    addView(fader);
}

FilterControlBlock2::FilterControlBlock2(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                                         VGEditor* editor, const stbtt_fontinfo* font)
    : FilterControlBlock(rect, listener, tag, frame, editor, 0, font, 0, false),
      slopeMenu(new nOptionMenuFilterSlope(CRect(70, rect.height() - 25, rect.width(), rect.height() - 5), listener,
                                           tag + 2, font, kRightText, 11, accentTextColour))
{
    // The menu is added after the base constructor has added all its own children.
    addView(slopeMenu);
}
