/*
 * Draws the stereo meter into one output bitmap built from two prepared scale bitmaps. setOptions
 * and setLaw choose the scale and set rebuild. setLevels stores the latest values and raises held
 * peaks and extremes, and each raise restarts the single shared hold. draw applies a recorded
 * size, repaints the scales only when rebuild is set and expires holds. It then copies unlit rows
 * above each level and lit rows below it, writes read-outs and markers onto output and hands
 * output to the context. Holds are timed by clock, a plain function returning seconds that
 * setClock can replace.
 */
#include "Libraries/UI/Widgets/Meters/CVU.h"

#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Meters/MeterLaws.h"
#include "Platform/kit/CControlListener.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// These two are indexed by bits 0 and 1 of the option word; kRanges is indexed by bits 5 and 6.
constexpr int kScaleOffsets[4] = {0, 12, 14, 20};
constexpr double kExponents[4] = {5.6, 7.2, 7.5, 7.0};
constexpr double kRanges[4] = {1.5, 3, 6, 12};
// Scale labels in dB by law and scale index (law 1 shares rows 1 to 3).
constexpr int kLabels[5][13] = {
    {18, 14, 10, 5, 0, -6, -12, -20, -28, -39, -53, -73, -107},
    {30, 25, 20, 14, 7, 0, -9, -18, -30, -44, -62, -87, -130},
    {32, 27, 21, 15, 8, 0, -8, -18, -30, -45, -63, -90, -135},
    {38, 33, 28, 22, 16, 9, 0, -9, -20, -34, -51, -76, -118},
    {18, 0, -1, -2, -3, -4, -5, -6, -7, -9, -12, -18, -30},
};
constexpr uint32_t kTextGrey = 0x848484, kDarkGrey = 0x404040, kSegmentGrey = 0x3a3a3a;
constexpr uint32_t kReductionRed = 0x0f3a8b;  // packed: red 139, green 58, blue 15
constexpr uint32_t kBrightPeak = 0x00ffff;   // packed yellow

// std::time counts whole seconds, so a 5-second hold ends after more than 4 and at most 5 real
// seconds, at the first drawing after that.
double systemSeconds() { return double(std::time(nullptr)); }

// Packed (red in the low byte) from 0xRRGGBB.
constexpr uint32_t packed(uint32_t rgb) { return (rgb >> 16 & 0xff) | (rgb & 0xff00) | (rgb & 0xff) << 16; }

// Copies columns [firstColumn, endColumn) of rows [firstRow, endRow) at 4 bytes a pixel, with
// every bound clamped to both bitmaps. An empty row range copies nothing.
void copyRows(const CDIB& from, CDIB& to, int64_t firstColumn, int64_t endColumn, int64_t firstRow, int64_t endRow)
{
    firstRow = std::max<int64_t>(firstRow, 0);
    endRow = std::min({endRow, from.height, to.height});
    firstColumn = std::max<int64_t>(firstColumn, 0);
    endColumn = std::min({endColumn, from.width, to.width});
    if (!from.pixels || !to.pixels || endColumn <= firstColumn) return;
    for (int64_t row = firstRow; row < endRow; ++row)
        std::memcpy(to.pixels + row * to.rowBytes + firstColumn * 4, from.pixels + row * from.rowBytes + firstColumn * 4,
                    size_t(endColumn - firstColumn) * 4);
}

// Always one decimal, unlike CTTVU::readout: 0.25 with offset 0 gives "-12.0".
std::string decibels(float value, int offset)
{
    if (!(value > 0)) return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(offset) + 20 * std::log10(double(value)));
    return text;
}

}  // namespace

CVU::CVU(const CRect& rect, CControlListener* listener, int32_t tag, CDIB* strip, int64_t zoomTag,
         bool gainReductionMode)
    : CControl(rect, listener, tag), gainReductionMode(gainReductionMode), zoomTag(zoomTag), fontStrip(strip),
      pendingSize(rect), clock(systemSeconds)
{
    holdExpiry = clock();
    font.init(fontStrip.get(), 7, 9, 1);
    widthPixels = int64_t(rect.width());
    // A height of 138 leaves a bar of 100; any height under 38 gives 0.
    barLengthPixels = std::max<int64_t>(0, int64_t(rect.height()) - kVerticalReserve);
    makeBitmaps();
}

CVU::~CVU() = default;

