/*
 * Tests scaleIntervals, which turns a ScaleMapping into pitch intervals above its start key, and
 * snapToIntervals, which rounds a bend range down to one of those steps and, past the last
 * interval, continues in periods of it. Snapping gives an empty result whenever there is nothing
 * usable to snap to.
 */
#include "client/editor/BendRangeSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace midiclient;

namespace {

// With zero retuning and no filtered keys, each interval is a key's distance in semitones from
// startKey.
ScaleMapping equalTempered(int startKey, int size)
{
    ScaleMapping mapping;
    mapping.startKey = startKey;
    mapping.size = size;
    mapping.retuning = [](int) { return 0.0; };
    mapping.filtered = [](int) { return false; };
    return mapping;
}

}  // namespace

TEST(BendRangeSnap, TwelveToneScaleFromKey60SnapsDownToWholeSteps)
{
    // From key 60 with 12 keys, the intervals are 1 to 12, and 12 is the period.
    const std::vector<double> intervals = scaleIntervals(equalTempered(60, 12));
    ASSERT_EQ(intervals.size(), 12u);
    EXPECT_EQ(intervals.front(), 1.0);
    EXPECT_EQ(intervals.back(), 12.0);
    struct Case {
        double range, snapped;
    };
    // 2.5 drops to 2; 13.2 is one period plus 1.2, so it drops to 12 + 1 = 13; 0.5 lies below the
    // first step and becomes 0; 96 is exactly eight periods.
    for (const Case c : {Case{2.5, 2.0}, Case{13.2, 13.0}, Case{12.0, 12.0}, Case{0.5, 0.0}, Case{96.0, 96.0}})
        EXPECT_NEAR(*snapToIntervals(intervals, c.range), c.snapped, 1e-9) << c.range;
}

TEST(BendRangeSnap, MappingPastKey127MeasuresTheMissingStepsAgainstThePeriod)
{
    // From key 120 with 12 keys: 121..127 directly, 5 more from keys 116..119.
    const std::vector<double> intervals = scaleIntervals(equalTempered(120, 12));
    EXPECT_EQ(intervals, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(BendRangeSnap, NothingToSnapToChangesNothingAndNeverHangs)
{
    // A size of 0 gives no intervals.
    ScaleMapping empty = equalTempered(60, 0);
    EXPECT_FALSE(snapToIntervals(scaleIntervals(empty), 5.0));

    ScaleMapping allFiltered = equalTempered(60, 12);
    allFiltered.filtered = [](int) { return true; };
    EXPECT_FALSE(snapToIntervals(scaleIntervals(allFiltered), 5.0));

    // Every key at the start key's pitch: all intervals 0, so the period is 0.
    ScaleMapping flat = equalTempered(60, 12);
    flat.retuning = [](int key) { return 60.0 - key; };
    EXPECT_FALSE(snapToIntervals(scaleIntervals(flat), 5.0));

    ScaleMapping broken = equalTempered(60, 12);
    // NaN intervals must not yield a snapped value.
    broken.retuning = [](int) { return std::numeric_limits<double>::quiet_NaN(); };
    EXPECT_FALSE(snapToIntervals(scaleIntervals(broken), 5.0));

    // A tiny period is answered at once, not walked step by step.
    EXPECT_NEAR(*snapToIntervals({1e-12}, 96.0), 96.0, 1e-9);
    // A NaN range has no step to land on.
    EXPECT_FALSE(snapToIntervals({1.0, 2.0}, std::numeric_limits<double>::quiet_NaN()));
}
