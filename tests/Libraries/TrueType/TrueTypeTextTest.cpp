// Measuring and rendering with the bundle's Open Sans.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "FontFixture.h"
#include "Libraries/TrueType/TrueTypeText.h"

namespace {

// Each test builds its own fixture and so its own LoadedFont; SetUp stops the test before any
// measuring when the font failed to load.
class TrueTypeText : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font.ok) << "the build copies the fonts into " ORVIX_RESOURCE_DIR; }
    // Both fields start at -1, so an output that measureTTString never writes shows up as -1.
    struct Measured {
        float width = -1;
        int height = -1;
    };
    Measured measure(const char* text, float size = 20)
    {
        Measured m;
        measureTTString(&font.info, text, &m.width, &m.height, size);
        return m;
    }
    // The scale that stb_truetype gives for a font pixel height; the helpers below use it to
    // rebuild the expected results independently.
    float scale(float size) { return stbtt_ScaleForPixelHeight(&font.info, size); }
    // The baseline row is the font ascent in pixels, cut to an int; measured heights of ink-free
    // text are taken against it.
    int baseline(float size)
    {
        int ascent, descent, gap;
        stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
        return static_cast<int>(static_cast<float>(ascent) * scale(size));
    }
    // The unkerned advance of one code point in pixels at the given size.
    float advance(unsigned codePoint, float size)
    {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&font.info, static_cast<int>(codePoint), &adv, &lsb);
        return static_cast<float>(adv) * scale(size);
    }
    LoadedFont font{"OpenSans-Regular"};
};

