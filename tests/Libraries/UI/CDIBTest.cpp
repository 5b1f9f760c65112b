// Pixel buffers and their software drawing: the coloured mask, the smooth
// point, the smooth vertical bar, lines of any direction, and the changed
// mark every one sets.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

#include "Libraries/UI/Bitmaps/CDIB.h"

namespace {

// Channels are kept in the order the bytes lie in memory: B, G, R, A. They are ints so that
// failures print numbers, not characters.
struct Pixel {
    int b, g, r, a;
    bool operator==(const Pixel&) const = default;
};

// Each row is rowBytes long and each pixel takes 4 bytes. Nothing checks the bounds, so callers
// must keep x below width and y below height.
Pixel at(const CDIB& d, int x, int y)
{
    const unsigned char* p = d.pixels + y * d.rowBytes + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// This fills every byte of every row, alpha bytes included.
void fill(CDIB& d, unsigned char value)
{
    for (int64_t i = 0; i < d.rowBytes * d.height; i++) d.pixels[i] = value;
}

TEST(CDIB, SizedBitmapsStartTransparentAndChanged)
{
    CDIB withAlpha(4, 3, true), opaque(4, 3, false);
    ASSERT_NE(withAlpha.pixels, nullptr);
    // 4 pixels times 4 bytes gives 16 bytes per row.
    EXPECT_EQ(withAlpha.rowBytes, 16);
    EXPECT_EQ(withAlpha.changed, 1);
    EXPECT_EQ(withAlpha.opaque, 0);
    EXPECT_EQ(opaque.opaque, 1);
    EXPECT_EQ(withAlpha.bitmapInfo, kAlphaPremultipliedFirst | kByteOrder32Little);
    EXPECT_EQ(opaque.bitmapInfo, kAlphaNoneSkipFirst | kByteOrder32Little);
    EXPECT_EQ(withAlpha.bufferKind, 1);
    EXPECT_EQ(withAlpha.drawScale, 1.0f);
    EXPECT_EQ(at(withAlpha, 3, 2), (Pixel{0, 0, 0, 0}));
}

// Pixels leave as 0xAARRGGBB words; an opaque bitmap's alpha bytes count
// as full.
TEST(CDIB, PixelsCopyOutAsWords)
{
    // A width of 2^40 gives `none` no pixels, so copying out from it must fail.
    CDIB withAlpha(2, 1, true), opaque(2, 1, false), none(int64_t{1} << 40, 1, true);
    for (CDIB* d : {&withAlpha, &opaque}) {
        // The first pixel is B 0x30, G 0x20, R 0x10, A 0x80, so it comes out as the word
        // 0x80102030.
        const unsigned char bgra[8] = {0x30, 0x20, 0x10, 0x80, 1, 2, 3, 0};
        std::copy(bgra, bgra + 8, d->pixels);
    }
    std::vector<uint32_t> words;
    ASSERT_TRUE(withAlpha.copyPixels(words));
    EXPECT_EQ(words, (std::vector<uint32_t>{0x80102030u, 0x00030201u}));
    ASSERT_TRUE(opaque.copyPixels(words));
    // Only the opaque bitmap turns its alpha bytes into 0xff.
    EXPECT_EQ(words, (std::vector<uint32_t>{0xff102030u, 0xff030201u}));
    EXPECT_FALSE(none.copyPixels(words));
}

TEST(CDIB, ImpossibleSizesLeaveNoPixelsAndDrawingDoesNothing)
{
    // A bitmap of 2^40 by 2^40 cannot be allocated. The draws below must then leave `changed`
    // untouched.
    CDIB huge(int64_t{1} << 40, int64_t{1} << 40, true);
    EXPECT_EQ(huge.pixels, nullptr);
    huge.changed = 0;
    huge.plotSmoothPoint(1, 1, 255, 255, 255, 255, 255, 255);
    huge.drawSmoothLine(255, 255, 255, 1, 0, 5, 2, 1);
    EXPECT_EQ(huge.changed, 0);
    CDIB negative(-4, 3, true);
    EXPECT_EQ(negative.pixels, nullptr);
}

TEST(CDIB, MaskBecomesPremultipliedColour)
{
    const std::vector<unsigned char> mask = {255, 255, 128, 0};
    // The colour's top byte 0xAB does not show: alpha comes only from the mask. Mask 255 gives
    // channels of 254, and mask 128 gives 127.
    std::unique_ptr<CDIB> d(CDIB::fromAlphaMask(mask.data(), 2, 2, 0xABFFFFFF));
    EXPECT_EQ(at(*d, 0, 0), (Pixel{254, 254, 254, 255}));
    EXPECT_EQ(at(*d, 0, 1), (Pixel{127, 127, 127, 128}));
    EXPECT_EQ(at(*d, 1, 1), (Pixel{0, 0, 0, 0}));
    std::unique_ptr<CDIB> red(CDIB::fromAlphaMask(mask.data(), 2, 2, 0xFF0000));
    // In this 0xRRGGBB colour the red lands in byte 2 of the pixel.
    EXPECT_EQ(at(*red, 0, 0), (Pixel{0, 0, 254, 255}));
    EXPECT_EQ(red->changed, 1);
}

TEST(CDIB, SmoothPointMixesByWeightOrAdds)
{
    CDIB d(20, 20, true);
    // A point at (10.5, 10.5) sits on the shared corner of four pixels, so each gets a quarter:
    // 255 / 4 gives 63 in every colour byte. The alpha byte stays 0 here.
    d.plotSmoothPoint(10.5f, 10.5f, 255, 255, 255, 255, 255, 255);
    for (auto [x, y] : {std::pair{10, 10}, {11, 10}, {10, 11}, {11, 11}}) {
        EXPECT_EQ(at(d, x, y), (Pixel{63, 63, 63, 0})) << x << "," << y;
    }
    // Column 12 lies outside the point's 2 by 2 footprint.
    EXPECT_EQ(at(d, 12, 10), (Pixel{0, 0, 0, 0}));

    CDIB white(20, 20, true);
    fill(white, 255);
    // With these arguments, a point on a white bitmap leaves its pixel full white.
    white.plotSmoothPoint(10.5f, 10.5f, 255, 255, 255, 0, 0, 0);
    EXPECT_EQ(at(white, 10, 10), (Pixel{255, 255, 255, 255}));
}

TEST(CDIB, SmoothPointsAtEdgesAndBeyondAreCut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CDIB d(8, 8, true);
    // Each of these points falls off an edge or is not a finite number, and none may mark the
    // bitmap changed. For example, x = 7 on an 8-wide bitmap would need column 8 as well.
    for (auto [x, y] :
         {std::pair{-0.5f, 2.0f}, {7.0f, 2.0f}, {2.0f, -1.0f}, {nan, 2.0f}, {2.0f, inf}, {1e30f, 1e30f}}) {
        d.changed = 0;
        d.plotSmoothPoint(x, y, 255, 255, 255, 255, 255, 255);
        EXPECT_EQ(d.changed, 0) << x << "," << y;
    }
    // Below the bitmap is drawn on its bottom edge (rows height-2 and -1).
    d.plotSmoothPoint(2.0f, 100.0f, 255, 255, 255, 255, 255, 255);
    EXPECT_EQ(at(d, 2, 6).r, 255);
}

TEST(CDIB, SmoothBarCoversColumnsAndRowsByArea)
{
    CDIB d(12, 14, true);
    // The bar is centred at x = 5 and is 3 wide, so it spans 3.5 to 6.5. Columns 4 and 5 are
    // covered whole, and columns 3 and 6 are half covered (127). It runs from y 0.5 to 10.5, so
    // rows 1 to 9 are whole and rows 0 and 10 are half.
    d.drawSmoothLine(255, 255, 255, 5, 0.5f, 10.5f, 3, 1);
    for (int y = 1; y <= 9; y++) {
        EXPECT_EQ(at(d, 4, y), (Pixel{255, 255, 255, 255})) << y;
        EXPECT_EQ(at(d, 5, y), (Pixel{255, 255, 255, 255})) << y;
        EXPECT_EQ(at(d, 3, y).r, 127) << y;
        EXPECT_EQ(at(d, 6, y).r, 127) << y;
        EXPECT_EQ(at(d, 2, y), (Pixel{0, 0, 0, 0})) << y;
        EXPECT_EQ(at(d, 7, y), (Pixel{0, 0, 0, 0})) << y;
    }
    for (int y : {0, 10}) {
        EXPECT_EQ(at(d, 4, y).r, 127) << y;
        // A corner pixel is half covered in both directions, so it gets a quarter: 63.
        EXPECT_EQ(at(d, 3, y).r, 63) << y;
        EXPECT_EQ(at(d, 4, y).a, 255) << y;
    }
    EXPECT_EQ(at(d, 4, 11), (Pixel{0, 0, 0, 0}));
}

TEST(CDIB, BarAtTheRightEdgeStaysInItsRow)
{
    CDIB d(6, 4, true);
    // At x = 5.8 and width 2 the bar spans 4.8 to 6.8, past the right edge of a 6-wide bitmap. The
    // part beyond the edge must not spill into column 0 of the next row.
    d.drawSmoothLine(255, 0, 0, 5.8f, 0, 4, 2, 1);
    EXPECT_GT(at(d, 5, 1).r, 0);
    for (int y = 0; y < 4; y++) EXPECT_EQ(at(d, 0, y), (Pixel{0, 0, 0, 0})) << "row " << y << " wrapped";
}

TEST(CDIB, TwoRowBarDrawsBothRows)
{
    CDIB d(6, 6, true);
    // The bar spans x 1 to 3 and y 1 to 3, so rows 1 and 2 are covered whole and row 3 not at all.
    d.drawSmoothLine(255, 255, 255, 2, 1, 3, 2, 1);
    EXPECT_EQ(at(d, 1, 1).r, 255);
    EXPECT_EQ(at(d, 1, 2).r, 255);
    EXPECT_EQ(at(d, 1, 3), (Pixel{0, 0, 0, 0}));
}

TEST(CDIB, BarsWithUnusableNumbersAreRefusedAndHugeOnesCut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CDIB d(6, 6, true);
    d.changed = 0;
    d.drawSmoothLine(255, 255, 255, nan, 0, 3, 2, 1);
    d.drawSmoothLine(255, 255, 255, 2, 0, std::numeric_limits<float>::infinity(), 2, 1);
    EXPECT_EQ(d.changed, 0);
    // The huge bar is cut to the bitmap and covers it corner to corner.
    d.drawSmoothLine(255, 255, 255, 3, -1e30f, 1e30f, 1e30f, 1);
    EXPECT_EQ(d.changed, 1);
    EXPECT_EQ(at(d, 0, 0).r, 255);
    EXPECT_EQ(at(d, 5, 5).r, 255);
}

// The coverage a line left in a bitmap that started black: the sum over
// every pixel of its red share.
double coveredArea(const CDIB& d)
{
    // The bitmap starts black, so the red byte over 255 is the share of that pixel the line
    // covered.
    double sum = 0;
    for (int y = 0; y < d.height; y++)
        for (int x = 0; x < d.width; x++) sum += at(d, x, y).r / 255.0;
    return sum;
}

TEST(CDIB, SlantedSegmentCoversItsRectangleByArea)
{
    struct Case {
        float x0, y0, x1, y1, width;
    } cases[] = {{2, 2, 12, 8, 2}, {15, 1.5f, 3.25f, 10.5f, 1}, {4, 10, 6, 1, 3}, {1.3f, 5.7f, 18.9f, 6.2f, 0.5f}};
    for (const Case& c : cases) {
        CDIB d(20, 12, true);
        d.drawSmoothSegment(255, 0, 0, c.x0, c.y0, c.x1, c.y1, c.width, 1);
        // The expected area is length times width. For the first case, hypot(10, 6) ≈ 11.66, times
        // 2 gives ≈ 23.3, and the coverage must be within 0.5 of that.
        const double area = std::hypot(c.x1 - c.x0, c.y1 - c.y0) * c.width;
        EXPECT_NEAR(coveredArea(d), area, 0.5) << c.x0 << "," << c.y0;
        EXPECT_EQ(d.changed, 1);
        // The order of the end points does not matter.
        CDIB reversed(20, 12, true);
        reversed.drawSmoothSegment(255, 0, 0, c.x1, c.y1, c.x0, c.y0, c.width, 1);
        // Drawing with the endpoints swapped must give a byte-identical bitmap.
        EXPECT_TRUE(std::equal(d.pixels, d.pixels + d.rowBytes * d.height, reversed.pixels)) << c.x0;
    }
    // The middle of a wide line is covered whole: the colour itself.
    CDIB d(20, 12, true);
    // The colour is given as r, g, b = 10, 20, 30, so the pixel stores it as B 30, G 20, R 10.
    d.drawSmoothSegment(10, 20, 30, 2, 2, 16, 9, 4, 1);
    EXPECT_EQ(at(d, 9, 5), (Pixel{30, 20, 10, 255}));
    EXPECT_EQ(at(d, 19, 0), (Pixel{0, 0, 0, 0}));
}

TEST(CDIB, UprightAndLevelSegmentsAreTheBars)
{
    CDIB segment(12, 14, true), bar(12, 14, true);
    // A vertical segment drawn from y 10.5 down to 0.5 must match the bar drawn from 0.5 to 10.5,
    // byte for byte.
    segment.drawSmoothSegment(255, 255, 255, 5, 10.5f, 5, 0.5f, 3, 1);
    bar.drawSmoothLine(255, 255, 255, 5, 0.5f, 10.5f, 3, 1);
    EXPECT_TRUE(std::equal(segment.pixels, segment.pixels + segment.rowBytes * segment.height, bar.pixels));
    CDIB level(12, 14, true), band(12, 14, true);
    // A level segment with swapped endpoints must match the horizontal band over 1.5 to 9.5.
    level.drawSmoothSegment(255, 0, 0, 9.5f, 4, 1.5f, 4, 2, 0.5f);
    band.drawSmoothHorizontalLine(255, 0, 0, 1.5f, 9.5f, 4, 2, 0.5f);
    EXPECT_TRUE(std::equal(level.pixels, level.pixels + level.rowBytes * level.height, band.pixels));
}

TEST(CDIB, SegmentsFarOutsideOrUnusableStayInTheBitmap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CDIB d(8, 8, true);
    d.changed = 0;
    d.drawSmoothSegment(255, 0, 0, nan, 0, 3, 2, 1, 1);
    EXPECT_EQ(d.changed, 0);
    // Random lines, most of them crossing the bitmap's edges or far away:
    // each returns, and the sanitizers see every write inside the pixels.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 fits in 24 bits, so the int32_t is never negative. The result therefore lies
        // from -16 to 23.99, and the widths built from it lie from 0 to about 5.
        return float(int32_t(seed >> 8) % 4000) / 100.0f - 16;
    };
    for (int i = 0; i < 2000; i++) d.drawSmoothSegment(255, 0, 0, next(), next(), next(), next(), next() / 8 + 2, 1);
    // Endpoints far outside the bitmap must be cut down to it, and the line still marks the bitmap
    // changed.
    d.drawSmoothSegment(255, 0, 0, -1e30f, -1e30f, 1e30f, 1e29f, 3, 1);
    EXPECT_EQ(d.changed, 1);
}

}  // namespace