void CVU::makeBitmaps()
{
    const int64_t h = int64_t(size.height());
    background = std::make_unique<CDIB>(widthPixels, h, false);
    litScale = std::make_unique<CDIB>(widthPixels, h, false);
    unlitScale = std::make_unique<CDIB>(widthPixels, h, false);
    // The output is exactly the control's size; texts that reach below it
    // are cut by the pixel-font drawer.
    output = std::make_unique<CDIB>(widthPixels, h, false);
    // Every byte, alpha included, gets the single value meterBackgroundByte.
    if (background->pixels) std::memset(background->pixels, meterBackgroundByte, size_t(background->rowBytes * h));
    rebuild = true;
}

void CVU::setViewSize(const CRect& rect, bool)
{
    // The size is only recorded here. getViewSize already answers the new rect, checkUpdate asks
    // for a drawing, and draw applies the size through applyViewSize.
    pendingSize = rect;
    resizePending = true;
}

bool CVU::checkUpdate(const CRect& updateRect) const { return resizePending || CControl::checkUpdate(updateRect); }

void CVU::applyViewSize()
{
    resizePending = false;
    CControl::setViewSize(pendingSize, true);
    // Bar length and all four bitmaps follow the new size, and makeBitmaps sets rebuild so the
    // scale is repainted.
    widthPixels = int64_t(size.width());
    barLengthPixels = std::max<int64_t>(0, int64_t(size.height()) - kVerticalReserve);
    makeBitmaps();
}

double CVU::valueToPixel(double value) const { return meterValueToPixel(value, law, exponent, double(barLengthPixels)); }

double CVU::pixelToValue(double distance) const
{
    return meterPixelToValue(distance, law, exponent, double(barLengthPixels));
}

void CVU::setLevels(int channelCount, float left, float right, float grLeft, float grRight, float peakLeft,
                    float peakRight)
{
    channels = channelCount;
    levels[0] = left;
    levels[1] = right;
    reductions[0] = grLeft;
    reductions[1] = grRight;
    const float newPeaks[2] = {peakLeft, peakRight};
    const double now = clock();
    for (int c = 0; c < 2; ++c) {
        // Peaks only rise here; they fall through expireHolds or a left click. A raise of any of
        // the four held values restarts the one shared hold.
        if (newPeaks[c] > peaks[c]) {
            peaks[c] = newPeaks[c];
            holdExpiry = now + kHoldSeconds;
        }
        const float g = reductions[c];
        // Extremes move away from 1. With an extreme of 0.8, a reduction of 0.5 replaces it and
        // 0.9 does not; a value above 1 replaces any lower extreme.
        if ((g < 1 && g < extremes[c]) || (g > 1 && g > extremes[c])) {
            extremes[c] = g;
            holdExpiry = now + kHoldSeconds;
        }
    }
    if (law == 1 && autoRange) {
        for (float extreme : extremes) {
            // The range's bounds as gains: 1.5 dB gives about 0.841 and 1.189.
            const double lo = std::pow(10.0, -grownRange / 20), hi = std::pow(10.0, grownRange / 20);
            // The range doubles until it covers the extreme's size in dB or reaches 24. Starting
            // from 1.5, an extreme of 0.5 (about 6.02 dB) grows it to 3, then 6, then 12.
            if (extreme < lo || extreme > hi) {
                // A held extreme of 0 is an infinite reduction: the range grows to its limit.
                const double m = std::fabs(20 * std::log10(double(extreme)));
                while (grownRange < m && grownRange < 24) grownRange *= 2;
                rebuild = true;
            }
        }
    }
    setDirty();
}

// Bits 0–1 select the scale set, 2–3 the hold mode, 4 the bright peak, 5–6 the range and 7 auto
// range. For example, 0x95 gives set 1, hold mode 1, bright peaks, range 1.5 and auto range on.
void CVU::setOptions(int word)
{
    options = word;
    const int k = word & 3;
    scaleOffset = kScaleOffsets[k];
    exponent = kExponents[k];
    holdMode = word >> 2 & 3;
    brightPeak = (word >> 4 & 1) != 0;
    // A new option word also drops any range that auto range had grown.
    optionRange = grownRange = kRanges[word >> 5 & 3];
    autoRange = (word >> 7 & 1) != 0;
    rebuild = true;
    setDirty();
}

void CVU::setLaw(int newLaw)
{
    law = newLaw;
    grownRange = optionRange;
    rebuild = true;
    setDirty();
}

std::vector<std::string> CVU::scaleLabels() const
{
    const int k = options & 3;
    // Law 1 with scale set 0 takes row 4; every other case takes the row of its scale set.
    const int row = law == 1 && k == 0 ? 4 : k;
    std::vector<std::string> labels;
    for (int value : kLabels[row]) labels.push_back(std::to_string(value));
    labels.emplace_back("-inf");
    return labels;
}

