/*
 * Implements TrueType-drawn pop-up menus whose value is the current entry index. The drawn text
 * comes from the live entry title, from a mutex-guarded copy taken on each setValue in cached
 * mode, or, in fit mode, from a text recomputed only when the textChanged flag was set: shortened
 * to the width, or the editor's display text. Disabled, MIDI learn and linked state pick the text
 * colour, and each cache holds one rendered string. The filter-slope menu fills itself with fixed
 * entries and draws number and unit as two strings.
 */
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"

#include "Libraries/TrueType/TextFitting.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CControlListener.h"

#include <cstdio>

nOptionMenu::nOptionMenu(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                         int alignment, float fontSize, uint32_t textColour, int32_t menuStyle, VGEditor* editor,
                         uint32_t disabledColour, uint32_t triangleColour, bool showTriangle)
    : COptionMenu(rect, listener, tag, nullptr, nullptr, menuStyle), font(font), textColour(textColour),
      disabledColour(disabledColour), triangleColour(triangleColour), alignment(alignment), fontSize(int(fontSize)),
      showTriangle(showTriangle), editor(editor)
{}

nOptionMenu::~nOptionMenu()
{
    releaseStaticTextLabel(&textCache);
    releaseStaticTextLabel(&triangleCache);
}

float nOptionMenu::measureWidth(const std::string& text) const
{
    float width = 0;
    // A null font measures as width 0.
    if (font) measureTTString(font, text.c_str(), &width, nullptr, float(fontSize));
    return width;
}

void nOptionMenu::setValue(float v)
{
    COptionMenu::setValue(v);
    // In cached mode the copy follows every value change; textChanged makes the next fit-mode draw
    // refit.
    if (cachedMode) refreshCachedText();
    textChanged.set();
    setDirty(true);
}

void nOptionMenu::setCachedText(bool on)
{
    cachedMode = on;
    // Turning cached mode on copies the title at once; turning it off just stops entryText reading
    // the copy.
    if (on) refreshCachedText();
    textChanged.set();
    setDirty(true);
}

void nOptionMenu::refreshCachedText()
{
    // Guards the copy against a draw reading it while it is replaced.
    std::lock_guard<std::mutex> guard(cachedTextMutex);
    cachedText = getCurrentText();
}

