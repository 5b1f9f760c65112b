#pragma once
// Small helpers of drawn widgets: the pixel density of a context, softened
// bitmap corners, hard lines and pixel-font texts drawn into bitmaps.

#include <cstdint>

class BitmapStripFont;
class CDIB;
class CDrawContext;

// Device pixels per unit of the context (2 on a high-density display); 1
// without a context.
float getBackingScale(CDrawContext* context);

// Softens the selected corners (bit 0 top left, 1 top right, 2 bottom left,
// 3 bottom right) of a bitmap of at least 3 x 3 pixels; smaller ones stay.
void roundBitmapCorners(CDIB* bitmap, int cornerFlags);

// A one-pixel line from (x0, y0) to (x1, y1), both ends included, in the
// colour (red in the low byte; the top byte is ignored); pixels keep their
// alpha and those outside the bitmap are skipped.
void drawBitmapLine(CDIB* bitmap, int x0, int y0, int x1, int y1, uint32_t packedColour);

// Draws text with the pixel font into 32-bit pixel rows (rowBytes apart,
// height rows) from (x, y), in the colour (red in the low byte).
void drawPixelFontText(const BitmapStripFont& font, unsigned char* rows, int64_t rowBytes, int64_t height, int x, int y,
                       const char* text, float opacity, uint32_t packedColour, bool withAlpha);
