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
    EXPECT_EQ(nearestValue({0, 200, 400}, 290), 1);
    EXPECT_EQ(nearestValue({}, 1), -1);
}
