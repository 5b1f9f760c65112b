/*
 * Drawing helpers that write straight into CDIB pixels or raw 32-bit rows, marking a CDIB changed
 * only when a pixel is written. Packed colours are taken with red in the low byte and rearranged
 * into the pixels' blue, green, red memory order.
 */
#include "Libraries/UI/Bitmaps/BitmapHelpers.h"

#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/kit/CDrawContext.h"

#include <cstdlib>

float getBackingScale(CDrawContext* context) { return context ? context->getBackingScale() : 1.0f; }

void roundBitmapCorners(CDIB* bitmap, int cornerFlags)
{
    if (!bitmap || !bitmap->pixels || bitmap->width < 3 || bitmap->height < 3) return;
    struct Weight {
        int64_t column, row;
        unsigned factor;
    };
    // Each entry scales all four bytes of one pixel by factor/256, measured from the corner: the
    // corner pixel keeps 5/256, its two neighbours 138/256, and the next two 229/256.
    constexpr Weight mask[] = {{0, 0, 5}, {0, 1, 138}, {1, 0, 138}, {2, 0, 229}, {0, 2, 229}};
    for (int corner = 0; corner < 4; ++corner) {
        if (!(cornerFlags & (1 << corner))) continue;
        // Bit 0 of the corner number selects the right side and bit 1 the bottom, matching the
        // flag order.
        bool right = corner & 1, bottom = corner & 2;
        for (const Weight& w : mask) {
            int64_t x = right ? bitmap->width - 1 - w.column : w.column;
            int64_t y = bottom ? bitmap->height - 1 - w.row : w.row;
            unsigned char* p = bitmap->pixels + y * bitmap->rowBytes + x * 4;
            // Alpha is scaled with the colour, which keeps premultiplied pixels consistent: a byte
            // of 200 at the corner becomes 200 * 5 >> 8 = 3.
            for (int b = 0; b < 4; ++b) p[b] = uint8_t(p[b] * w.factor >> 8);
        }
    }
    bitmap->markChanged();
}

void drawBitmapLine(CDIB* bitmap, int x0, int y0, int x1, int y1, uint32_t colour)
{
    if (!bitmap || !bitmap->pixels) return;
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    // Bresenham's error term, with dy kept negative. Each step moves x, y or both, so every pixel
    // from start to end is visited once.
    int error = dx + dy;
    for (;;) {
        if (x0 >= 0 && y0 >= 0 && x0 < bitmap->width && y0 < bitmap->height) {
            unsigned char* p = bitmap->pixels + y0 * bitmap->rowBytes + x0 * 4;
            p[0] = uint8_t(colour >> 16);
            p[1] = uint8_t(colour >> 8);
            p[2] = uint8_t(colour);
            // Only in-bitmap pixels mark the bitmap changed, so a line wholly outside leaves it
            // untouched.
            bitmap->markChanged();
        }
        if (x0 == x1 && y0 == y1) break;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

void drawPixelFontText(const BitmapStripFont& font, unsigned char* rows, int64_t rowBytes, int64_t height, int x, int y,
                       const char* text, float opacity, uint32_t packedColour, bool withAlpha)
{
    if (!text) return;
    // Swaps the low and high bytes: packed 0x0000FF (red) becomes 0xFF0000, the form drawGlyph
    // expects.
    uint32_t rgb = (packedColour & 0xff) << 16 | (packedColour & 0xff00) | (packedColour >> 16 & 0xff);
    for (const char* c = text; *c; ++c) x += font.drawGlyph(rows, rowBytes, height, x, y, *c, opacity, rgb, withAlpha);
}
