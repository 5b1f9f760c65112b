#include <gtest/gtest.h>
#include <memory>

#include "GLCallRecorder.h"
#include "Platform/gl/GLTestSupport.h"
#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/GLDraw/BakedFont.h"
#include "Platform/gl/EglSurface.h"
#include "Platform/gl/GL.h"

namespace {

struct AtlasFixture : ::testing::Test {
    void SetUp() override
    {
        surface = EglSurface::create(16, 16);
        ASSERT_TRUE(surface);
        ASSERT_TRUE(surface->makeCurrent());
        ASSERT_TRUE(testFont());
        glRecorder().clear();
    }
    void TearDown() override
    {
        if (surface) surface->doneCurrent();
    }
    std::unique_ptr<EglSurface> surface;
};

const GLRectF kNoClip{-1e6f, -1e6f, 1e6f, 1e6f};
const uint8_t kWhite[4] = {255, 255, 255, 255};

// A strip of `cells` glyph cells of the given size; column `inked` of
// every cell but the last has red in each row.
std::unique_ptr<CDIB> stripOf(int cellWidth, int height, int cells, int inked)
{
    auto strip = std::make_unique<CDIB>(cellWidth * cells, height, true);
    for (int cell = 0; cell + 1 < cells; ++cell)
        for (int y = 0; y < height; ++y) strip->pixels[y * strip->rowBytes + (cell * cellWidth + inked) * 4 + 2] = 255;
    return strip;
}

}  // namespace

TEST_F(AtlasFixture, DollarTildeAndDeleteDrawSymbols)
{
    BakedFont font(testFont(), 14, 1);
    const struct {
        int code, codepoint;
    } symbols[] = {{'$', 0x2022}, {'~', 0x2190}, {127, 0x2192}, {'A', 'A'}};
    for (const auto& s : symbols) {
        const int expected = stbtt_FindGlyphIndex(testFont(), s.codepoint);
        EXPECT_NE(expected, 0);
        EXPECT_EQ(font.glyph(s.code).index, expected);
    }
}

// A control byte adds no quad and no advance.
TEST_F(AtlasFixture, ControlBytesAreSkipped)
{
    BakedFont font(testFont(), 14, 1);
    font.drawText("ab", kNoClip, true, 0, 0, 1, 1, kWhite);
    font.drawText("a\x01"
                  "b",
                  kNoClip, true, 0, 0, 1, 1, kWhite);
    ASSERT_EQ(glRecorder().draws.size(), 2u);
    EXPECT_EQ(glRecorder().draws[0].count, 8);
    EXPECT_EQ(glRecorder().draws[0].vertices, glRecorder().draws[1].vertices);
}

// A glyph half outside the clip is cut at the edge, its texture box with it.
TEST_F(AtlasFixture, GlyphIsCutAtTheClipEdge)
{
    BakedFont font(testFont(), 20, 1);
    font.drawText("H", kNoClip, true, 10, 10, 1, 1, kWhite);
    const auto whole = glRecorder().draws.at(0);
    const float left = whole.vertices[0], right = whole.vertices[2];
    const float middle = float(int((left + right) / 2));
    font.drawText("H", GLRectF{middle, -100, 1000, 1000}, true, 10, 10, 1, 1, kWhite);
    const auto cut = glRecorder().draws.at(1);
    EXPECT_FLOAT_EQ(cut.vertices[0], middle);
    EXPECT_FLOAT_EQ(cut.vertices[2], right);
    const float texelsCut = (middle - left) / float(font.width());
    EXPECT_NEAR(cut.texCoords[0] - whole.texCoords[0], texelsCut, 1.0f / float(font.width()));
    EXPECT_FLOAT_EQ(cut.texCoords[2], whole.texCoords[2]);
}

// Very large text wraps its atlas into rows within the driver's limit.
TEST_F(AtlasFixture, LargeAtlasStaysWithinTheTextureLimit)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // One row of 96 glyphs this size would be several times the limit wide.
    const float size = float(limit) / 20.0f;
    BakedFont font(testFont(), size, 1);
    EXPECT_LE(font.width(), limit);
    EXPECT_GT(font.height(), int(size * 1.5f));
    EXPECT_NE(font.textureName(), 0u);
}

TEST_F(AtlasFixture, PixelFontCellsSpacingAndTrimming)
{
    struct Case {
        int stripHeight, cellWidth, cellHeight, spacing;
    };
    for (const Case c : {Case{11, 9, 11, 2}, Case{9, 7, 9, 1}, Case{12, 7, 9, 1}}) {
        auto strip = stripOf(c.cellWidth, c.stripHeight, 3, 2);
        BakedPixelFont font(*strip, 1);
        EXPECT_EQ(font.cellWidth, c.cellWidth);
        EXPECT_EQ(font.cellHeight, c.cellHeight);
        EXPECT_EQ(font.spacing, c.spacing);
        // '0' and '1' are inked up to column 2 (width 3); '2' is empty.
        EXPECT_EQ(font.glyph('0').x1 - font.glyph('0').x0, 3);
        EXPECT_FLOAT_EQ(font.glyph('1').advance, float(3 + c.spacing));
        EXPECT_EQ(font.glyph('2').x1 - font.glyph('2').x0, 1);
        EXPECT_FLOAT_EQ(font.glyph(' ').advance, float(c.spacing + 3));
    }
}

// The glyph order names 70 characters: a longer strip never reads past it.
TEST_F(AtlasFixture, PixelFontUsesAtMostTheNamedGlyphs)
{
    ASSERT_EQ(kStripFontMaxGlyphs, 70);
    auto strip = stripOf(7, 9, 75, 0);
    BakedPixelFont font(*strip, 1);
    EXPECT_EQ(font.glyph('/').x0, 7 * 69);
    EXPECT_EQ(font.measure("0/", nullptr, nullptr), 2 * (1 + 1));
}
