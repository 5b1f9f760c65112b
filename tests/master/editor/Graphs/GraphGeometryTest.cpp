// The graphs' arithmetic as pure functions: scale values, axes, zoom and
// scroll limits, marker and harmonic positions, ticks and the ring.
#include "master/editor/Graphs/GraphGeometry.h"

#include "master/model/LIMConvert.h"
#include "master/model/ScaleDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace rareri;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ScaleDefinition justMajor()
{
    ScaleDefinition d;
    d.importText("just.scl", "! just.scl\nJust major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n");
    return d;
}

std::vector<int> markerSteps(const std::vector<StepMarker>& m)
{
    std::vector<int> steps;
    for (const StepMarker& s : m) steps.push_back(s.step);
    return steps;
}

}  // namespace

// A default ScaleDefinition is twelve-tone equal: index i of steps holds step i+1 at 100 * (i + 1)
// cents, and the period 1200 is kept in its own field.
TEST(GraphGeometry, ScalesBecomeValuesInTheMeasure)
{
    const LIMConvert cents;
    const ScaleValues edo = scaleValues(ScaleDefinition(), cents);
    ASSERT_EQ(edo.count(), 12);
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(edo.steps[size_t(i)], 100.0 * (i + 1), 1e-9);
    EXPECT_NEAR(edo.period, 1200, 1e-9);
    EXPECT_TRUE(edo.adjustments.empty());

    // Just major in cents: 9/8 is 203.910, 5/4 is 386.314 and 15/8, the sixth ratio, is 1088.269.
    const ScaleValues just = scaleValues(justMajor(), cents);
    ASSERT_EQ(just.count(), 7);
    EXPECT_NEAR(just.steps[0], 203.910, 1e-3);
    EXPECT_NEAR(just.steps[1], 386.314, 1e-3);
    EXPECT_NEAR(just.steps[5], 1088.269, 1e-3);

    // Each step moved by a macro widens the axis.
    const ScaleValues moved = scaleValues(ScaleDefinition(), cents, [](int n) { return n == 12 ? 1.5 : 1.0; });
    // Only step 12, the period, is moved, by a ratio of 1.5, so it lands at 1200 + 1200 *
    // log2(1.5) = 1901.955 and the axis's max follows it past the period.
    EXPECT_NEAR(scaleAxis(moved).max, 1200 + 701.955, 1e-3);
}

TEST(GraphGeometry, TheAxisAlwaysHoldsTheTonicAndThePeriod)
{
    // Steps 300 and 500 lie inside 0..1200, so the axis still widens to the tonic 0 and the period
    // 1200.
    ScaleValues v;
    v.steps = {300, 500};
    v.period = 1200;
    EXPECT_EQ(scaleAxis(v).min, 0);
    EXPECT_EQ(scaleAxis(v).max, 1200);
    // Steps outside that range stretch the axis themselves: -150 and 1300 become its ends.
    v.steps = {-150, 1300};
    EXPECT_EQ(scaleAxis(v).min, -150);
    EXPECT_EQ(scaleAxis(v).max, 1300);
    ScaleValues reference;
    reference.steps = {1500};
    reference.period = 1900;
    // combinedAxis keeps the larger max: the reference period 1900 beats this axis's 1300, and the
    // reference step 1500 lies below it.
    EXPECT_EQ(combinedAxis(scaleAxis(v), reference).max, 1900);
}

TEST(GraphGeometry, ZoomAndScrollStayInTheirLimits)
{
    // The largest zoom is never below 1: a span as small as 5 still allows zoom 1.
    EXPECT_EQ(maxZoom(1200), 120);
    EXPECT_EQ(maxZoom(5), 1);
    struct Case {
        double stored, zoom;
    } zooms[] = {{kNaN, 1}, {0, 1}, {-4, 1}, {1e300, 120}, {std::numeric_limits<double>::infinity(), 120}, {7.5, 7.5}};
    for (const Case& c : zooms) EXPECT_EQ(clampGraphZoom(c.stored, 120), c.zoom) << c.stored;
    struct Scroll {
        double stored, scroll;
    } scrolls[] = {{kNaN, 0}, {-1, 0}, {0.25, 0.25}, {3, 1}};
    for (const Scroll& c : scrolls) EXPECT_EQ(clampGraphScroll(c.stored), c.scroll) << c.stored;
}

