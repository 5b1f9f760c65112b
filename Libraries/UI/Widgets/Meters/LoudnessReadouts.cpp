/*
 * Draws read-outs of a number with an optional unit. parts() splits the label text at its first
 * space and picks the text size and colours, and draw renders the result, so a loudness unit tints
 * its number by the value it shows. A click on loudnessMeterView only forwards the view to its
 * listener. ReleaseLED draws one large dot that is grey at value 0 and rust-coloured otherwise,
 * and it takes no mouse input.
 */
#include "Libraries/UI/Widgets/Meters/LoudnessReadouts.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/ColourConversions.h"
#include "Platform/kit/CControlListener.h"
#include "Libraries/PlugBase/Utilities.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kGrey = 0xff848484, kDarkGrey = 0xff414141, kQuietBlue = 0xff294d65;

// Both spellings of the loudness unit are treated alike.
bool isLoudnessUnit(const std::string& unit) { return unit == "LUFS" || unit == "LKFS"; }

// With no font the width is 0, so a right-aligned read-out then starts 4 pixels left of the right
// edge.
float widthOf(const stbtt_fontinfo* font, const std::string& text, float size)
{
    float width = 0;
    if (font) measureTTString(font, text.c_str(), &width, nullptr, size);
    return width;
}

}  // namespace

loudnessMeterView::loudnessMeterView(const CRect& rect, CControlListener* listener, int32_t tag,
                                     const stbtt_fontinfo* font, const char* text, bool rightAligned,
                                     const char* zeroText, int percent)
    : CStaticTextLabel(rect, text ? text : "", font, 0, 12, 0, 0, kGrey), rightAligned(rightAligned),
      zeroText(zeroText ? zeroText : ""), scale(percent == 0 ? 1.0f : float(percent) / 100.0f)
{
    setListener(listener);
    setTag(tag);
}

void loudnessMeterView::setText(const char* newText)
{
    text = newText ? newText : "";
    setDirty();
}

void loudnessMeterView::setAltText(const char* alt)
{
    zeroText = alt ? alt : "";
    setDirty();
}

void loudnessMeterView::setValue(float v)
{
    // An equal value skips the redraw. NaN never compares equal, so it always redraws.
    if (v == value) return;
    CStaticTextLabel::setValue(v);
    setDirty();
}

loudnessMeterView::Parts loudnessMeterView::parts() const
{
    Parts p;
    // Only the first space splits the text: "-23.0 LUFS" gives number "-23.0" and unit "LUFS".
    // Text with no space is all number and has no unit.
    const size_t space = text.find(' ');
    p.number = text.substr(0, space);
    p.unit = space == std::string::npos ? std::string() : text.substr(space + 1);
    const bool loudness = isLoudnessUnit(p.unit);
    // Loudness numbers and bare numbers are drawn at 16, numbers with other units at 12.
    p.size = loudness || p.unit.empty() ? 16.0f : 12.0f;
    // zeroText replaces the number only when there is no unit and the value is exactly 0.
    if (p.unit.empty() && !zeroText.empty() && value == 0) p.number = zeroText;
    if (p.unit.empty()) {
        p.numberColour = kQuietBlue;
    } else if (loudness) {
        // f is the parsed loudness as a fraction of -80, and the outer fmod keeps the hue in [0,
        // 1) even when the inner result is negative. Example: -23 gives f 0.2875, hue (1.47 mod 1)
        // * 360 ≈ 169 degrees, saturation ≈ 0.856 and brightness ≈ 0.643.
        const float f = float(parseNumber(p.number.c_str())) / -80.0f;
        const float hue = std::fmod(std::fmod(-0.8f * f + 1.7f, 1.0f) + 1.0f, 1.0f) * 360.0f;
        p.numberColour = hsvToPackedColour(hue, -0.5f * f + 1, -0.2f * f + 0.7f);
    } else {
        p.numberColour = kGrey;
    }
    p.unitColour = loudness ? kGrey : kDarkGrey;
    return p;
}

void loudnessMeterView::draw(CDrawContext* context)
{
    const Parts p = parts();
    const float size = p.size * scale;
    const float numberWidth = widthOf(font, p.number, size), unitWidth = widthOf(font, p.unit, size);
    CRect box = this->size;
    // The number, a 4-pixel gap and the unit together end at the right edge.
    if (rightAligned) box.left = box.right - (numberWidth + 4 + unitWidth);
    drawTTString(context, box, font, p.number.c_str(), 0, true, size, 0, p.numberColour, numberSlot.get(), 0,
                 kNoOutline);
    // The unit starts after the number and the same 4-pixel gap, in both alignments.
    box.left += numberWidth + 4;
    if (!p.unit.empty())
        drawTTString(context, box, font, p.unit.c_str(), 0, true, size, 0, p.unitColour, unitSlot.get(), 0,
                     kNoOutline);
    setDirty(false);
}

CMouseEventResult loudnessMeterView::onMouseDown(CPoint&, int32_t)
{
    if (listener) listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

ReleaseLED::ReleaseLED(const CRect& rect, int32_t tag, const stbtt_fontinfo* font)
    : CStaticTextLabel(rect, ".", font, 1, 32, 0, 0, kGrey)
{
    setTag(tag);
    setMouseEnabled(false);
}

void ReleaseLED::draw(CDrawContext* context)
{
    CRect box = size;
    box.top -= 22;
    // The dot is drawn grey while the value is 0 and in the reduction colour for any other value.
    drawTTString(context, box, font, ".", 1, true, 32, 0, value == 0 ? kGrey : 0xff8b3a0f, textBitmap.get(), 0,
                 kNoOutline);
    setDirty(false);
}
