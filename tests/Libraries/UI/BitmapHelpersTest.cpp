// Software bitmap helpers: polygon coverage, rounded shapes, the distance
// ring of text outlines, text bitmaps and the small touch-ups.

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/PolygonFill.h"
#include "Libraries/UI/Bitmaps/TextBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Owns a CDIB made with new and releases it with forget() when the test scope ends. Pixels are 4
// bytes, rows are rowBytes apart, and byte 3 is alpha. alphaSum counts a fully opaque pixel as 1,
// so it gives covered area in pixels.
struct Bitmap {
    Bitmap(int64_t w, int64_t h, bool alpha = true) : dib(new CDIB(w, h, alpha)) {}
    ~Bitmap() { dib->forget(); }
    unsigned char* at(int64_t x, int64_t y) const { return dib->pixels + y * dib->rowBytes + x * 4; }
    double alphaSum() const
    {
        double sum = 0;
        for (int64_t y = 0; y < dib->height; ++y)
            for (int64_t x = 0; x < dib->width; ++x) sum += at(x, y)[3] / 255.0;
        return sum;
    }
    CDIB* dib;
};

TEST(FillPolygon, FullyCoveredPixelsTakeTheExactColourAndFaintOnesStayUntouched)
{
    Bitmap b(8, 8);
    for (int64_t y = 0; y < 8; ++y)
        for (int64_t x = 0; x < 8; ++x) b.at(x, y)[0] = 7;  // a mark to see untouched pixels
    // A square from (1, 1) to (5, 5) plus a sliver covering 0.3 % of pixel (6, 1).
    const float square[] = {1, 1, 5, 1, 5, 5, 1, 5};
    // The colour arguments 10, 20, 30 land as bytes 30, 20, 10, so the first argument goes into
    // byte 2 and the third into byte 0 of each pixel.
    fillPolygonAntialiased(b.dib, square, 4, 10, 20, 30, 1);
    const float sliver[] = {6, 1, 6.003f, 1, 6.003f, 2, 6, 2};
    // The sliver covers 0.003 of pixel (6, 1), too little to change it, so the byte-0 mark of 7
    // and alpha 0 must stay.
    fillPolygonAntialiased(b.dib, sliver, 4, 200, 200, 200, 1);
    const unsigned char full[] = {30, 20, 10, 255};
    for (int64_t y = 1; y < 5; ++y)
        for (int64_t x = 1; x < 5; ++x)
            EXPECT_EQ(std::vector<unsigned char>(b.at(x, y), b.at(x, y) + 4),
                      std::vector<unsigned char>(full, full + 4));
    EXPECT_EQ(b.at(6, 1)[0], 7);
    EXPECT_EQ(b.at(6, 1)[3], 0);
    EXPECT_EQ(b.at(0, 0)[0], 7);
    // Drawing sets the bitmap's changed flag.
    EXPECT_TRUE(b.dib->changed);

    // Half a pixel: half the colour over the old bytes, alpha about half.
    Bitmap half(2, 2);
    const float halfSquare[] = {0, 0, 0.5f, 0, 0.5f, 1, 0, 1};
    fillPolygonAntialiased(half.dib, halfSquare, 4, 255, 255, 255, 1);
    // Half coverage of white gives 255 * 0.5 rounded down, which is 127, in the colour byte and in
    // alpha alike.
    EXPECT_EQ(half.at(0, 0)[0], 127);
    EXPECT_EQ(half.at(0, 0)[3], 127);
    EXPECT_EQ(half.at(1, 0)[3], 0);

    // The new colour's share and the old colour's share are each rounded
    // down: colour 1 half over 1 gives 0.
    Bitmap ones(2, 2);
    std::fill(ones.dib->pixels, ones.dib->pixels + ones.dib->rowBytes * 2, 1);
    // Worked case: the new share 1 * 0.5 and the old share 1 * 0.5 each round down to 0, so all
    // three colour bytes become 0.
    fillPolygonAntialiased(ones.dib, halfSquare, 4, 1, 1, 1, 1);
    EXPECT_EQ(std::vector<unsigned char>(ones.at(0, 0), ones.at(0, 0) + 3), std::vector<unsigned char>(3, 0));
}