TEST(GraphGeometry, ValuesMapToPointsAtEveryZoomAndScroll)
{
    struct Case {
        // Each view maps 0..1200 onto 1000 points. At zoom 2 the window is half the axis and
        // scroll picks where it starts: scroll 1 shows 600..1200, so 600 maps to 0. At zoom 1
        // scroll has no effect.
        double zoom, scroll, value, x;
    } cases[] = {
        {1, 0, 600, 500},   {1, 0, 1200, 1000}, {2, 0, 600, 1000},
        {2, 1, 600, 0},     {2, 1, 1200, 1000}, {2, 0.5, 600, 500},
        {4, 0.5, 600, 500}, {1, 0.7, 0, 0},
    };
    for (const Case& c : cases) {
        const LineView view{0, 1200, 1000, c.zoom, c.scroll};
        EXPECT_NEAR(view.x(c.value), c.x, 1e-9) << c.zoom << " " << c.scroll << " " << c.value;
        // valueAt undoes x, so each value survives the round trip.
        EXPECT_NEAR(view.valueAt(view.x(c.value)), c.value, 1e-9);
    }
    // At zoom 2 the window is 1200 / 2 = 600 wide and starts at (1200 - 600) * 0.5 = 300.
    const LineView window{0, 1200, 1000, 2, 0.5};
    EXPECT_EQ(window.windowLeft(), 300);
    EXPECT_EQ(window.windowSpan(), 600);
    // An empty axis, min equal to max, puts any value at x 0.
    const LineView flat{0, 0, 1000, 1, 0};
    EXPECT_EQ(flat.x(5), 0);
}

TEST(GraphGeometry, StepMarkersOfTwelveToneAndJustScales)
{
    const LIMConvert cents;
    const ScaleValues edo = scaleValues(ScaleDefinition(), cents);
    // 960 points over 1200 cents is 0.8 point per cent, so step 3 lands at 240. The 13 markers are
    // the tonic, eleven steps and the period.
    const std::vector<StepMarker> line = stepMarkers(edo, {0, 1200, 960, 1, 0}, true);
    ASSERT_EQ(line.size(), 13u);
    EXPECT_EQ(line.front().x, 0);
    EXPECT_FLOAT_EQ(line[3].x, 240);
    EXPECT_FLOAT_EQ(line.back().x, 960);
    EXPECT_EQ(line.back().step, 12);

    const ScaleValues just = scaleValues(justMajor(), cents);
    // At zoom 2 each cent is 1.6 points: 5/4 sits at 386.314 * 1.6. With the last argument false,
    // the period's marker at 1920 lies past the 960-point view.
    const std::vector<StepMarker> zoomed = stepMarkers(just, {0, 1200, 960, 2, 0}, false);
    EXPECT_NEAR(zoomed[2].x, 386.314 * 1.6, 1e-2);
    EXPECT_NEAR(zoomed.back().x, 1920, 1e-3);  // beyond the view: it scrolls
    // With it true, the same marker is held at the view's right edge, 960.
    const std::vector<StepMarker> clamped = stepMarkers(just, {0, 1200, 960, 2, 0}, true);
    EXPECT_EQ(clamped.back().x, 960);
}

TEST(GraphGeometry, OverlappingLabelsGiveWayToDots)
{
    // The markers at 100, 104 and 108 are 4 points apart and have 10-point labels, so all three
    // lose their labels. The lone ones at 0 and 300 keep theirs.
    std::vector<StepMarker> m{{0, 0}, {100, 1}, {104, 2}, {108, 3}, {300, 4}};
    layoutLabels(m, [](int) { return 10.0f; }, 400, 0, 6);
    std::vector<bool> shown;
    for (const StepMarker& s : m) shown.push_back(s.label);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, true}));
    // layoutLabels also orders the markers by place, so they come back as steps 0, 1, 2.
    std::vector<StepMarker> unsorted{{300, 2}, {0, 0}, {150, 1}};
    layoutLabels(unsorted, [](int) { return 10.0f; }, 400, 0, 6);
    EXPECT_EQ(markerSteps(unsorted), (std::vector<int>{0, 1, 2}));
}

