/*
 * Draws CVU's stereo meter straight into the context rather than through CVU's output bitmap. The
 * unlit scale holds only the ticks. The bars come from a lit and an unlit segment bitmap, remade
 * when their device-pixel size or the segment thickness changes. Markers and gain-reduction bars
 * are context lines and rects, and every label is TrueType text kept in its own TextLabelSlot.
 * draw applies a pending size, rebuilds the scale and expires holds, then paints bars, markers and
 * texts in that order, each layer over the last.
 */
#include "Libraries/UI/Widgets/Meters/CTTVU.h"

#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kTextGrey = 0xff848484, kDarkGrey = 0xff404040, kReduction = 0xff8b3a0f;
constexpr uint32_t kLitSegment = 0x5785a6, kUnlitSegment = 0x3a3a3a;
constexpr int kReadoutWidth = 25;
// Slots 0 to 13 take the 14 entries of scaleLabels(). The fixed texts follow, with one slot per
// channel for the peak and extreme read-outs.
enum Slot { kPeakSlot = 14, kExtremeSlot = 16, kDecibelSlot = 18, kReductionSlot = 19 };

CColor rgbColour(uint32_t argb) { return CColor{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 255}; }

}  // namespace

float meterSegmentThickness(float backingScale, float scale, float baseScale)
{
    // Backing 2, scale 1.5 and base 1 give 3; base 2 gives 0.75, which is raised to 1. A zero base
    // gives an infinite or NaN quotient, which also ends as 1.
    const float t = backingScale * scale / (baseScale * baseScale);
    return std::isfinite(t) && t > 1 ? t : 1.0f;
}

int drawMeterSegments(CDIB* bitmap, uint32_t rgb, float thickness)
{
    if (!bitmap || !bitmap->pixels) return 0;
    const float t = std::max(thickness, 1.0f);
    int count = 0;
    // Lines of thickness t are centred at t/2, 5t/2, 9t/2 and so on, leaving gaps of t. With t = 2
    // on a bitmap 10 pixels high, they sit at 1, 5 and 9, and 3 is answered.
    for (float y = t / 2; y < float(bitmap->height); y += 2 * t, ++count)
        bitmap->drawSmoothHorizontalLine(int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff), 0,
                                         float(bitmap->width), y, t, 1);
    bitmap->markChanged();
    return count;
}

CTTVU::CTTVU(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font, int64_t zoomTag,
             bool gainReductionMode)
    : CVU(rect, listener, tag, nullptr, zoomTag, gainReductionMode), font(font)
{}

CTTVU::~CTTVU() = default;

std::string CTTVU::readout(float value, int offset)
{
    if (!(value > 0)) return "-inf";
    const double db = double(offset) + 20 * std::log10(double(value));
    char text[32];
    // Value 0.5 with offset 14 gives about 7.98, shown as "8.0"; value 1e-6 with offset 0 gives
    // -120, shown as "-120".
    std::snprintf(text, sizeof text, db <= -100 ? "%.0f" : "%.1f", db);
    return text;
}

void CTTVU::rebuildScale()
{
    if (!rebuild) return;
    rebuild = false;
    // rebuild is already cleared here, so a bitmap without pixels is not retried until something
    // sets rebuild again.
    if (!unlitScale->pixels || !background->pixels) return;
    std::memcpy(unlitScale->pixels, background->pixels, size_t(background->rowBytes * background->height));
    // Only the ticks are painted here, because labels and segments are drawn on every frame;
    // litScale is left as it was.
    drawTicks(0, int(widthPixels) - 34);
    unlitScale->markChanged();
}

void CTTVU::makeSegments(float pixelsPerUnit, float thickness)
{
    // Sizes are in device pixels: with pixelsPerUnit 2 and a bar length of 100, the bitmaps are 38
    // by 200.
    const auto w = int64_t(std::ceil(float(kBarWidth) * pixelsPerUnit));
    const auto h = int64_t(std::ceil(float(barLengthPixels) * pixelsPerUnit));
    if (litSegments && litSegments->width == w && litSegments->height == h && segmentThickness == thickness) return;
    segmentThickness = thickness;
    litSegments = std::make_unique<CDIB>(w, h, true);
    unlitSegments = std::make_unique<CDIB>(w, h, true);
    for (CDIB* bitmap : {litSegments.get(), unlitSegments.get()}) {
        bitmap->drawScale = pixelsPerUnit;
        bitmap->snapHorizontally = bitmap->snapVertically = 1;
    }
    drawMeterSegments(litSegments.get(), kLitSegment, thickness);
    drawMeterSegments(unlitSegments.get(), kUnlitSegment, thickness);
}