TEST(FillPolygon, OutsideRowsAndTooFewPointsDrawNothing)
{
    Bitmap b(4, 4);
    const float outside[] = {-10, -10, 20, -10, 20, -5, -10, -5};
    // The first polygon lies wholly above row 0, and the second call passes only 2 points, so
    // neither touches the bitmap.
    fillPolygonAntialiased(b.dib, outside, 4, 255, 255, 255, 1);
    fillPolygonAntialiased(b.dib, outside, 2, 255, 255, 255, 1);
    const float huge[] = {-10, -10, 20, -10, 20, 20, -10, 20};
    fillPolygonAntialiased(b.dib, huge, 4, 1, 2, 3, 1);  // clipped to the bitmap
    EXPECT_EQ(b.at(3, 3)[3], 255);
    // The large square covers all 16 pixels fully, so a sum of exactly 16 also proves that the
    // first two calls added nothing.
    EXPECT_EQ(b.alphaSum(), 16);
}

TEST(FillRoundedRect, FlagsZeroFillThePlainRectangleAndBothFlagsADisc)
{
    Bitmap plain(12, 10);
    fillRoundedRectPolygon(plain.dib, 1, 2, 3, 0, 0, 8, 6, 3, 1, 1);
    // 48 is 8 × 6, the plain rectangle's whole area at full alpha, with nothing taken off for
    // corners.
    EXPECT_DOUBLE_EQ(plain.alphaSum(), 48);
    EXPECT_EQ(plain.at(1, 1)[3], 255);
    EXPECT_EQ(plain.at(8, 6)[3], 255);
    EXPECT_EQ(plain.at(9, 6)[3], 0);

    const float r = 20;
    Bitmap disc(41, 41);
    fillRoundedRectPolygon(disc.dib, 255, 255, 255, 3, 0, 2 * r, 2 * r, r, 0, 1);
    // A disc of radius 20 covers π r² ≈ 1256.6 pixels; the limit allows 2 %, about 25 pixels, for
    // the polygon approximation.
    EXPECT_NEAR(disc.alphaSum(), std::numbers::pi * r * r, 0.02 * std::numbers::pi * r * r);

    // A border leaves the middle empty: a ring.
    Bitmap ring(41, 41);
    fillRoundedRectPolygon(ring.dib, 255, 255, 255, 3, 0 + 3, 2 * r, 2 * r, r, 0, 1);
    // Centre transparent and top edge opaque: only a band along the border is filled.
    EXPECT_EQ(ring.at(20, 20)[3], 0);
    EXPECT_EQ(ring.at(20, 1)[3], 255);
}

TEST(RoundedBitmaps, OutlineRingAndCornerShape)
{
    // The deleter calls forget() in place of delete. A 20-wide outline bitmap is 21 pixels wide,
    // and its centre is left clear.
    std::unique_ptr<CDIB, void (*)(CDIB*)> outline(createRoundedOutlineBitmap(nullptr, 0x0000ff, 20, 20, 8),
                                                   [](CDIB* b) { b->forget(); });
    ASSERT_EQ(outline->width, 21);
    unsigned char* centre = outline->pixels + 10 * outline->rowBytes + 10 * 4;
    EXPECT_EQ(centre[3], 0);
    // Zero width gives no bitmap.
    EXPECT_EQ(createCornerRoundedBitmap(nullptr, 0xff0000ff, 0, 10, 3), nullptr);
    std::unique_ptr<CDIB, void (*)(CDIB*)> corner(createCornerRoundedBitmap(nullptr, 0x800000ff, 10, 10, 4),
                                                  [](CDIB* b) { b->forget(); });
    // A width of 10 gives 11 pixels, and the top-left pixel's alpha is 0 where the corner is cut
    // away.
    EXPECT_EQ(corner->width, 11);
    EXPECT_EQ(corner->pixels[3], 0);  // the rounded corner
    unsigned char* inside = corner->pixels + 5 * corner->rowBytes + 5 * 4;
    EXPECT_NEAR(inside[3], 128, 1);  // the top byte's opacity
    EXPECT_NEAR(inside[2], 128, 1);  // red, premultiplied
}

