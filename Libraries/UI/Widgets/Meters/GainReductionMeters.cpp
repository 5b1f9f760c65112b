/*
 * Draws two gain-reduction meters that share the hold logic of GainHoldMeter. setValue stores each
 * new linear gain, and when that gain falls below the held one it becomes the held gain and the
 * expiry moves kHoldSeconds past the clock. Each draw first calls expireHold, so a held gain
 * catches up with the current gain only while drawing after the expiry has passed; a left click
 * makes it catch up at once. clipGRmeter turns gains into a horizontal bar, a one-pixel hold mark
 * and a dB read-out. miniGRmeter turns them into a vertical bar with a fixed dB scale. setClock
 * replaces the time source, which by default counts whole seconds from std::time.
 */
#include "Libraries/UI/Widgets/Meters/GainReductionMeters.h"

#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr uint32_t kReductionText = 0xff8b3a0f;
constexpr CColor kReductionFill{0x8b, 0x3a, 0x0f, 255};

// Whole seconds only, so a 5-second hold can end up to a second early in real time.
double systemSeconds() { return double(std::time(nullptr)); }

std::string decibels(float gain, const char* format, const char* none)
{
    // Zero, negative and NaN gains all fail gain > 0 and give the none text. Example: 0.5 with
    // "%.1f" gives "-6.0".
    if (!(gain > 0)) return none;
    char text[32];
    std::snprintf(text, sizeof text, format, 20 * std::log10(double(gain)));
    return text;
}

}  // namespace

GainHoldMeter::GainHoldMeter(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font)
    : CControl(rect, listener, tag), font(font), clock(systemSeconds)
{
    // Starts at unity gain, equal to held's default of 1, so no reduction shows until a gain below
    // 1 arrives.
    value = 1;
    expiry = clock();
}

void GainHoldMeter::setValue(float gain)
{
    value = gain;
    // Only a lower gain restarts the hold, and NaN never does. Example: held 1, then gains 0.5 and
    // 0.7, keeps held at 0.5 until the expiry.
    if (gain < held) {
        held = gain;
        expiry = clock() + kHoldSeconds;
    }
    setDirty();
}

void GainHoldMeter::expireHold()
{
    if (clock() >= expiry) held = value;
}

CMouseEventResult GainHoldMeter::onMouseDown(CPoint&, int32_t buttons)
{
    // Only the left button resets the hold; any press still redraws and is reported as handled.
    if (buttons & kLButton) held = value;
    setDirty();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int clipGRmeter::barLength(float gain, CCoord width)
{
    // A gain that is no number reduces nothing.
    if (std::isnan(gain)) return 0;
    // 46 pixels are kept for the read-out. Example: gain 0.5 in a 146-pixel control gives 0.75 *
    // 100 = 75 pixels; any gain of 1 or more gives 0.
    return int(std::clamp(1.0f - gain * gain, 0.0f, 1.0f) * float(width - 46));
}

std::string clipGRmeter::readout(float gain)
{
    // The absolute value is shown, so 0.5 reads "6.0dB" with no minus sign.
    if (!(gain > 0)) return "infdB";
    char text[32];
    std::snprintf(text, sizeof text, "%.1fdB", std::fabs(20 * std::log10(double(gain))));
    return text;
}

void clipGRmeter::draw(CDrawContext* context)
{
    expireHold();
    context->setFillColor(kReductionFill);
    // n is the bar length for the current gain, m the x offset of the held mark.
    const int n = barLength(value, size.width()), m = barLength(held, size.width());
    context->fillRect(CRect(size.left, size.top + 7, size.left + n, size.top + 11));
    context->fillRect(CRect(size.left + m, size.top + 7, size.left + m + 1, size.top + 11));
    drawTTString(context, CRect(size.right - 28, size.top, size.right, size.bottom - 2), font, readout(held).c_str(), 2,
                 true, 11, 0, kReductionText, nullptr, 0, 0);
    setDirty(false);
}

int miniGRmeter::position(float gain) const
{
    // The top 17 scaled pixels are kept for the read-out. Example: scaleY 1 and height 117 give h
    // 100, so gain 1 maps to 17, gain 0.0625 (fourth root 0.5) to 67, and gain 0 to 117. Negative
    // gains are raised to 0 before pow.
    const int top = int(scaleY * 17);
    const float h = float(size.height()) - float(top);
    // A gain that is no number reduces nothing.
    if (std::isnan(gain)) return top;
    return int(std::clamp(1.0f - std::pow(std::max(gain, 0.0f), 0.25f), 0.0f, 1.0f) * h + float(top));
}

void miniGRmeter::draw(CDrawContext* context)
{
    expireHold();
    const int top = int(scaleY * 17), barRight = int(scaleX * 4);
    context->setFillColor(kReductionFill);
    // The bar runs down from the reserved top to the gain's position, so gain 1 draws an empty
    // bar.
    context->fillRect(CRect(size.left, size.top + top, size.left + barRight, size.top + position(value)));
    const int mark = position(held);
    context->fillRect(CRect(size.left, size.top + mark, size.left + barRight, size.top + mark + 1));
    drawTTString(context, CRect(size.left, size.top, size.right, size.top + int(scaleY * 38)), font,
                 decibels(held, "%.1f", "-inf").c_str(), 1, true, 10, 0, kReductionText, nullptr, 0, 0);
    // Each dB mark becomes a linear gain through 10^(dB/20) and is placed with the same law as the
    // bar; the single-digit "0" label is shifted 5 pixels right.
    for (int db : {0, -6, -12, -24, -48, -96}) {
        char label[8];
        std::snprintf(label, sizeof label, "%d", db);
        const int at = position(float(std::pow(10.0, db / 20.0)));
        const CCoord left = size.left + int(scaleX * 9) + (db == 0 ? 5 : 0);
        drawTTString(context, CRect(left, size.top + at - 2, size.right, size.bottom), font, label, 0, false, 10, 0,
                     0xff666666, nullptr, 0, 0);
    }
    setDirty(false);
}
