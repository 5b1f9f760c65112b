#pragma once
// Bitmaps of rounded rectangles at display resolution, made once and drawn
// as backgrounds of buttons, frames, tooltips and icons. Colours are kit
// colour words (red in the low byte).

#include <cstdint>

class CDIB;
class CDrawContext;

// A filled rounded rectangle with a one-pixel frame (one device pixel wide),
// width x height points at the context's backing scale f: the bitmap is
// (width f + 1) x (height f + 1) pixels, opaque, with draw scale f. flags
// bit 0 rounds the top corners, bit 1 the bottom ones. The fill takes its
// opacity from the colour's top byte (a colour below 0x1000000 is opaque).
// Null when width or height is not positive.
CDIB* createRoundedRectBitmap(CDrawContext* context, float width, float height, float radius, uint32_t fillColour,
                              uint32_t frameColour, int flags);

// A shape 2 x radius across in the outer colour with a one-device-pixel rim:
// inside it the inner colour, one pixel smaller all round; both moved by
// offset. With width and height twice the radius it is a disc with a rim.
// The bitmap has alpha and is ceil(width + 1) x ceil(height + 1) points.
CDIB* createFramedRoundedRectBitmap(CDrawContext* context, uint32_t innerColour, uint32_t outerColour, int flags,
                                    float width, float height, float radius, float offset);