void CTTVU::drawBars(CDrawContext* context, const Shown& shown)
{
    const auto l = double(barLengthPixels);
    for (int c = 0; c < 2; ++c) {
        const CCoord x0 = size.left + (c == 0 ? 0 : CCoord(widthPixels) - 29);
        const CRect bar(x0, size.top + kTopMargin, x0 + kBarWidth, size.top + kTopMargin + l);
        // The whole bar is drawn lit, then the part above the level is covered with unlit
        // segments. A full-scale level maps to 0 and covers nothing.
        litSegments->draw(context, bar);
        const int above = int(std::clamp(valueToPixel(shown.level[c]), 0.0, l));
        if (above > 0) unlitSegments->draw(context, CRect(bar.left, bar.top, bar.right, bar.top + above));
    }
    if (!gainReductionMode) return;
    // u is where gain 1 sits. min and max order the two ends, so the rect is valid whether the
    // reduction lies above or below u.
    const CCoord u = size.top + kTopMargin + valueToPixel(1.0);
    context->setFillColor(rgbColour(kReduction));
    for (int c = 0; c < 2; ++c) {
        const CCoord x0 = size.left + (c == 0 ? 23 : CCoord(widthPixels) - 40);
        const CCoord g = size.top + kTopMargin + std::clamp(valueToPixel(shown.reduction[c]), 0.0, l);
        context->fillRect(CRect(x0, std::min(u, g), x0 + 7, std::max(u, g)));
    }
}

void CTTVU::drawMarkers(CDrawContext* context, const Shown& shown)
{
    if (holdMode == 2) return;
    const auto l = double(barLengthPixels);
    const auto w = CCoord(widthPixels);
    context->setLineWidth(1);
    context->setFrameColor(brightPeak ? CColor{255, 255, 0, 255} : rgbColour(kReduction));
    for (int c = 0; c < 2; ++c) {
        const CCoord y = size.top + kTopMargin + int(std::clamp(valueToPixel(shown.peak[c]), 0.0, l));
        const CCoord x0 = size.left + (c == 0 ? 0 : w - 29);
        context->drawLine(CPoint{x0, y}, CPoint{x0 + kBarWidth, y});
        if (!gainReductionMode) continue;
        const CCoord e = size.top + kTopMargin + int(std::clamp(valueToPixel(shown.extreme[c]), 0.0, l));
        const CCoord from = size.left + (c == 0 ? 23 : w - 33), to = size.left + (c == 0 ? 30 : w - 40);
        context->drawLine(CPoint{from, e}, CPoint{to, e});
    }
}

void CTTVU::text(CDrawContext* context, int slot, const CRect& box, const std::string& shown, uint32_t colour)
{
    drawTTString(context, box, font, shown.c_str(), 1, true, 10, 0, colour, labels[slot].get(), 0, kNoOutline);
}

void CTTVU::drawTexts(CDrawContext* context, const Shown& shown)
{
    const auto w = CCoord(widthPixels), l = CCoord(barLengthPixels);
    const CCoord left = size.left, top = size.top, scaleRight = left + w - kRightReserve;
    // Names and positions come from the same table row, so index i pairs them and also picks label
    // slot i.
    const std::vector<std::string> names = scaleLabels();
    const std::vector<double> positions = labelPositions();
    for (size_t i = 0; i < names.size(); ++i) {
        const CCoord at = top + kTopMargin + positions[i];
        text(context, int(i), CRect(left, at - 4, scaleRight, at + 10), names[i], kTextGrey);
    }
    // These boxes give only the columns; at() adds the rows, under the bars for peaks and in the
    // top margin for gain reduction.
    const CRect leftBox(left, 0, left + kReadoutWidth, 0), rightBox(scaleRight - kReadoutWidth, 0, scaleRight, 0);
    auto at = [](CRect box, CCoord from, CCoord to) { return CRect(box.left, from, box.right, to); };
    const CCoord under = top + kTopMargin + l, bottom = top + kTopMargin + l + 20;
    for (int c = 0; c < 2; ++c)
        text(context, kPeakSlot + c, at(c == 0 ? leftBox : rightBox, under, bottom), readout(shown.peak[c], scaleOffset),
             kTextGrey);
    text(context, kDecibelSlot, CRect(left, under, scaleRight, bottom), "dB", kDarkGrey);
    if (!gainReductionMode) return;
    for (int c = 0; c < 2; ++c)
        text(context, kExtremeSlot + c, at(c == 0 ? leftBox : rightBox, top, top + kTopMargin),
             readout(shown.extreme[c], 0), kReduction);
    text(context, kReductionSlot, CRect(left, top, scaleRight, top + kTopMargin), "GR", kDarkGrey);
}

void CTTVU::draw(CDrawContext* context)
{
    if (resizePending) applyViewSize();
    if (size.width() <= 0 || size.height() <= 0) return;
    rebuildScale();
    expireHolds();
    const Shown shown = shownValues();
    unlitScale->draw(context, size);
    // Contexts without DrawingHooks keep zoom, scale and base at 1, so the segments follow the
    // backing scale alone.
    const float backing = context->getBackingScale();
    float zoom = 1, scale = 1, base = 1;
    if (auto* gl = dynamic_cast<DrawingHooks*>(context)) {
        zoom = gl->getZoom();
        scale = gl->getScale();
        base = gl->getBaseScale();
    }
    // The 0.01 floor keeps the segment bitmaps at least one pixel wide when zoom or backing is 0.
    makeSegments(std::max(zoom * backing, 0.01f), meterSegmentThickness(backing, scale, base));
    drawBars(context, shown);
    drawMarkers(context, shown);
    drawTexts(context, shown);
    setDirty(false);
}
