/*
 * Reads a pixel font out of a strip bitmap and draws it. init maps each character of
 * kStripFontGlyphOrder to a cell and measures each cell's inked width, and must run before advance
 * or drawGlyph. Both of those give the same advance, so pixelFontTextWidth sums match what drawing
 * moves.
 */
#include "Libraries/UI/Bitmaps/BitmapStripFont.h"

#include <algorithm>
#include <cstring>

#include "Libraries/UI/Bitmaps/CDIB.h"

void BitmapStripFont::init(CDIB* stripBitmap, int cell, int cellRows, int gap)
{
    // The value 255 marks a character as having no glyph.
    std::memset(glyphOf, 255, sizeof glyphOf);
    glyphCount = 0;
    strip = stripBitmap;
    pixels = nullptr;
    if (!strip || !strip->pixels) return;
    // An 11-pixel-high strip overrides any given cell size and spacing.
    if (strip->height == 11) {
        cell = 9;
        cellRows = 11;
        gap = 2;
    }
    if (cell <= 0 || cellRows <= 0) return;
    pixels = strip->pixels;
    rowBytes = strip->rowBytes;
    cellWidth = cell;
    // Rows beyond the strip are never read.
    cellHeight = static_cast<int>(std::min<int64_t>(cellRows, strip->height));
    spacing = gap;
    spaceWidth = 3;
    // Only whole cells count as glyphs, and never more than the order string lists; a strip 90
    // pixels wide with 9-pixel cells gives 10 glyphs.
    glyphCount = static_cast<int>(std::min<int64_t>(strip->width / cellWidth, kStripFontMaxGlyphs));
    for (int i = 0; i < glyphCount; i++)
        glyphOf[static_cast<unsigned char>(kStripFontGlyphOrder[i])] = static_cast<unsigned char>(i);
    // A space maps to glyph 0 only to mark it as known; advance and drawGlyph handle spaces before
    // a glyph is read.
    glyphOf[static_cast<unsigned char>(' ')] = 0;
    computeGlyphWidths();
}

void BitmapStripFont::computeGlyphWidths()
{
    for (int g = 0; g < glyphCount; g++) {
        int width = 1;
        for (int column = 0; column < cellWidth; column++) {
            for (int row = 0; row < cellHeight; row++) {
                const unsigned char* p = pixels + row * rowBytes + (static_cast<int64_t>(g) * cellWidth + column) * 4;
                // Byte 2 of each pixel is red, which holds the ink.
                if (p[2] != 0) width = std::max(width, column + 1);
            }
        }
        glyphWidth[g] = width;
    }
}

int BitmapStripFont::advance(char character) const
{
    if (character == ' ') return spacing + spaceWidth;
    const unsigned char glyph = glyphOf[static_cast<unsigned char>(character)];
    return glyph == 255 ? 0 : glyphWidth[glyph] + spacing;
}

int BitmapStripFont::drawGlyph(unsigned char* dest, int64_t destRowBytes, int64_t destHeight, int x, int y,
                               char character, float strength, uint32_t colour, bool withAlpha) const
{
    const int64_t destWidth = destRowBytes / 4;
    const unsigned char glyph = glyphOf[static_cast<unsigned char>(character)];
    // A glyph starting past the row draws nothing and moves the pen nothing.
    if ((glyph == 255 && character != ' ') || x > destWidth) return 0;
    if (character == ' ') return spacing + spaceWidth;
    const int count = glyphWidth[glyph];
    const unsigned char tint[3] = {static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 8),
                                   static_cast<unsigned char>(colour >> 16)};
    const int firstColumn = std::max(0, -x);
    // The clip keeps columns inside destWidth and rows inside destHeight, including glyphs partly
    // left of or above the destination.
    const int endColumn = static_cast<int>(std::min<int64_t>(count, destWidth - x));
    const int firstRow = std::max(0, -y);
    const int endRow = static_cast<int>(std::min<int64_t>(cellHeight, destHeight - y));
    for (int row = firstRow; row < endRow; row++) {
        const unsigned char* in = pixels + row * rowBytes + static_cast<int64_t>(glyph) * cellWidth * 4;
        unsigned char* out = dest + (y + row) * destRowBytes + static_cast<int64_t>(x) * 4;
        for (int column = firstColumn; column < endColumn; column++) {
            const unsigned char* s = in + column * 4;
            unsigned char* d = out + column * 4;
            for (int k = 0; k < 3; k++) {
                // A linear blend: destination 0, tint 255, coverage 128 and strength 1 give about
                // 128.
                const float mixed = d[k] + (tint[k] - d[k]) * (s[k] / 255.0f * strength);
                d[k] = static_cast<unsigned char>(std::clamp(mixed, 0.0f, 255.0f));
            }
            // Coverage is read from byte 0 here, and only a full 255 sets the destination opaque.
            if (withAlpha && s[0] == 255) d[3] = 255;
        }
    }
    return count + spacing;
}

int pixelFontTextWidth(const BitmapStripFont& font, const char* text)
{
    int width = 0;
    for (const char* p = text; p && *p; p++) width += font.advance(*p);
    return width;
}