std::vector<double> CVU::labelPositions() const
{
    const int k = options & 3;
    const int row = law == 1 && k == 0 ? 4 : k;
    std::vector<double> positions;
    // Each label is shifted back by scaleOffset and turned into a gain before mapping. With offset
    // 12, the label 0 sits where 10^-0.6, about 0.251, falls.
    for (int db : kLabels[row]) positions.push_back(valueToPixel(std::pow(10.0, (db - scaleOffset) * 0.05)));
    positions.push_back(valueToPixel(0));
    return positions;
}

void CVU::drawTicks(int rightInset, int rightEnd)
{
    constexpr int kInsets[5] = {11, 13, 15, 15, 13};
    // middle is the centre of the area left of the right reserve: a width of 60 gives 25.
    const int middle = int((widthPixels - kRightReserve) / 2);
    // A tick row comes every 3 pixels over the bar. The gap around middle cycles through five
    // insets, so rows 0 and 15 both use 11.
    for (int64_t off = 0; off <= barLengthPixels; off += 3) {
        const int a = kInsets[(off / 3) % 5];
        const int y = int(off + 19);
        drawBitmapLine(unlitScale.get(), 23, y, middle - a, y, kDarkGrey);
        drawBitmapLine(unlitScale.get(), middle + a + rightInset, y, rightEnd, y, kDarkGrey);
    }
}

int CVU::textWidth(const char* text) const { return pixelFontTextWidth(font, text); }

void CVU::drawText(const char* text, int x, int y, uint32_t packedColour)
{
    if (!font.pixels || !output->pixels) return;
    drawPixelFontText(font, output->pixels, output->rowBytes, output->height, x, y, text, 1.0f, packedColour, false);
}

void CVU::rebuildScale()
{
    if (!rebuild) return;
    rebuild = false;
    const int64_t w = widthPixels, l = barLengthPixels;
    if (!unlitScale->pixels || !background->pixels) return;
    std::memcpy(unlitScale->pixels, background->pixels, size_t(background->rowBytes * background->height));
    unlitScale->markChanged();
    // Ticks and labels go into the unlit scale before it is copied, so both scales share them and
    // differ only in the bar segments.
    drawTicks(1, int(w) - 33);
    const std::vector<std::string> labels = scaleLabels();
    const std::vector<double> positions = labelPositions();
    for (size_t i = 0; i < labels.size() && font.pixels; ++i) {
        const int x = int((w - textWidth(labels[i].c_str()) - kRightReserve) / 2);
        drawPixelFontText(font, unlitScale->pixels, unlitScale->rowBytes, unlitScale->height, x, int(positions[i]) + 15,
                          labels[i].c_str(), 1.0f, packed(kTextGrey), false);
    }
    std::memcpy(litScale->pixels, unlitScale->pixels, size_t(unlitScale->rowBytes * unlitScale->height));
    // Segment lines fill every second row of each bar, grey in the unlit scale and meterLitColour
    // in the lit one.
    for (int64_t i = 0; i < l; i += 2) {
        const int y = int(kTopMargin + i);
        for (int x0 : {0, int(w) - 29}) {
            drawBitmapLine(unlitScale.get(), x0, y, x0 + kBarWidth, y, kSegmentGrey);
            drawBitmapLine(litScale.get(), x0, y, x0 + kBarWidth, y, meterLitColour);
        }
    }
    litScale->markChanged();
}

void CVU::expireHolds()
{
    // Once the hold has expired, held values are reset at every drawing, so they track the levels
    // until setLevels raises one and restarts the hold.
    if (holdMode == 1 || clock() < holdExpiry) return;
    for (int c = 0; c < 2; ++c) {
        peaks[c] = levels[c];
        extremes[c] = reductions[c];
    }
}

CVU::Shown CVU::shownValues() const
{
    Shown shown{{levels[0], levels[1]}, {peaks[0], peaks[1]}, {reductions[0], reductions[1]}, {extremes[0], extremes[1]}};
    if (channels == 1) {
        shown.level[1] = shown.level[0];
        shown.peak[1] = shown.peak[0];
        shown.reduction[1] = shown.reduction[0];
        shown.extreme[1] = shown.extreme[0];
    }
    return shown;
}