// The distance ring computed the slow way: every column value of the
// column pass, and the nearest over all columns.
std::vector<unsigned> referenceRing(const Bitmap& shape, int radius, bool rim)
{
    // Reference for maskByDistance, in 1/256-pixel units. Pixels with g below 255 are seeds, with
    // g = alpha in rim mode and 255 − alpha otherwise, and g adds a sub-pixel offset. A column
    // with no seed starts from noSeed plus the distance to its nearer top or bottom edge. In rim
    // mode the outer columns are at most one pixel from a seed.
    int64_t w = shape.dib->width, h = shape.dib->height;
    int64_t noSeed = rim ? 256 : (w + h) * 256;
    std::vector<int64_t> column(size_t(w * h));
    for (int64_t x = 0; x < w; ++x)
        for (int64_t y = 0; y < h; ++y) {
            int64_t best = std::min(noSeed + y * 256, noSeed + (h - 1 - y) * 256);
            for (int64_t sy = 0; sy < h; ++sy) {
                int64_t a = shape.at(x, sy)[3];
                int64_t g = rim ? a : 255 - a;
                if (g < 255) best = std::min(best, std::abs(y - sy) * 256 + g);
            }
            if (rim && (x == 0 || x == w - 1)) best = std::min<int64_t>(best, 256);
            column[size_t(y * w + x)] = best;
        }
    std::vector<unsigned> ring;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            int64_t e = INT64_MAX;
            for (int64_t q = 0; q < w; ++q) {
                int64_t c = column[size_t(y * w + q)];
                // Row pass: squared Euclidean distance from the horizontal offset (x − q) pixels,
                // scaled by 256, combined with column q's vertical distance, minimised over all
                // columns.
                e = std::min(e, (x - q) * 256 * (x - q) * 256 + c * c);
            }
            double d = std::sqrt(double(e) / 65536);
            // A pixel at zero distance gives 0, inside the radius 255, and over the next pixel a
            // linear fade. For example d = radius + 0.25 gives 255 − (63.75 + 0.5 cut to 64) =
            // 191; beyond that the value is 0.
            unsigned v = e == 0 ? 0 : d < radius ? 255 : d < radius + 1 ? 255 - unsigned((d - radius) * 255 + 0.5) : 0;
            ring.push_back(v);
        }
    return ring;
}

TEST(MaskByDistance, MatchesTheBruteForceDistanceInBothModes)
{
    for (bool rim : {false, true}) {
        Bitmap shape(13, 9);
        // A blob with soft edges and a lone dot.
        const unsigned char alphas[][3] = {{4, 3, 255}, {5, 3, 255}, {4, 4, 200}, {6, 4, 90}, {10, 7, 255}, {3, 3, 30}};
        for (auto [x, y, a] : alphas) shape.at(x, y)[3] = a;
        for (int radius : {0, 1, 2, 3}) {
            Bitmap target(13, 9, false);
            // The target has no alpha channel and starts at 255 in every byte, so the resulting
            // green byte is 255 × ring value >> 8; a ring value of 255 gives 254.
            std::memset(target.dib->pixels, 255, size_t(target.dib->rowBytes * 9));
            maskByDistance(shape.dib, target.dib, radius, rim);
            std::vector<unsigned> expected = referenceRing(shape, radius, rim);
            for (int64_t y = 0; y < 9; ++y)
                for (int64_t x = 0; x < 13; ++x)
                    ASSERT_EQ(target.at(x, y)[1], (255 * expected[size_t(y * 13 + x)]) >> 8)
                        << "rim " << rim << " radius " << radius << " at " << x << "," << y;
        }
    }
}