CMouseEventResult nOptionMenu::onMouseDown(CPoint&, int32_t buttons)
{
    // A disabled menu swallows the press without opening; a press without the left button is left
    // unhandled.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    openPopup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool nOptionMenu::onWheel(const CPoint&, float distance, int32_t)
{
    if (disabled) return false;
    // A zero distance is consumed with no change and no notification.
    if (distance == 0) return true;
    const int step = distance > 0 ? 1 : -1;
    const int count = getNbEntries();
    // The next entry the pop-up would let the user take; with none in this
    // direction the value stays.
    int index = getCurrent() + step;
    while (index >= 0 && index < count && !isChoosable(*getEntry(index))) index += step;
    if (index >= 0 && index < count) setValue(float(index));
    if (listener) {
        beginWheelEdit();
        listener->valueChanged(this);
        endWheelEdit();
    }
    return true;
}

void nOptionMenu::setDisabled(bool on)
{
    disabled = on;
    setDirty(true);
}

void nOptionMenu::setMIDILearn(bool on)
{
    midiLearn = on;
    setDirty(true);
}

void nOptionMenu::setLinked(bool on)
{
    linked = on;
    setDirty(true);
}

void nOptionMenu::setTextEntryMode(bool on, bool editorText)
{
    fitMode = on;
    useEditorText = editorText;
    // Only turning fit mode on forces a refit; turning it off just draws entryText.
    if (on) textChanged.set();
    setDirty(true);
}

std::string nOptionMenu::entryText()
{
    if (!cachedMode) return getCurrentText();
    std::lock_guard<std::mutex> guard(cachedTextMutex);
    return cachedText;
}

std::string nOptionMenu::shownText()
{
    if (!fitMode) return entryText();
    // take clears the flag, so only a value or mode change triggers a refit; otherwise the last
    // fitted text is reused, even after a resize.
    if (textChanged.take()) {
        if (useEditorText && editor) {
            char text[256] = {};
            // The last byte is zeroed after the call so the text is terminated within the buffer.
            editor->getDisplayText(tag, text, 1, -1);
            text[255] = 0;
            fittedText = text;
        } else {
            bool truncated = false;
            fittedText = shortenToFit(
                entryText(), float(size.width()), [this](const std::string& t) { return measureWidth(t); },
                &truncated);
            // Feeds wantsMouseoverTooltip; the editor-text path leaves the flag as it was.
            shortened.store(truncated);
        }
    }
    return fittedText;
}

uint32_t nOptionMenu::shownTextColour() const
{
    // First match wins: disabled, MIDI learn, linked, then the normal colour.
    if (disabled) return disabledColour;
    if (midiLearn) return midiLearnColour;
    if (linked) return linkedColour;
    return textColour;
}

void nOptionMenu::draw(CDrawContext* context)
{
    const std::string text = shownText();
    // drawTTString returns the drawn width, which places the triangle 5 units past the text's end.
    const float width = drawTTString(context, size, font, text.c_str(), alignment, true, float(fontSize), 0,
                                     shownTextColour(), &textCache, 0, kTextShadowColour);
    if (showTriangle) {
        CRect band = size;
        drawTTString(context, band.offset(width + 5, 0), font, kMenuTriangleGlyph, kLeftText, true, float(fontSize), 0,
                     triangleColour, &triangleCache, 0, kTextShadowColour);
    }
    setDirty(false);
}

nOptionMenuFilterSlope::nOptionMenuFilterSlope(const CRect& rect, CControlListener* listener, int32_t tag,
                                               const stbtt_fontinfo* font, int alignment, float fontSize,
                                               uint32_t textColour)
    : nOptionMenu(rect, listener, tag, font, alignment, fontSize, textColour, kRightAlignedPopup, nullptr, kDisabledRed,
                  accentTextColour, false)
{
    // Slopes 6, 12 up to 48 give eight entries, so value 0 is 6 dB/Oct and value 7 is 48 dB/Oct.
    for (int slope = 6; slope <= 48; slope += 6) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%d dB/Oct", slope);
        addEntry(entry);
    }
}

nOptionMenuFilterSlope::~nOptionMenuFilterSlope() { releaseStaticTextLabel(&unitCache); }

std::string nOptionMenuFilterSlope::slopeNumber() const
{
    const std::string title = getCurrentText();
    size_t digits = 0;
    while (digits < title.size() && title[digits] >= '0' && title[digits] <= '9') digits++;
    return title.substr(0, digits);
}

void nOptionMenuFilterSlope::draw(CDrawContext* context)
{
    static constexpr const char* kUnit = "dB/Oct";
    const std::string number = slopeNumber();
    const float numberWidth = measureWidth(number), unitWidth = measureWidth(kUnit);
    // Example: right edge 100, number 12 wide, unit 40 wide give x 48; any alignment other than
    // right starts at the left edge.
    const CCoord x = alignment == kRightText ? size.right - numberWidth - unitWidth : size.left;
    // Unlike the base draw, linked state and the disabledColour member are not used here.
    const uint32_t numberColour = disabled ? kDisabledRed : midiLearn ? midiLearnColour : textColour;
    const uint32_t unitColour = disabled ? kDisabledRed : midiLearn ? midiLearnColour : kDarkUnitBlue;
    const float points = float(fontSize);
    drawTTString(context, CRect(x, size.top, size.right, size.bottom), font, number.c_str(), kLeftText, true, points, 0,
                 numberColour, &textCache, 0, kTextShadowColour);
    // The unit starts where the number ends and has its own cache, so both renderings are kept.
    drawTTString(context, CRect(x + numberWidth, size.top, size.right, size.bottom), font, kUnit, kLeftText, true,
                 points, 0, unitColour, &unitCache, 0, kTextShadowColour);
    setDirty(false);
}
