#pragma once
// Rounded shapes drawn into bitmaps with exact area anti-aliasing: each
// pixel takes the polygon's area inside it as coverage. Areas are signed,
// so an outer contour followed by an inner one in the opposite direction
// fills a ring.

#include <cstdint>

class CDIB;
class CDrawContext;

// points: count (x, y) pairs in bitmap pixels; colour components 0..255;
// opacity 0..1. Pixels covered 256/65536 or less are left alone; fully
// covered pixels get the colour exactly with alpha 255; rows and columns
// outside the bitmap are skipped.
void fillPolygonAntialiased(CDIB* bitmap, const float* points, int count, int red, int green, int blue, float opacity);

// A rectangle whose top corners (flags bit 0) and bottom corners (bit 1) are
// rounded with radius, moved by offset; with border > 0 only a ring of that
// width.
void fillRoundedRectPolygon(CDIB* bitmap, int red, int green, int blue, int flags, int border, float width,
                            float height, float radius, float offset, float opacity);

// A circle outline about one device pixel wide in the colour (red in the low
// byte), centred in a bitmap of the size at the context's backing scale.
CDIB* createRoundedOutlineBitmap(CDrawContext* context, uint32_t packedColour, float width, float height, float radius);
// A rectangle with its top-left corner rounded, in the colour (red in the
// low byte) with the opacity of its top byte (none: opaque); null for a size
// that is not positive.
CDIB* createCornerRoundedBitmap(CDrawContext* context, uint32_t packedColourWithAlpha, float width, float height,
                                float radius);
