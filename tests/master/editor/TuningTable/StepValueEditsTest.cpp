// The ratios a value-cell edit asks for: the edited step and the other
// selected rows moving with it, each clamped.
#include "master/editor/TuningTable/StepValueEdits.h"

#include "tests/master/editor/TuningTable/SmallScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rareri;

namespace {

double cellValue(double ratio) { return ratioToSliderValue({ratio, 1.0}); }

StepSnapshot stepsOf(const std::vector<Ratio>& steps, Ratio period = {2.0, 1.0})
{
    SmallScale s(steps, period);
    return takeStepSnapshot(s.scale);
}

struct Expect {
    int step;
    double num, den;
};

void expectChanges(const std::vector<StepChange>& got, const std::vector<Expect>& want, const char* name)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].step, want[i].step) << name << " #" << i;
        EXPECT_NEAR(got[i].ratio.num / got[i].ratio.den, want[i].num / want[i].den, 1e-9) << name << " #" << i;
        if (want[i].den != 1.0) {
            EXPECT_EQ(got[i].ratio.num, want[i].num) << name << " #" << i;
            EXPECT_EQ(got[i].ratio.den, want[i].den) << name << " #" << i;
        }
    }
}

}  // namespace

TEST(StepValueEdits, RatioCellsMoveTheSelectedRowsByTheDifference)
{
    // Steps 9/8, 5/4, 4/3, 3/2; period 2/1 (step index 4).
    const StepSnapshot steps = stepsOf({{9, 8}, {5, 4}, {4, 3}, {3, 2}});
    struct Case {
        const char* name;
        int step;
        Ratio target;
        std::vector<int> selected;  // table steps
        std::vector<Expect> want;
    };
    const Case cases[] = {
        {"alone", 1, {3, 2}, {}, {{1, 3, 2}}},
        {"exact difference", 1, {3, 2}, {2, 3}, {{1, 3, 2}, {2, 19, 12}}},
        {"edited row selected too", 1, {3, 2}, {2}, {{1, 3, 2}}},
        {"tonic and out-of-range rows pass", 0, {8, 7}, {0, 1, 9}, {{0, 8, 7}}},
        // 2/1 dragged down by 1.5 with 9/8 selected: 9/8 - 3/2 is below zero,
        // the ratio stays at the lowest one allowed.
        {"never zero or below", 4, {1, 2}, {1, 5}, {{4, 1, 2}, {0, 1, 1048576}}},
    };
    for (const Case& c : cases) expectChanges(ratioStepEdit(steps, c.step, c.target, c.selected), c.want, c.name);
    // A term of exactly 2^64 is no 64-bit integer: that difference is taken
    // as a decimal (3 - 1 = 2), and the exact rows stay exact.
    const double twoTo64 = 18446744073709551616.0;
    expectChanges(ratioStepEdit(stepsOf({{9, 8}, {twoTo64, twoTo64}}), 1, {3, 1}, {1}), {{1, 3, 1}, {0, 25, 8}},
                  "a term of 2^64");
}

TEST(StepValueEdits, DraggedCellValuesAreClampedAndNaNIsUnison)
{
    const StepSnapshot steps = stepsOf({{9, 8}, {5, 4}});
    const auto dragged = ratioCellEdit(steps, 0, cellValue(1.25), {1, 2});
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_NEAR(dragged[0].ratio.value(), 1.25, 1e-9);
    // Plain difference (the dragged value is no fraction): 5/4 + 1/8.
    EXPECT_NEAR(dragged[1].ratio.value(), 1.375, 1e-9);
    EXPECT_EQ(dragged[1].ratio.den, 1.0);

    const auto nan = ratioCellEdit(steps, 0, std::numeric_limits<double>::quiet_NaN(), {});
    ASSERT_EQ(nan.size(), 1u);
    EXPECT_EQ(nan[0].ratio.num, 1.0);
    EXPECT_EQ(nan[0].ratio.den, 1.0);
    EXPECT_EQ(cellValueRatio(2.0).value(), kMaxRatio);
    EXPECT_EQ(cellValueRatio(-1.0).value(), kMinRatio);
    EXPECT_EQ(clampedStepRatio(0.0, 0.0).value(), 1.0);
}

TEST(StepValueEdits, IntervalCellsKeepTheSelectedIntervalsInProportion)
{
    // 9/8, 5/4, 3/2 in 2/1.
    const StepSnapshot steps = stepsOf({{9, 8}, {5, 4}, {3, 2}});
    // Step 0's interval is over the tonic: 9/8 -> 6/5 moves step 1 (interval
    // 10/9) by the same factor 16/15.
    const auto changes = intervalStepEdit(steps, 0, 1.2, {1, 2});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[0].ratio.value(), 1.2, 1e-9);
    EXPECT_NEAR(changes[1].ratio.value(), 1.2 * (10.0 / 9.0) * (16.0 / 15.0), 1e-9);
    // The edited row not selected: nothing.
    EXPECT_TRUE(intervalStepEdit(steps, 0, 1.2, {2}).empty());
    // The cell value path reaches the same place for an unchanged value.
    const auto same = intervalCellEdit(steps, 1, cellValue(1.25), {2});
    ASSERT_EQ(same.size(), 1u);
    EXPECT_NEAR(same[0].ratio.value(), 1.25, 1e-9);
}

TEST(StepValueEdits, MeasureCellsMoveRowsByUnitsWithinBounds)
{
    const LIMConvert cents;
    const StepSnapshot steps = stepsOf({{9, 8}, {1048576, 1}});
    // Step 0 up by 100 cents: the selected top step would pass 24000 cents.
    const double up = cellValue(9.0 / 8.0 * std::pow(2.0, 100.0 / 1200.0));
    const auto changes = measureCellEdit(steps, cents, 0, up, {1, 2});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(cents.ratioToUnits(changes[0].ratio.value()), cents.ratioToUnits(1.125) + 100, 1e-6);
    EXPECT_NEAR(cents.ratioToUnits(changes[1].ratio.value()), 24000, 1e-6);
}
