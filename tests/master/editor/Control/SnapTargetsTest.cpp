// The snap menu's arithmetic and records, without an editor.
#include "master/editor/Control/SnapTargets.h"

#include "master/engine/MasterEDLEntries.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

// Builds a target of the given kind that holds the given ratio; each kind gets its own tag, so
// records built from targets of different kinds can be told apart.
SnapTarget targetOf(SnapTarget::Kind kind, Ratio ratio)
{
    SnapTarget t;
    t.kind = kind;
    t.tag = kind == SnapTarget::Kind::creatorParameter ? 100003 : kind == SnapTarget::Kind::macroSetting ? 655 : 571;
    t.ratio = ratio;
    return t;
}

}  // namespace

TEST(SnapTargets, ChoosingTheRatioATargetHoldsPostsNothing)
{
    using K = SnapTarget::Kind;
    struct Case {
        K kind;
        Ratio chosen;
        std::vector<int32_t> kinds;
    } cases[] = {
        {K::creatorParameter, {3, 2}, {}},
        {K::creatorParameter, {5, 4}, {kEDLAdjusterUpdateRequest, kEDLScaleCreator}},
        {K::period, {3, 2}, {}},
        {K::period, {2, 1}, {kEDLAdjusterUpdateRequest, kEDLPeriod}},
        {K::macroSetting, {3, 2}, {}},
        {K::macroSetting, {7, 4}, {kEDLMacroIntervalParam}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> kinds;
        // Every target here holds 3/2, so a chosen ratio of 3/2 must post no record at all. Any
        // other choice must post exactly the listed record kinds, in that order.
        for (const EDLEntryPtr& record : snapRecords(targetOf(c.kind, {3, 2}), c.chosen)) kinds.push_back(record->kind);
        EXPECT_EQ(kinds, c.kinds) << int(c.kind) << " " << c.chosen.num << "/" << c.chosen.den;
    }
}

TEST(SnapTargets, SnapToRatioLeavesWholeRatiosAlone)
{
    SnapLimits settings;
    // With default limits, the whole ratio 2/1 gives no snapped value. The near miss 1.2501 snaps
    // to exactly 1.25.
    EXPECT_FALSE(snappedRatio(targetOf(SnapTarget::Kind::period, {2, 1}), settings, nullptr));
    const std::optional<Ratio> snapped = snappedRatio(targetOf(SnapTarget::Kind::period, {1.2501, 1}), settings, nullptr);
    ASSERT_TRUE(snapped);
    EXPECT_EQ(snapped->value(), 1.25);
}
