// Where a dragged step marker snaps: harmonics, the measure grid and the
// reference scale, each nearest on the logarithmic axis.
#include "master/editor/Control/MarkerSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

using namespace rareri;

namespace {

// Small wrapper, so each case reads as a ratio in and an optional ratio out.
std::optional<Ratio> snapped(double r, const MarkerSnapContext& c) { return snapMarker(r, c); }

}  // namespace

TEST(MarkerSnap, HarmonicsWalkedInDisplayOrder)
{
    // Step 1 is dragged (its own harmonics 9/8 and 4/3), step 2 moves with
    // the drag (11/8), step 0 stays put.
    const std::vector<HarmonicRecord> shown{{1, 1, 9, 8},  {2, 0, 5, 4}, {3, 1, 4, 3},
                                            {4, 2, 11, 8}, {5, 0, 3, 2}, {6, 0, 7, 4}};
    MarkerSnapContext c;
    c.source = SnapSource::harmonics;
    c.editedStep = 1;
    c.harmonics = &shown;
    // Step 2 counts as moving with the drag, so its 11/8 bounds where the snap switches but is
    // never itself the result.
    c.moves = [](int step) { return step == 2; };
    const struct {
        double r;
        std::optional<Ratio> to;
        const char* why;
    } cases[] = {
        {1.10, std::nullopt, "nothing below: the step stays"},
        {1.13, Ratio{9, 8}, "the dragged step's own harmonic is a lower candidate"},
        {1.42, Ratio{4, 3}, "the midpoint is measured from 11/8, not from 4/3"},
        {1.45, Ratio{3, 2}, "past the midpoint of 11/8 and 3/2"},
        {1.90, Ratio{7, 4}, "above all: the highest below"},
    };
    for (const auto& k : cases) {
        const auto got = snapped(k.r, c);
        ASSERT_EQ(got.has_value(), k.to.has_value()) << k.r << ": " << k.why;
        if (!got) continue;
        EXPECT_EQ(got->num, k.to->num) << k.r << ": " << k.why;
        EXPECT_EQ(got->den, k.to->den) << k.r << ": " << k.why;
    }
    const std::vector<HarmonicRecord> none;
    c.harmonics = &none;
    // An empty harmonics list yields no snap rather than a default ratio.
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
        // exp2(cents / 1200) turns cents into a frequency ratio, and 1200 · log2 turns the result
        // back.
        const auto got = snapped(std::exp2(k.cents / 1200.0), c);
        ASSERT_TRUE(got);
        EXPECT_NEAR(1200.0 * std::log2(got->value()), k.to, 1e-9) << k.cents << " by " << k.tick;
    }
    // In units of the 81/80 comma, 1.014 lies nearest one whole unit, and the result is the exact
    // terms 81/80, not a rounded float.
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
    // Below the lowest step there is nothing to snap to: no change.
    const struct {
        double r;
        std::optional<Ratio> ratio;
    } cases[] = {{1.2, Ratio{5, 4}}, {1.16, Ratio{9, 8}}, {1.45, Ratio{3, 2}}, {2.5, Ratio{2, 1}}, {0.9, std::nullopt}};
    for (const auto& k : cases) {
        const auto got = snapped(k.r, c);
        ASSERT_EQ(got.has_value(), k.ratio.has_value()) << k.r;
        if (!got) continue;
        EXPECT_EQ(got->num, k.ratio->num) << k.r;
        EXPECT_EQ(got->den, k.ratio->den) << k.r;
    }
    // Without a reference scale there is nothing to snap to.
    c.reference.reset();
    EXPECT_FALSE(snapped(1.2, c));
}
