#pragma once
// A pixel font read from a bitmap strip: the glyphs of kStripFontGlyphOrder
// side by side, one cell each, drawn in the strip's third byte (red).

#include <cstdint>

class CDIB;

constexpr char kStripFontGlyphOrder[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.%-,+#:/";
constexpr int kStripFontMaxGlyphs = sizeof kStripFontGlyphOrder - 1;

class BitmapStripFont {
public:
    // An 11-pixel-high strip always gives 9 x 11 cells and spacing 2; other
    // strips use the given cell size and spacing. Without a strip or pixels
    // the font stays empty.
    void init(CDIB* strip, int cellWidth, int cellHeight, int spacing);
    // Each glyph's width: up to its rightmost column with any red, at least 1.
    void computeGlyphWidths();
    // Tints one glyph into 32-bit pixel rows at (x, y) and answers its
    // advance: 0 for characters outside the font or an x beyond the row,
    // spacing + space width for a space. Each colour byte moves from the
    // destination towards the colour's (0xRRGGBB) by the strip's coverage x
    // strength; with withAlpha, fully covered pixels become opaque. Columns
    // and rows outside the destination (destWidth x destHeight) are cut.
    int drawGlyph(unsigned char* dest, int64_t destRowBytes, int64_t destHeight, int x, int y, char character,
                  float strength, uint32_t colour, bool withAlpha) const;
    // The advance of a character as drawGlyph gives it, without drawing.
    int advance(char character) const;

    CDIB* strip = nullptr;
    const unsigned char* pixels = nullptr;
    int64_t rowBytes = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int spacing = 0;
    int spaceWidth = 3;
    int glyphCount = 0;
    unsigned char glyphOf[256];
    int glyphWidth[kStripFontMaxGlyphs] = {};
};

// Width in pixels of the text in the font: the sum of its advances
// (characters outside the font count nothing).
int pixelFontTextWidth(const BitmapStripFont& font, const char* text);
