// The circle graph's label texts: ratios with small whole terms as
// fractions, the rest as decimals; differences in units or as ratios.
#include "master/editor/Graphs/CircleLabels.h"

#include <gtest/gtest.h>

using namespace rareri;

TEST(CircleLabels, FractionsWithSmallWholeTermsElseDecimals)
{
    struct Case {
        Ratio ratio;
        int limit;
        const char* decimals;
        const char* text;
    } cases[] = {
        {{3, 2}, 1000, "%.3f", "3/2"},
        {{1024, 729}, 1000, "%.3f", "1.405"},  // a term not below 1000
        {{128, 81}, 100, "%.2f", "1.58"},      // a reference ratio: terms below 100
        {{81, 64}, 100, "%.2f", "81/64"},
        {{1.5, 1}, 1000, "%.3f", "1.500"},     // not whole
    };
    for (const Case& c : cases) EXPECT_EQ(fractionLabel(c.ratio, c.limit, c.decimals), c.text) << c.text;
}

TEST(CircleLabels, DifferencesInUnitsOrAsReducedRatios)
{
    EXPECT_EQ(differenceLabel(386.31, {5, 4}, 400.0, {81, 64}, true), "-13.69");
    EXPECT_EQ(differenceLabel(386.31, {5, 4}, 400.0, {81, 64}, false), "80/81");
    EXPECT_EQ(differenceLabel(701.96, {3, 2}, 701.96, {3, 2}, false), "1/1");
    EXPECT_EQ(differenceLabel(0, {1, 1}, 0, {1, 1}, true), "0.00");
    // A difference that rounds to zero shows no minus sign.
    EXPECT_EQ(differenceLabel(700.001, {1, 1}, 700.003, {1, 1}, true), "0.00");
    EXPECT_EQ(nearestValue({0, 200, 400}, 290), 1);
    EXPECT_EQ(nearestValue({}, 1), -1);
}

namespace {

// Boxes 10 wide on one line at the given left edges.
std::vector<LabelBox> boxesAt(std::initializer_list<float> lefts)
{
    std::vector<LabelBox> boxes;
    for (float left : lefts) boxes.push_back({left, 0, left + 10, 10});
    return boxes;
}

}  // namespace

TEST(CircleLabels, CrowdedRingLabelsGiveWayAndTheFirstNeverShows)
{
    struct Case {
        std::vector<LabelBox> boxes;
        int dragged;
        std::vector<bool> shown;
    } cases[] = {
        // Apart: all but the first (the tonic, beside the period).
        {boxesAt({0, 20, 40, 60}), -1, {false, true, true, true}},
        // 1 and 2 overlap: both give way.
        {boxesAt({0, 20, 25, 60}), -1, {false, false, false, true}},
        // The one before the last overlaps it: it and the next give way.
        {boxesAt({0, 20, 40, 45, 52}), -1, {false, true, false, false, true}},
        // While 1 is dragged the last shows unless it overlaps 1.
        {boxesAt({0, 20, 40, 25}), 1, {false, true, true, false}},
        {boxesAt({0, 20, 40, 60}), 1, {false, true, true, true}},
        // The tonic under the period hides no label.
        {boxesAt({0, 20, 40, 0}), -1, {false, true, true, true}},
        {boxesAt({0}), -1, {false}},
    };
    for (const Case& c : cases) EXPECT_EQ(ringLabelsShown(c.boxes, c.dragged), c.shown);
}

TEST(CircleLabels, ReferenceLabelsCompareWithTheNextAroundTheRing)
{
    EXPECT_EQ(referenceLabelsShown(boxesAt({0, 20, 40})), (std::vector<bool>{true, true, true}));
    // 1 overlaps 2: 1 hides, and 2 after it.
    EXPECT_EQ(referenceLabelsShown(boxesAt({0, 20, 25, 60})), (std::vector<bool>{true, false, false, true}));
    // The last overlaps the first (around 12 o'clock).
    EXPECT_EQ(referenceLabelsShown(boxesAt({5, 30, 0})), (std::vector<bool>{true, true, false}));
}
