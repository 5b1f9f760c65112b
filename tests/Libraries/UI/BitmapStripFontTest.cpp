// The pixel font of a bitmap strip: cell sizes, glyph widths, advances and
// drawing that stays inside its destination.

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Libraries/UI/Bitmaps/CDIB.h"

namespace {

// A strip whose glyph i is (i % 4) + 1 columns wide, filled in red.
std::unique_ptr<CDIB> makeStrip(int cellWidth, int cellHeight)
{
    // kStripFontMaxGlyphs cells side by side. In cell g, the leftmost g % 4 + 1 columns are set to
    // 255 in all four bytes, so each glyph's measured width is known in advance.
    auto strip = std::make_unique<CDIB>(int64_t{kStripFontMaxGlyphs} * cellWidth, cellHeight, true);
    for (int g = 0; g < kStripFontMaxGlyphs; g++) {
        for (int column = 0; column < g % 4 + 1; column++) {
            for (int row = 0; row < cellHeight; row++) {
                unsigned char* p = strip->pixels + row * strip->rowBytes + (g * cellWidth + column) * 4;
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }
    return strip;
}

// The glyph's index in kStripFontGlyphOrder, turned into the width makeStrip gives it. c must
// appear in the order string.
int widthOf(char c) { return static_cast<int>(std::strchr(kStripFontGlyphOrder, c) - kStripFontGlyphOrder) % 4 + 1; }

TEST(BitmapStripFont, ElevenPixelStripsUseTheirOwnCells)
{
    auto tall = makeStrip(9, 11);
    BitmapStripFont font;
    // Asked for 7 × 9 cells, an 11-pixel-tall strip still gets its own 9 × 11 cells, and its
    // spacing becomes 2 instead of 1.
    font.init(tall.get(), 7, 9, 1);
    EXPECT_EQ(font.cellWidth, 9);
    EXPECT_EQ(font.cellHeight, 11);
    EXPECT_EQ(font.spacing, 2);
    EXPECT_EQ(font.glyphCount, kStripFontMaxGlyphs);

    auto small = makeStrip(7, 9);
    font.init(small.get(), 7, 9, 1);
    EXPECT_EQ(font.cellWidth, 7);
    EXPECT_EQ(font.spacing, 1);
    // Widths are measured from the lit columns: glyph 0 has 1 column and glyph 3 has 4.
    EXPECT_EQ(font.glyphWidth[0], 1);
    EXPECT_EQ(font.glyphWidth[3], 4);
}

TEST(BitmapStripFont, AdvancesAreGlyphWidthPlusSpacing)
{
    auto strip = makeStrip(7, 9);
    BitmapStripFont font;
    font.init(strip.get(), 7, 9, 1);
    std::vector<unsigned char> dest(100 * 4 * 12, 0);
    int x = 0;
    for (const char* p = "7.5%"; *p; p++) {
        // Each call draws one character into a destination 400 bytes per row and 12 rows high, and
        // returns the pen advance.
        const int advance = font.drawGlyph(dest.data(), 400, 12, x, 1, *p, 1.0f, 0xFFFFFF, false);
        EXPECT_EQ(advance, widthOf(*p) + 1) << *p;
        x += advance;
    }
    // The text width is the sum of the same advances.
    EXPECT_EQ(pixelFontTextWidth(font, "7.5%"), x);
    // A space has no glyph but advances a fixed 3 plus the spacing.
    EXPECT_EQ(font.drawGlyph(dest.data(), 400, 12, 0, 0, ' ', 1.0f, 0xFFFFFF, false), 1 + 3);
    // A character not in the glyph order advances nothing.
    EXPECT_EQ(font.drawGlyph(dest.data(), 400, 12, 0, 0, '?', 1.0f, 0xFFFFFF, false), 0);
    // Starting at x = 101, past the 100-pixel row, draws nothing and advances 0.
    EXPECT_EQ(font.drawGlyph(dest.data(), 400, 12, 101, 0, '7', 1.0f, 0xFFFFFF, false), 0);
    // 'a' gives its width plus 1, the space gives 4, and '?' gives 0.
    EXPECT_EQ(pixelFontTextWidth(font, "a ?"), widthOf('a') + 1 + 4);
}

TEST(BitmapStripFont, DrawingTintsByCoverageAndStrength)
{
    auto strip = makeStrip(7, 9);
    BitmapStripFont font;
    font.init(strip.get(), 7, 9, 1);
    std::vector<unsigned char> dest(10 * 4 * 10, 0);
    // With the last argument true, alpha is written too. Colour 0x00FF80 lands as bytes 0x80,
    // 0xFF, 0x00, so the low byte goes into byte 0 here.
    font.drawGlyph(dest.data(), 40, 10, 2, 1, '0', 1.0f, 0x00FF80, true);
    const unsigned char* p = dest.data() + 1 * 40 + 2 * 4;
    EXPECT_EQ(p[0], 0x80);
    EXPECT_EQ(p[1], 0xFF);
    EXPECT_EQ(p[2], 0x00);
    EXPECT_EQ(p[3], 255);
    // The glyph starts at x = 2, so pixel 0 stays untouched.
    EXPECT_EQ(dest[0], 0);
    std::vector<unsigned char> half(10 * 4 * 10, 0);
    font.drawGlyph(half.data(), 40, 10, 2, 1, '0', 0.5f, 0xFFFFFF, false);
    // Strength 0.5 on full coverage gives 127, and with false the alpha byte stays 0.
    EXPECT_EQ(half[1 * 40 + 2 * 4], 127);
    EXPECT_EQ(half[1 * 40 + 2 * 4 + 3], 0);
}

TEST(BitmapStripFont, GlyphsAreCutToTheDestination)
{
    auto strip = makeStrip(7, 9);
    BitmapStripFont font;
    font.init(strip.get(), 7, 9, 1);
    // A 5 x 4 destination: glyph rows and columns outside are not written
    // (the sanitiser watches the vector's bounds).
    std::vector<unsigned char> dest(5 * 4 * 4, 0);
    // A glyph hanging off the edges still returns its full advance of 5, and only the part inside
    // the 5 × 4 area is written.
    EXPECT_EQ(font.drawGlyph(dest.data(), 20, 4, 3, 2, '3', 1.0f, 0xFFFFFF, false), 5);
    EXPECT_EQ(font.drawGlyph(dest.data(), 20, 4, -2, -5, '3', 1.0f, 0xFFFFFF, false), 5);
    EXPECT_EQ(dest[2 * 20 + 3 * 4], 255);
    // At (−2, −5) the glyph still reaches pixel (0, 0), so it is drawn there while the rest is
    // cut.
    EXPECT_EQ(dest[0], 255);
}

TEST(BitmapStripFont, WithoutAStripTheFontIsEmpty)
{
    BitmapStripFont font;
    // Without a strip there are no glyphs, and text measures 0.
    font.init(nullptr, 7, 9, 1);
    EXPECT_EQ(font.glyphCount, 0);
    EXPECT_EQ(pixelFontTextWidth(font, "7"), 0);
    CDIB wide(int64_t{kStripFontMaxGlyphs + 20} * 7, 9, true);
    // A strip wider than kStripFontMaxGlyphs cells is capped at that many glyphs.
    font.init(&wide, 7, 9, 1);
    EXPECT_EQ(font.glyphCount, kStripFontMaxGlyphs);
}

}  // namespace
