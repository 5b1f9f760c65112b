/*
 * Builds rounded-rectangle bitmaps at the context's backing scale. Every size is scaled to device
 * pixels and each shape is handed to fillRoundedRectPolygon, which draws it with area
 * anti-aliasing. Each function draws two shapes in order, the second over the first: a fill and
 * then a frame ring, or an outer shape and then a smaller inner one.
 */
#include "Libraries/UI/Bitmaps/RoundedRectBitmaps.h"

#include <cmath>

#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/PolygonFill.h"

namespace {

// The top byte is ignored here; the callers read opacity from it themselves.
int red(uint32_t colour) { return int(colour & 0xff); }
int green(uint32_t colour) { return int((colour >> 8) & 0xff); }
int blue(uint32_t colour) { return int((colour >> 16) & 0xff); }

}  // namespace

CDIB* createRoundedRectBitmap(CDrawContext* context, float width, float height, float radius, uint32_t fillColour,
                              uint32_t frameColour, int flags)
{
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
    if (!(width > 0) || !(height > 0)) return nullptr;
    const float f = getBackingScale(context);
    // The extra pixel keeps the right and bottom frame edges inside the bitmap: 100 points at f 2
    // gives 201 pixels.
    auto* bitmap = new CDIB(int64_t(width * f + 1), int64_t(height * f + 1), false);
    bitmap->drawScale = f;
    // The radius is truncated to whole device pixels: radius 4.7 at f 2 gives 9.
    const float r = float(int(radius * f));
    // A colour with no top byte counts as opaque; 0x80ffffff gives 128/255, about 0.5.
    const float fillOpacity = fillColour < 0x1000000 ? 1.0f : float(fillColour >> 24) / 255.0f;
    fillRoundedRectPolygon(bitmap, red(fillColour), green(fillColour), blue(fillColour), flags, 0, width * f,
                           height * f, r, 0, fillOpacity);
    // Drawn second: a ring int(f) pixels wide, always fully opaque, laid over the fill's edge.
    fillRoundedRectPolygon(bitmap, red(frameColour), green(frameColour), blue(frameColour), flags, int(f), width * f,
                           height * f, r, 0, 1.0f);
    return bitmap;
}

CDIB* createFramedRoundedRectBitmap(CDrawContext* context, uint32_t innerColour, uint32_t outerColour, int flags,
                                    float width, float height, float radius, float offset)
{
    const float s = getBackingScale(context);
    // Only this size uses width and height; the shapes themselves are 2 x radius. For example,
    // width 10.2 at s 2 gives ceil(11.2) * 2 = 24 pixels.
    auto* bitmap = new CDIB(int64_t(std::ceil(width + 1) * s), int64_t(std::ceil(height + 1) * s), true);
    bitmap->drawScale = s;
    // The inner shape is one device pixel smaller in radius. Its offset is one pixel larger, so it
    // sits centred and leaves an outer rim s pixels wide.
    const float outer = radius * s, inner = radius * s - s;
    fillRoundedRectPolygon(bitmap, red(outerColour), green(outerColour), blue(outerColour), flags, 0, 2 * outer,
                           2 * outer, outer, offset * s, 1.0f);
    // A radius of one point or less leaves no inner shape, only the outer colour.
    if (inner > 0)
        fillRoundedRectPolygon(bitmap, red(innerColour), green(innerColour), blue(innerColour), flags, 0, 2 * inner,
                               2 * inner, inner, offset * s + s, 1.0f);
    return bitmap;
}