struct Font {
    Font()
    {
        // A system copy of Open Sans; if it is absent, ok stays false and the test using it fails
        // at its ASSERT.
        std::ifstream file("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(file), {});
        ok = !data.empty() && stbtt_InitFont(&info, data.data(), 0);
    }
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
};

TEST(RenderTextToBitmap, EmptyTextPlainTextAndOutlinedText)
{
    Font font;
    ASSERT_TRUE(font.ok);
    // Empty text gives no bitmap.
    EXPECT_EQ(renderTextToBitmap(&font.info, "", 0xffffff, 0, 0, 14, 0, 0), nullptr);

    int w = 0, h = 0;
    unsigned char* mask = renderTTString(&font.info, "Hi", &w, &h, 40, 0, 0, 0);
    ASSERT_NE(mask, nullptr);
    CDIB* plain = renderTextToBitmap(&font.info, "Hi", 0xffffff, 0, 0, 40, 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width, w);
    EXPECT_EQ(plain->height, h);
    // With no outline, the bitmap's alpha is the coverage mask byte for byte, at the mask's exact
    // size.
    for (int64_t i = 0; i < int64_t(w) * h; ++i) ASSERT_EQ(plain->pixels[i * 4 + 3], mask[i]);

    const int r = 3;
    CDIB* outlined = renderTextToBitmap(&font.info, "Hi", 0xffffff, r, 0x0000ff, 40, 0, 0);
    ASSERT_NE(outlined, nullptr);
    // An outline radius r adds r pixels on every side.
    EXPECT_EQ(outlined->width, w + 2 * r);
    EXPECT_EQ(outlined->height, h + 2 * r);
    int fullText = 0, ring = 0;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            // Text pixel (x, y) sits at (x + r, y + r) in the outlined bitmap.
            const unsigned char* p = outlined->pixels + (y + r) * outlined->rowBytes + (x + r) * 4;
            if (mask[y * w + x] >= 250) {
                EXPECT_GE(p[3], mask[y * w + x]);
                EXPECT_GE(p[0], 240);  // white text on top, not the red outline
                ++fullText;
            }
        }
    // Red outline pixels around the glyphs, none in the far corner.
    for (int64_t i = 0; i < outlined->width * outlined->height; ++i)
        if (outlined->pixels[i * 4 + 2] > 200 && outlined->pixels[i * 4] < 50) ++ring;
    EXPECT_GT(fullText, 0);
    EXPECT_GT(ring, 0);
    // The top-left pixel lies more than r away from any glyph, so it stays fully transparent.
    EXPECT_EQ(outlined->pixels[3], 0);
    std::free(mask);
    plain->forget();
    outlined->forget();
}

TEST(TextLabelKey, EqualOnlyWhenEveryPartIs)
{
    TextLabelKey a{nullptr, "abc", 14, 0xff, 0};
    TextLabelKey b = a;
    EXPECT_TRUE(textLabelKeyEquals(a, b));
    // Each lambda changes one field of a copy, and every such copy must compare unequal; the "ab"
    // case shows that a prefix of the text is not enough.
    for (auto change : {+[](TextLabelKey& k) { k.text = "abd"; }, +[](TextLabelKey& k) { k.text = "ab"; },
                        +[](TextLabelKey& k) { k.size = 14.5f; }, +[](TextLabelKey& k) { k.colour = 1; },
                        +[](TextLabelKey& k) { k.outlineRadius = 2; }}) {
        TextLabelKey c = a;
        change(c);
        EXPECT_FALSE(textLabelKeyEquals(a, c));
    }
}

TEST(BitmapTouchUps, LinesCornersAndScale)
{
    Bitmap b(5, 5);
    b.at(4, 4)[3] = 77;
    // The line runs past both corners and is clipped to the diagonal. Colour 0x00ff0102 puts its
    // low byte into byte 2 and its third byte into byte 0.
    drawBitmapLine(b.dib, -2, -2, 6, 6, 0x00ff0102);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b.at(i, i)[0], 0xff);  // blue from the third byte
        EXPECT_EQ(b.at(i, i)[2], 0x02);  // red from the low byte
    }
    EXPECT_EQ(b.at(4, 4)[3], 77);  // alpha kept
    // A pixel off the diagonal stays untouched.
    EXPECT_EQ(b.at(1, 0)[0], 0);

    Bitmap c(4, 4);
    std::memset(c.dib->pixels, 200, size_t(c.dib->rowBytes * 4));
    // Bits 1 and 8 select the top-left and bottom-right corners, as the pixels checked below show.
    // Every channel is scaled: the corner pixel by 5/256, so 200 becomes 3, and its neighbour by
    // 229/256, so 200 becomes 178.
    roundBitmapCorners(c.dib, 1 | 8);
    EXPECT_EQ(c.at(0, 0)[3], 200 * 5 >> 8);
    EXPECT_EQ(c.at(2, 0)[3], 200 * 229 >> 8);
    EXPECT_EQ(c.at(3, 3)[1], 200 * 5 >> 8);
    EXPECT_EQ(c.at(3, 0)[3], 200);  // top right not selected
    Bitmap tiny(2, 2);
    // A bitmap too small for the corner pattern, with all four corners selected, is only required
    // not to crash.
    roundBitmapCorners(tiny.dib, 15);
    // Without a context the backing scale is 1.
    EXPECT_EQ(getBackingScale(nullptr), 1.0f);
}

}  // namespace