TEST(GraphGeometry, HarmonicsAreBrightestLowAndSitAtTheirValues)
{
    // Flag n stands for harmonic n + 1, so the first eight harmonics are on.
    std::vector<bool> numbers(99, false);
    for (int n = 0; n < 8; ++n) numbers[size_t(n)] = true;
    // A single step at ratio 1 with period 2: each harmonic is folded into the period, so 3
    // becomes 3/2 and 5 becomes 5/4.
    const std::vector<Harmonic> list = harmonicList({0}, {1.0}, numbers, 0, true, 2.0);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[2].num / list[2].den, 1.5);  // 3 reduced into the octave
    EXPECT_EQ(list[4].num / list[4].den, 1.25);
    std::vector<double> values;
    const LIMConvert cents;
    for (const Harmonic& h : list) values.push_back(cents.ratioToUnits(h.num / h.den));
    // 1200 cents over 1200 points makes x equal to cents, which puts harmonic 3 at 701.955.
    const std::vector<HarmonicMarker> markers = harmonicMarkers(list, values, {0, 1200, 1200, 1, 0});
    // Brightness falls from 1 for the first harmonic to 0.2 for the eighth.
    EXPECT_EQ(markers.front().brightness, 1);
    EXPECT_NEAR(markers.back().brightness, 0.2, 1e-12);
    EXPECT_NEAR(markers[2].x, 701.955, 1e-3);
    // Sub-harmonics and both kinds.
    EXPECT_EQ(harmonicList({0}, {1.0}, numbers, 1, false, 2.0)[2].den, 3);
    // Two steps, eight numbers and both kinds give 2 * 8 * 2 = 32 entries.
    EXPECT_EQ(harmonicList({0, 4}, {1.0, 1.25}, numbers, 2, true, 2.0).size(), 32u);
}

// A ratio with no place in the period (zero, negative, not finite) or a
// period barely over 1 ends the reduction: the list is made, the odd ratio
// left as it is.
TEST(GraphGeometry, HarmonicsOfRatiosWithNoPlaceInThePeriodAreLeftAsTheyAre)
{
    // Three harmonic numbers are on, so every odd ratio below must still give three entries.
    const std::vector<bool> numbers(3, true);
    const double odd[] = {0.0, -1.5, std::nan(""), INFINITY};
    for (double ratio : odd) {
        const std::vector<Harmonic> list = harmonicList({0}, {ratio}, numbers, 0, true, 2.0);
        ASSERT_EQ(list.size(), 3u);
        if (std::isfinite(ratio)) {
            // Left unfolded, a finite ratio is only multiplied: harmonic 2 of 0 stays 0, and of
            // -1.5 gives -3.
            EXPECT_EQ(list[1].num / list[1].den, ratio * 2);
        }
    }
    // Bringing 1e300 under a period of 1 + 1e-12 would take about 6.9e14 divisions. The list is
    // still made, and the ratio stays above 1.
    const std::vector<Harmonic> tiny = harmonicList({0}, {1e300}, numbers, 0, true, 1.0 + 1e-12);
    ASSERT_EQ(tiny.size(), 3u);
    EXPECT_GT(tiny[0].num / tiny[0].den, 1.0);
}

TEST(GraphGeometry, MeasureTicksGrowByTensUntilFivePointsApart)
{
    // Points per unit: the step grows by tens until step * width reaches 5. At 0.8, 10 gives 8
    // points. At 0.04, 100 gives only 4, so the step becomes 1000, which gives 40.
    struct Case {
        double unitWidth;
        int step;
    } cases[] = {{10, 1}, {5, 1}, {0.8, 10}, {0.5, 10}, {0.04, 1000}};
    for (const Case& c : cases) {
        const Ticks t = measureTicks(c.unitWidth);
        EXPECT_EQ(t.step, c.step) << c.unitWidth;
        EXPECT_GE(t.spacing, 5);
    }
    // A zero width yields spacing 0, since no step can reach five points.
    EXPECT_EQ(measureTicks(0).spacing, 0);
}