void CVU::draw(CDrawContext* context)
{
    if (resizePending) applyViewSize();
    if (size.width() <= 0 || size.height() <= 0) return;
    rebuildScale();
    expireHolds();
    const Shown shown = shownValues();
    const float *level = shown.level, *peak = shown.peak, *reduction = shown.reduction, *extreme = shown.extreme;
    const int64_t w = widthPixels, l = barLengthPixels;
    for (int c = 0; c < 2; ++c) {
        // Rows above pl come from the unlit scale and the rest from the lit one. Below the bar
        // both scales are alike, so the split only shows inside it.
        const int64_t pl = std::max<int64_t>(0, int64_t(kTopMargin + valueToPixel(level[c])));
        // With a width of 60, columns 0 to 29 follow the left level and columns 30 to 59 follow
        // the right.
        const int64_t from = c == 0 ? 0 : w / 2, to = c == 0 ? w / 2 : w;
        copyRows(*unlitScale, *output, from, to, 0, pl);
        copyRows(*litScale, *output, from, to, pl, l + kVerticalReserve);
    }
    output->markChanged();
    const int readoutY = int(l + 30);
    const std::string left = decibels(peak[0], scaleOffset), right = decibels(peak[1], scaleOffset);
    drawText(left.c_str(), std::max(0, 9 - textWidth(left.c_str()) / 2), readoutY, packed(kTextGrey));
    const int rightWidth = textWidth(right.c_str());
    // The text is centred on w-19, but its right end stays no further right than w-10. A width of
    // 60 and a text 20 wide give min(31, 30) = 30.
    const int rightX = std::min(int(w) - 10 - 9 - rightWidth / 2, int(w) - 10 - rightWidth);
    drawText(right.c_str(), rightX, readoutY, packed(kTextGrey));
    drawText("dB", int((w - 10) / 2) - textWidth("dB") / 2, readoutY, packed(kDarkGrey));
    const uint32_t markerColour = brightPeak ? kBrightPeak : kReductionRed;
    if (holdMode != 2) {
        for (int c = 0; c < 2; ++c) {
            const int y = kTopMargin + int(std::clamp(valueToPixel(peak[c]), 0.0, double(l)));
            const int x0 = c == 0 ? 0 : int(w) - 29;
            drawBitmapLine(output.get(), x0, y, x0 + kBarWidth, y, markerColour);
        }
    }
    if (gainReductionMode) {
        const int u = kTopMargin + int(valueToPixel(1.0));
        for (int c = 0; c < 2; ++c) {
            const int g = kTopMargin + int(std::min(double(l), std::max(0.0, valueToPixel(reduction[c]))));
            const int x0 = c == 0 ? 23 : int(w) - 40;
            for (int x = x0; x < x0 + 8; ++x) drawBitmapLine(output.get(), x, u, x, g, kReductionRed);
            if (holdMode != 2) {
                const int e = kTopMargin + int(std::min(double(l), std::max(0.0, valueToPixel(extreme[c]))));
                drawBitmapLine(output.get(), x0, e, x0 + 7, e, markerColour);
            }
        }
        const std::string leftGR = decibels(extreme[0], 0), rightGR = decibels(extreme[1], 0);
        drawText(leftGR.c_str(), std::max(0, 9 - textWidth(leftGR.c_str()) / 2), 1, packed(0x8b3a0f));
        const int grWidth = textWidth(rightGR.c_str());
        drawText(rightGR.c_str(), std::min(int(w) - 19 - grWidth / 2, int(w) - 10 - grWidth), 1, packed(0x8b3a0f));
        drawText("GR", int((w - 10) / 2) - textWidth("GR") / 2, 1, packed(kDarkGrey));
    }
    output->draw(context, size);
    setDirty(false);
}

CMouseEventResult CVU::onMouseDown(CPoint&, int32_t buttons)
{
    // A left press drops every held value to the current one.
    if (buttons & kLButton) {
        for (int c = 0; c < 2; ++c) {
            peaks[c] = levels[c];
            extremes[c] = reductions[c];
        }
    }
    const bool switchClick = (buttons & (kRButton | kDoubleClick)) || ((buttons & kLButton) && (buttons & kControl));
    if (zoomTag > 0 && switchClick) {
        // tag and value are swapped only around the listener call. The listener therefore sees
        // zoomTag with the new law, 0 or 1, and the control gets its own tag and value back
        // afterwards.
        const int32_t ownTag = tag;
        const float ownValue = value;
        tag = int32_t(zoomTag);
        setLaw(law == 0 ? 1 : 0);
        value = float(law);
        if (listener) listener->valueChanged(this);
        value = ownValue;
        tag = ownTag;
    }
    setDirty();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
