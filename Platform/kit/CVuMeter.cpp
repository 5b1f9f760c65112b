/*
 * Paints a segmented level meter: litLeds turns the value into a whole number of segments, litRect
 * turns that count into the lit part of the control, and draw lays the off image over the whole
 * control and then the on image over that part. The constructor takes a reference on each bitmap
 * with remember and the destructor gives it back with forget.
 */
#include "Platform/kit/CVuMeter.h"

#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/ControlStyles.h"

#include <algorithm>
#include <cmath>

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style)
    : CControl(size, nullptr, 0, nullptr), onBitmap(onBitmap), offBitmap(offBitmap), nbLed(std::max(nbLed, 1)),
      style(style)
{
    if (onBitmap) onBitmap->remember();
    if (offBitmap) offBitmap->remember();
    setMouseEnabled(false);
}

CVuMeter::~CVuMeter()
{
    if (onBitmap) onBitmap->forget();
    if (offBitmap) offBitmap->forget();
}

int32_t CVuMeter::litLeds() const
{
    // A zero or reversed range lights nothing, and values outside the range are clamped. For
    // example, value 0.5 in 0..1 with 7 segments gives 3.5, which rounds to 4.
    const float normal = vmax > vmin ? (value - vmin) / (vmax - vmin) : 0;
    return std::clamp(int32_t(std::lround(normal * float(nbLed))), 0, nbLed);
}

CRect CVuMeter::litRect() const
{
    CRect lit = size;
    const double share = double(litLeds()) / nbLed;
    if (style & kHorizontal)
        lit.right = lit.left + size.width() * share;
    else
        lit.top = lit.bottom - size.height() * share;
    return lit;
}

void CVuMeter::draw(CDrawContext* context)
{
    const CRect lit = litRect();
    if (offBitmap) {
        offBitmap->draw(context, size);
    } else {
        context->setFillColor(kBlackCColor);
        context->fillRect(size);
    }
    if (lit.width() > 0 && lit.height() > 0) {
        if (onBitmap) {
            onBitmap->draw(context, lit, {lit.left - size.left, lit.top - size.top});
        } else {
            context->setFillColor({0, 200, 0, 255});
            context->fillRect(lit);
        }
    }
    setDirty(false);
}
