// Where a dragged step marker snaps: harmonics, the measure grid and the
// reference scale, each nearest on the logarithmic axis.
#include "master/editor/Control/MarkerSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

using namespace rareri;

namespace {

std::optional<Ratio> snapped(double r, const MarkerSnapContext& c) { return snapMarker(r, c); }

}  // namespace

TEST(MarkerSnap, HarmonicsOfStepsThatStayPut)
{
    // Harmonics of step 0 (5/4, 3/2, 7/4) and of step 2 (11/8), which moves
    // with the drag; step 1 is dragged.
    const std::vector<HarmonicRecord> shown{{1, 0, 5, 4}, {2, 0, 3, 2}, {3, 0, 7, 4}, {4, 2, 11, 8}, {5, 1, 9, 8}};
    MarkerSnapContext c;
    c.source = SnapSource::harmonics;
    c.editedStep = 1;
    c.harmonics = &shown;
    c.moves = [](int step) { return step == 2; };
    const struct {
        double r;
        std::optional<Ratio> to;
    } cases[] = {
        {1.40, Ratio{3, 2}},  // nearer 3/2 than 5/4 (11/8 moves along)
        {1.30, Ratio{5, 4}},  {1.52, Ratio{3, 2}}, {1.9, Ratio{7, 4}},  // above all: the highest below
        {1.1, Ratio{5, 4}},   // below all: the lowest above (9/8 is the dragged step's own)
    };
    for (const auto& k : cases) {
        const auto got = snapped(k.r, c);
        ASSERT_TRUE(got) << k.r;
        EXPECT_EQ(got->num, k.to->num) << k.r;
        EXPECT_EQ(got->den, k.to->den) << k.r;
    }
    const std::vector<HarmonicRecord> none;
    c.harmonics = &none;
    EXPECT_FALSE(snapped(1.4, c)) << "nothing to snap to: the step stays";
}

TEST(MarkerSnap, MeasureGridLinesAtTheTickStep)
{
    MarkerSnapContext c;
    c.source = SnapSource::measureGrid;
    const struct {
        int tick;
        double cents, to;
    } cases[] = {{1, 701.955, 702}, {10, 701.955, 700}, {100, 649, 600}, {100, 651, 700}, {1, -3.4, -3}};
    for (const auto& k : cases) {
        c.tickUnits = k.tick;
        const auto got = snapped(std::exp2(k.cents / 1200.0), c);
        ASSERT_TRUE(got);
        EXPECT_NEAR(1200.0 * std::log2(got->value()), k.to, 1e-9) << k.cents << " by " << k.tick;
    }
    c.measure = LIMConvert("commas", 1.0, 81.0, 80.0);
    c.tickUnits = 1;
    const auto comma = snapped(1.014, c);
    ASSERT_TRUE(comma);
    EXPECT_EQ(comma->num, 81.0) << "whole units of a whole-number comma stay exact";
    EXPECT_EQ(comma->den, 80.0);
}

TEST(MarkerSnap, ReferenceStepsKeepTheirTerms)
{
    MarkerSnapContext c;
    c.source = SnapSource::referenceScale;
    c.reference = std::vector<Ratio>{{1, 1}, {9, 8}, {5, 4}, {4, 3}, {3, 2}, {2, 1}};
    const struct {
        double r;
        double num, den;
    } cases[] = {{1.2, 5, 4}, {1.16, 9, 8}, {1.45, 3, 2}, {2.5, 2, 1}, {0.9, 1, 1}};
    for (const auto& k : cases) {
        const auto got = snapped(k.r, c);
        ASSERT_TRUE(got) << k.r;
        EXPECT_EQ(got->num, k.num) << k.r;
        EXPECT_EQ(got->den, k.den) << k.r;
    }
    c.reference.reset();
    EXPECT_FALSE(snapped(1.2, c));
}
