#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/Generic/GenericEditorControls.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

void plot(CDIB& canvas, float x, float y, int grey) { canvas.plotSmoothPoint(x, y, grey, grey, grey, 255, 255, 255); }

}  // namespace

CLineDial::CLineDial(const CRect& rect, CControlListener* listener, int32_t tag)
    : CKnob(rect, listener, tag, nullptr, nullptr, CPoint{0, 0}), pixels(rect, nullptr)
{}

// Angles run clockwise from straight down: 45 degrees is the lower left end
// of the scale (value 0), 315 the lower right (value 1).
void CLineDial::draw(CDrawContext* context)
{
    pixels.clear();
    CDIB& canvas = *pixels.canvas;
    const float radius = float(pixels.width / 2 - 2);
    const float centreX = float(pixels.width / 2), centreY = float(pixels.height / 2);
    for (int degree = 45; degree <= 314; ++degree) {
        const float a = float(degree) * kRadiansPerDegree;
        plot(canvas, centreX - std::sin(a) * radius, centreY + std::cos(a) * radius, 128);
    }
    const float pointer = (value * 270.0f + 45.0f) * kRadiansPerDegree;
    const float dx = -std::sin(pointer), dy = std::cos(pointer);
    // Across the pointer: one pixel to either side, drawn first so the
    // white line stays on top.
    const float acrossX = -dy, acrossY = dx;
    for (int side : {-1, 1})
        for (int step = 0; step <= int(radius); ++step)
            plot(canvas, centreX + dx * float(step) + acrossX * float(side),
                 centreY + dy * float(step) + acrossY * float(side), 64);
    for (int step = 0; step <= int(radius); ++step)
        plot(canvas, centreX + dx * float(step), centreY + dy * float(step), 255);
    pixels.show(context, size);
    drawHighlight(context, size);
    setDirty(false);
}