TEST_F(TrueTypeText, EmptyTextIsNothingAndSpaceIsItsAdvance)
{
    Measured empty = measure("");
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    int w = -1, h = -1;
    EXPECT_EQ(renderTTString(&font.info, "", &w, &h, 20, 0, 0, 0), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    Measured space = measure(" ");
    EXPECT_FLOAT_EQ(space.width, advance(' ', 20));
    // A space has no ink, so its height is only the baseline row count plus one.
    EXPECT_EQ(space.height, baseline(20) + 1);
}

TEST_F(TrueTypeText, TwoByteLetterMeasuresLikeItsCodePoint)
{
    Measured e = measure("\xC3\xA9");
    EXPECT_FLOAT_EQ(e.width, advance(0xE9, 20));
    // Shows that the two bytes were decoded as U+00E9 and not measured as two separate Latin-1
    // glyphs.
    EXPECT_NE(advance(0xE9, 20), advance(0xC3, 20) + advance(0xA9, 20));
}

TEST_F(TrueTypeText, MalformedTextsMeasureWithoutHarm)
{
    Measured a = measure("a");
    // A lead byte with no continuation at the end of the text adds nothing, neither width nor
    // height.
    Measured cut = measure("a\xC3");
    EXPECT_EQ(cut.width, a.width);
    EXPECT_EQ(cut.height, a.height);
    // Each byte that cannot start a sequence is one missing glyph.
    EXPECT_EQ(measure("\xFF").width, measure("\x80").width);
    // Each invalid byte adds its own missing glyph, so two of them are wider than one.
    EXPECT_GT(measure("\xFF\xFF").width, measure("\xFF").width);
}

TEST_F(TrueTypeText, DescenderMakesTheTextTaller)
{
    int x0, y0, x1g, y1g, y1a;
    stbtt_GetCodepointBitmapBox(&font.info, 'g', scale(20), scale(20), &x0, &y0, &x1g, &y1g);
    stbtt_GetCodepointBitmapBox(&font.info, 'a', scale(20), scale(20), &x0, &y0, &x1g, &y1a);
    EXPECT_GT(y1g, y1a);
    // Height reaches down to the lowest glyph box bottom but never above the baseline, so 'a'
    // counts from max(0, y1a) and the difference is the part of 'g' that lies below it.
    EXPECT_EQ(measure("g").height - measure("a").height, y1g - std::max(0, y1a));
}

TEST_F(TrueTypeText, DoubleSizeIsAboutDoubleWidth)
{
    // Width scales linearly with size; one pixel of tolerance absorbs rounding of scaled advances
    // and kerning.
    EXPECT_NEAR(measure("Orvix Rareri", 40).width, 2 * measure("Orvix Rareri", 20).width, 1.0);
}

TEST_F(TrueTypeText, RenderedBitmapIsTwoRowsTallerAndSpacingWidensIt)
{
    const char* text = "Tuning 7/4";
    Measured m = measure(text);
    int w0, h0, w2, h2;
    unsigned char* plain = renderTTString(&font.info, text, &w0, &h0, 20, 0, 0, 0);
    unsigned char* spaced = renderTTString(&font.info, text, &w2, &h2, 20, 0, 0, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(spaced, nullptr);
    // The bitmap is the measured height plus two rows, and its width is the measured width rounded
    // up.
    EXPECT_EQ(h0, m.height + 2);
    EXPECT_EQ(w0, static_cast<int>(std::ceil(m.width)));
    // "Tuning 7/4" has 10 characters, and spacing 2 adds 2 pixels for each, so about 20 pixels,
    // within one pixel.
    EXPECT_NEAR(w2 - w0, 2 * 10, 1);
    int covered = 0;
    // At least 50 nonzero coverage bytes shows that glyphs were actually drawn, not just a zeroed
    // buffer allocated.
    for (int i = 0; i < w0 * h0; i++) covered += plain[i] > 0;
    EXPECT_GT(covered, 50);
    std::free(plain);
    std::free(spaced);
}

TEST_F(TrueTypeText, GlyphsOutsideTheBitmapAreClipped)
{
    // Shifted far up and started left of the bitmap: what lies outside is
    // cut, nothing is written beyond the buffer (the sanitiser watches).
    int w, h;
    // É, the descender of g and the bar reach the top and bottom extremes, so both vertical
    // clipping edges are exercised.
    unsigned char* up = renderTTString(&font.info, "\xC3\x89g|", &w, &h, 30, -3.5f, -25, 0);
    ASSERT_NE(up, nullptr);
    std::free(up);
    // A downward shift and negative spacing push glyphs past the bottom and back over each other.
    unsigned char* down = renderTTString(&font.info, "\xC3\x89g|", &w, &h, 30, 0, 40, -1);
    ASSERT_NE(down, nullptr);
    std::free(down);
}

TEST_F(TrueTypeText, OverlappingGlyphsKeepEachOthersCoverage)
{
    // Drawn close together, "WW" overlaps: the second glyph adds to the
    // first one's pixels and never wipes them.
    int w1, h1, w2, h2;
    unsigned char* one = renderTTString(&font.info, "W", &w1, &h1, 30, 0, 0, 0);
    // Spacing -8 pulls the second W into the first, so the pixels of the first W must only gain
    // coverage; the comparison runs over the narrower of the two widths.
    unsigned char* two = renderTTString(&font.info, "WW", &w2, &h2, 30, 0, 0, -8);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Rows must line up for the per-pixel comparison, which needs equal heights.
    ASSERT_EQ(h1, h2);
    for (int y = 0; y < h1; y++) {
        for (int x = 0; x < std::min(w1, w2); x++) EXPECT_GE(two[y * w2 + x], one[y * w1 + x]) << x << "," << y;
    }
    std::free(one);
    std::free(two);
}

TEST_F(TrueTypeText, UnusableSizesAndHugeTextsGiveNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN size gives height 0 and a negative size gives width 0 instead of garbage.
    EXPECT_EQ(measure("a", nan).height, 0);
    EXPECT_EQ(measure("a", -5).width, 0);
    int w = -1, h = -1;
    // An infinite size and a NaN in the fifth argument each give no bitmap.
    EXPECT_EQ(renderTTString(&font.info, "a", &w, &h, inf, 0, 0, 0), nullptr);
    EXPECT_EQ(renderTTString(&font.info, "a", &w, &h, 20, nan, 0, 0), nullptr);
    // 200000 W's are too wide to render, so rendering fails and both sizes are reset to 0, yet
    // measuring still reports the full width of over a million pixels.
    const std::string huge(200000, 'W');
    EXPECT_EQ(renderTTString(&font.info, huge.c_str(), &w, &h, 20, 0, 0, 0), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_GT(measure(huge.c_str()).width, 1e6);
}

}  // namespace

namespace {

// Total ink of a coverage bitmap, used to compare two renderings of the same glyph. It is summed
// in a long because each byte can add up to 255.
long coverageSum(const unsigned char* bitmap, int width, int height)
{
    long sum = 0;
    for (int i = 0; i < width * height; ++i) sum += bitmap[i];
    return sum;
}

}  // namespace

// A star in a scale's name: Open Sans has no glyph for it, the fallback
// font draws it (the whole glyph, at the text's size) beside the text's own
// letters, and without a fallback the font's missing-glyph box stands there.
TEST_F(TrueTypeText, CharactersTheFontLacksComeFromTheFallbackFont)
{
    // A font that has a glyph for the star.
    LoadedFont fallback{"DejaVuSans-Bold"};
    ASSERT_TRUE(fallback.ok) << "the build copies the fonts into " ORVIX_RESOURCE_DIR;
    const char* star = "\xe2\x98\x85";  // U+2605 BLACK STAR
    // These preconditions make the test meaningful: Open Sans maps U+2605 to the missing glyph 0,
    // and the fallback maps it to a real glyph.
    ASSERT_EQ(stbtt_FindGlyphIndex(&font.info, 0x2605), 0);
    ASSERT_NE(stbtt_FindGlyphIndex(&fallback.info, 0x2605), 0);
    float boxWidth = 0;
    // Measured before any fallback is set, so this is the width of the missing-glyph box.
    measureTTString(&font.info, star, &boxWidth, nullptr, 20);

    // The fallback font is global state. It is cleared at the first line after the measuring and
    // drawing, before any ASSERT that could return early and leave it set for later tests.
    setFallbackFont(&fallback.info);
    float starWidth = 0, ownStarWidth = 0, nameWidth = 0;
    measureTTString(&font.info, star, &starWidth, nullptr, 20);
    measureTTString(&fallback.info, star, &ownStarWidth, nullptr, 20);
    measureTTString(&font.info, "A\xe2\x98\x85", &nameWidth, nullptr, 20);
    int w = 0, h = 0, ownW = 0, ownH = 0;
    unsigned char* drawn = renderTTStringAt0(&font.info, star, &w, &h, 20);
    unsigned char* own = renderTTStringAt0(&fallback.info, star, &ownW, &ownH, 20);
    setFallbackFont(nullptr);

    EXPECT_FLOAT_EQ(starWidth, ownStarWidth);
    EXPECT_NE(starWidth, boxWidth);
    // Letters from the two fonts add their own advances, with no kerning between the Open Sans A
    // and the fallback star.
    EXPECT_FLOAT_EQ(nameWidth, advance('A', 20) + ownStarWidth);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(w, ownW);
    // Equal widths and equal total ink show that the whole fallback glyph was drawn at the text's
    // size.
    EXPECT_EQ(coverageSum(drawn, w, h), coverageSum(own, ownW, ownH));
    std::free(drawn);
    std::free(own);
    float withoutFallback = 0;
    // With the fallback cleared, the star is the missing-glyph box again.
    measureTTString(&font.info, star, &withoutFallback, nullptr, 20);
    EXPECT_EQ(withoutFallback, boxWidth);
}