TEST(GraphGeometry, TheRingWrapsValuesIntoOnePeriod)
{
    // c is the ring's circumference. Arcs run clockwise from 12 o'clock, so a quarter of c is 3
    // o'clock.
    const double c = 2 * std::numbers::pi * kRingRadius;
    const Axis axis{-100, 1300};
    // 600 of a 1200 period is half a turn.
    EXPECT_NEAR(circleArc(600, 1200, true, axis), c / 2, 1e-9);
    EXPECT_NEAR(circleArc(1500, 1200, true, axis), c / 4, 1e-9);  // above the period: wrapped
    // -300 wraps to 900, which is three quarters of the ring.
    EXPECT_NEAR(circleArc(-300, 1200, true, axis), c * 3 / 4, 1e-9);
    // A zero period gives arc 0.
    EXPECT_EQ(circleArc(600, 0, true, axis), 0);
    // With false, the value is taken along the axis -100..1300, where (600 + 100) / 1400 is again
    // half.
    EXPECT_NEAR(circleArc(600, 1200, false, axis), c / 2, 1e-9);
    double x, y;
    // With the centre at 200, 200 and radius 150, a quarter arc lands at 350, 200.
    ringPoint(200, 200, 150, c / 4, x, y);  // 3 o'clock
    EXPECT_NEAR(x, 350, 1e-9);
    EXPECT_NEAR(y, 200, 1e-9);
}

TEST(GraphGeometry, AHarmonicStepMarkIsCutAtTheViewsEdges)
{
    // This is the half-width of a mark 7.5 high with 60-degree sides: 7.5 / sqrt(3) = 2.5 *
    // sqrt(3), about 4.33.
    const double half = 2.5 * std::sqrt(3.0);
    const struct {
        const char* name;
        double x;
        // Inside the view the mark has 3 corners. Where an edge cuts it, it has 4, all held within
        // 0..100 and 66..73.5.
        size_t corners;
    } cases[] = {
        {"inside", 50, 3},
        {"on the left edge", 0, 4},
        {"across the left edge", 2, 4},
        {"across the right edge", 98, 4},
        {"on the right edge", 100, 4},
    };
    for (const auto& c : cases) {
        const std::vector<ShapePoint> shape = harmonicStepMark(c.x, 66, 100);
        ASSERT_EQ(shape.size(), c.corners) << c.name;
        for (const ShapePoint& p : shape) {
            EXPECT_GE(p.x, 0) << c.name;
            EXPECT_LE(p.x, 100) << c.name;
            EXPECT_GE(p.y, 66) << c.name;
            EXPECT_LE(p.y, 66 + 7.5) << c.name;
        }
    }
    // Cut at the left edge: the top from the edge to the right corner, the
    // apex, and the edge where the slanted side crosses it.
    const std::vector<ShapePoint> cut = harmonicStepMark(2, 66, 100);
    EXPECT_DOUBLE_EQ(cut[0].x, 0);
    EXPECT_DOUBLE_EQ(cut[0].y, 66);
    EXPECT_DOUBLE_EQ(cut[3].x, 0);
    // With its middle at 2, the left corner lies at 2 - half. The slanted side reaches x 0 after
    // (half - 2) / half of its run, and so at that share of the 7.5 height.
    EXPECT_NEAR(cut[3].y, 66 + 7.5 * (half - 2) / half, 1e-9);
}

TEST(GraphGeometry, AnInsertedStepGoesBeforeTheFirstMarkerAtOrBeyondTheClick)
{
    // Steps out of order: step 2 (200) lies left of step 1 (300).
    std::vector<StepMarker> drawn{{0, 0}, {200, 2}, {300, 1}, {1200, 3}};
    const auto place = [](const StepMarker& m) { return m.x; };
    const struct {
        double at;
        int index;
    } cases[] = {{150, 1}, {250, 0}, {200, 1}, {-10, 0}, {1300, 3}};
    // The result follows the step of the first marker at or beyond the click, not its place in the
    // list. 150 meets step 2 at 200 and gives 1, 250 meets step 1 at 300 and gives 0, and 1300,
    // past every marker, gives 3.
    for (const auto& c : cases) EXPECT_EQ(insertionIndex(drawn, c.at, 3, place), c.index) << c.at;
}
