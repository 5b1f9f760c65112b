#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Libraries/GLDraw/CGLContext.h"

namespace {

bool inside(float x, float y, const CRect& clip)
{
    return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

// Distance of (x, y) from the line through the segment, in its own units.
double offLine(double x, double y, double x0, double y0, double x1, double y1)
{
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (length == 0) return std::hypot(x - x0, y - y0);
    return std::fabs((x1 - x0) * (y0 - y) - (x0 - x) * (y1 - y0)) / length;
}

TEST(ClipSegment, CrossingTheLeftEdgeIsCutThereWithTheInterpolatedY)
{
    const CRect clip(10, 0, 100, 100);
    struct Case {
        float x0, y0, x1, y1;
        bool visible;
        float cx0, cy0, cx1, cy1;
    };
    const Case cases[] = {
        {0, 0, 20, 20, true, 10, 10, 20, 20},
        {20, 40, 0, 20, true, 20, 40, 10, 30},
        {0, 0, 5, 50, false, 0, 0, 0, 0},
        {50, -10, 50, 110, true, 50, 0, 50, 100},
        {-10, 5, 5, -10, false, 0, 0, 0, 0},  // passes outside the top-left corner
    };
    for (const Case& c : cases) {
        float x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        EXPECT_EQ(clipSegment(x0, y0, x1, y1, clip), c.visible);
        if (!c.visible) continue;
        EXPECT_FLOAT_EQ(x0, c.cx0);
        EXPECT_FLOAT_EQ(y0, c.cy0);
        EXPECT_FLOAT_EQ(x1, c.cx1);
        EXPECT_FLOAT_EQ(y1, c.cy1);
    }
}

// The frame of a text field at a fractional zoom: its clip edges are doubles
// that no float holds, and a cut end rounded to a float lay outside them again.
TEST(ClipSegment, EdgesNoFloatHoldsCutEveryCrossingSideToAPointInside)
{
    const double edges[] = {456.89980139620036, 0.1, 1.0 / 3, 1e7 + 0.1, -123.456789012345, 16777217.0};
    for (double e : edges) {
        const float lo = float(e - 50), hi = float(e + 50);
        const CRect clips[] = {CRect(e, -1000, 1e8, 1000), CRect(-1e8, -1000, e, 1000), CRect(-1000, e, 1000, 1e8),
                               CRect(-1000, -1e8, 1000, e)};
        for (const CRect& clip : clips) {
            // Horizontal, vertical and slanted segments across the edge, both ways.
            const float segments[][4] = {{lo, lo, hi, hi}, {hi, hi, lo, lo}, {lo, float(e), hi, float(e)},
                                         {float(e), lo, float(e), hi}, {lo, hi, hi, lo}, {lo, 0, hi, 0},
                                         {0, lo, 0, hi}};
            for (const auto& s : segments) {
                float x0 = s[0], y0 = s[1], x1 = s[2], y1 = s[3];
                if (!clipSegment(x0, y0, x1, y1, clip)) continue;
                EXPECT_TRUE(inside(x0, y0, clip) && inside(x1, y1, clip))
                    << "edge " << e << ": (" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ")";
            }
        }
    }
    // The case that hung: a text field's bottom side against its clip's right edge.
    float x0 = 400, y0 = 20, x1 = 500, y1 = 20;
    ASSERT_TRUE(clipSegment(x0, y0, x1, y1, CRect(0, 0, 456.89980139620036, 40)));
    EXPECT_LE(double(x1), 456.89980139620036);
    EXPECT_GT(x1, 456.8997f);
}

// Random rectangles with any double edges and random segments: each call
// returns, what it keeps lies inside and on the segment, and a segment
// with a point well inside is never dropped.
TEST(ClipSegment, RandomRectanglesAndSegmentsAlwaysEndInside)
{
    std::mt19937_64 random(48);
    std::uniform_real_distribution<double> coordinate(-2000, 2000), size(0, 1500);
    std::uniform_real_distribution<float> end(-4000, 4000);
    std::uniform_real_distribution<double> t(0, 1);
    int kept = 0;
    for (int i = 0; i < 20000; ++i) {
        const double left = coordinate(random), top = coordinate(random);
        const CRect clip(left, top, left + size(random), top + size(random));
        const float sx0 = end(random), sy0 = end(random), sx1 = end(random), sy1 = end(random);
        float x0 = sx0, y0 = sy0, x1 = sx1, y1 = sy1;
        const bool visible = clipSegment(x0, y0, x1, y1, clip);
        if (visible) {
            ++kept;
            ASSERT_TRUE(inside(x0, y0, clip) && inside(x1, y1, clip)) << "case " << i;
            const double tolerance = 1e-3 * (1 + std::hypot(sx1 - sx0, sy1 - sy0));
            EXPECT_LT(offLine(x0, y0, sx0, sy0, sx1, sy1), tolerance) << "case " << i;
            EXPECT_LT(offLine(x1, y1, sx0, sy0, sx1, sy1), tolerance) << "case " << i;
            continue;
        }
        CRect core = clip;
        core.inset(0.01, 0.01);
        for (int k = 0; k < 8; ++k) {
            const double at = t(random);
            const double px = sx0 + at * (double(sx1) - sx0), py = sy0 + at * (double(sy1) - sy0);
            ASSERT_FALSE(px > core.left && px < core.right && py > core.top && py < core.bottom) << "case " << i;
        }
    }
    EXPECT_GT(kept, 1000);  // the check covered cut segments, not only dropped ones
}

TEST(ClipSegment, NonFiniteEndsOrAClipNoFloatFitsInKeepNothing)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const float cases[][4] = {{nan, 0, 10, 10}, {0, 0, inf, 10}, {0, -inf, 10, 10}};
    for (const auto& c : cases) {
        float x0 = c[0], y0 = c[1], x1 = c[2], y1 = c[3];
        EXPECT_FALSE(clipSegment(x0, y0, x1, y1, CRect(0, 0, 100, 100)));
    }
    float x0 = 0, y0 = 0, x1 = 10, y1 = 10;
    EXPECT_FALSE(clipSegment(x0, y0, x1, y1, CRect(5.1, 0, 5.1 + 1e-9, 100)));
}

}  // namespace
