// The records behind the row menu and the table-wide actions, on small scales.
#include "master/editor/TuningTable/StepRecords.h"

#include "tests/master/editor/TuningTable/SmallScale.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

constexpr int kScaleIndex = 3;

std::vector<int> indexes(const TuningTableEDLEntry* entry)
{
    std::vector<int> out;
    if (entry)
        for (const IndexedRatio& r : entry->ratios) out.push_back(r.index);
    return out;
}

struct Written {
    int step;
    double num, den;
    bool operator==(const Written&) const = default;
};

std::vector<Written> ratios(const EDLGroupEntry* group)
{
    std::vector<Written> out;
    if (!group) return out;
    for (const EDLEntryPtr& child : group->children) {
        EXPECT_EQ(child->kind, kEDLRatio);
        const auto* r = static_cast<const RatioEDLEntry*>(child.get());
        EXPECT_EQ(r->ratioIndex, kScaleIndex);
        EXPECT_TRUE(r->update);
        out.push_back({r->step, r->num, r->den});
    }
    return out;
}

void PrintTo(const Written& w, std::ostream* os) { *os << w.step << ":" << w.num << "/" << w.den; }

}  // namespace

TEST(RowMenuRecords, StepOperationsOnSelectedRows)
{
    // 9/8, 5/4, 3/2 in 2/1 (N = 4); step 2 edited to 6/5.
    SmallScale s({{9, 8}, {5, 4}, {3, 2}});
    s.scale.definition.steps[1].ratio = {6, 5};
    const Scale& scale = s.scale;
    struct Case {
        const char* name;
        std::vector<int> selected;
        std::unique_ptr<EDLGroupEntry> (*make)(const Scale&, int, const std::vector<int>&);
        std::vector<Written> want;
    };
    const Case cases[] = {
        {"reset only edited", {1, 2, 4}, resetStepsGroup, {{1, 5, 4}}},
        {"reset nothing edited", {1, 3}, resetStepsGroup, {}},
        {"invert in period", {3}, invertStepsGroup, {{2, 4, 3}}},
        // Into itself the period would become 1/1: it is not inverted.
        {"invert tonic and period", {0, 4}, invertStepsGroup, {}},
        {"invert a step and the period", {3, 4}, invertStepsGroup, {{2, 4, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ratios(c.make(scale, kScaleIndex, c.selected).get()), c.want) << c.name;

    // The tonic and the period are never deleted.
    EXPECT_EQ(indexes(deleteStepsRecord(kScaleIndex, 4, {0, 2, 4}).get()), std::vector<int>{1});
    EXPECT_EQ(deleteStepsRecord(kScaleIndex, 4, {0, 4}), nullptr);
    const auto insert = insertStepRecord(kScaleIndex, 3, true);
    EXPECT_EQ(insert->action, TuningTableEDLEntry::kInsertSingleTable);
    EXPECT_TRUE(insert->midLog);
    EXPECT_EQ(indexes(insert.get()), std::vector<int>{2});
    EXPECT_EQ(insert->selection, std::vector<int>{3});
}

// At 2048 steps the period is step index 2047, past the stored slots: at its
// saved ratio it counts as unedited, and a reset posts nothing for it.
TEST(RowMenuRecords, TheLargestScalesPeriodAtItsSavedRatioIsNoEdit)
{
    SmallScale s(std::vector<Ratio>(2047, Ratio{3, 2}));
    ASSERT_EQ(s.scale.definition.octsize, 2048);
    EXPECT_TRUE(s.scale.isStepAtReference(2047));
    EXPECT_EQ(resetStepsGroup(s.scale, kScaleIndex, {2048}), nullptr);
    s.scale.definition.period = {3, 1};
    EXPECT_FALSE(s.scale.isStepAtReference(2047));
    EXPECT_EQ(ratios(resetStepsGroup(s.scale, kScaleIndex, {2048}).get()), (std::vector<Written>{{2047, 2, 1}}));
}

TEST(RowMenuRecords, SnapPostsOnlyChangedForms)
{
    // 1.2599... is a 12-TET third; 2.5198.../2 is the same value in another form.
    constexpr double third = 1.2599210498948732;
    struct Case {
        const char* name;
        Ratio stored;
        double maxErrorUnits;
        std::vector<Written> want;
        bool failed;
    };
    const Case cases[] = {
        {"whole terms are skipped", {5, 4}, 50, {}, false},
        {"snaps within 50 cents", {third, 1}, 50, {{0, 5, 4}}, false},
        // Nothing within 1e-9 cents: the snap fails with the step's value over 1.
        {"failed, already over 1", {third, 1}, 1e-9, {}, true},
        {"failed, another form", {2 * third, 2}, 1e-9, {{0, third, 1}}, true},
    };
    for (const Case& c : cases) {
        SmallScale s({c.stored});
        SnapLimits limits;
        limits.maxErrorUnits = c.maxErrorUnits;
        limits.timeLimitMs = 100;
        std::string failures;
        EXPECT_EQ(ratios(snapStepsGroup(kScaleIndex, stepsToSnap(s.scale, {1}), limits, &failures).get()), c.want)
            << c.name;
        EXPECT_EQ(!failures.empty(), c.failed) << c.name;
    }
}

TEST(TableActions, DeleteUnmappedDuplicatesInvertAndApproximate)
{
    // 12-TET mapped to steps 0-6 only: steps 7-11 (indexes 6..10) go.
    SmallScale tet(std::vector<Ratio>(11, Ratio{1, 1}));
    for (int k = 0; k < 11; ++k) tet.scale.definition.steps[size_t(k)].ratio = {std::pow(2.0, (k + 1) / 12.0), 1};
    tet.scale.definition.mapsize = 7;
    for (int k = 0; k < 128; ++k) tet.scale.definition.mapping[size_t(k)] = k % 7;
    EXPECT_EQ(indexes(deleteUnmappedRecord(tet.scale, kScaleIndex).get()), (std::vector<int>{6, 7, 8, 9, 10}));

    SmallScale dup({{9, 8}, {1, 1}, {3, 2}, {5, 4}, {1.5000001, 1}, {2, 1}, {3, 2}});
    EXPECT_EQ(indexes(deleteDuplicatesRecord(dup.scale, kScaleIndex).get()), (std::vector<int>{1, 5, 4, 6}));

    SmallScale inv({{9, 8}, {5, 4}, {3, 2}});
    EXPECT_EQ(ratios(invertScaleGroup(inv.scale, kScaleIndex).get()),
              (std::vector<Written>{{2, 16, 9}, {1, 8, 5}, {0, 4, 3}}));

    // 400, 410, 700 cents by 400, 700: the step at 410 goes.
    const std::vector<double> active{400, 410, 700};
    EXPECT_EQ(indexes(approximationRecord(kScaleIndex, 60, active, {700, 400}).get()), std::vector<int>{1});
    // A two-step target has one position: the step nearest it stays, the others go.
    EXPECT_EQ(indexes(approximationRecord(kScaleIndex, 60, active, {500}).get()), (std::vector<int>{0, 2}));
    // A one-step target (only its period) has no positions: nothing.
    EXPECT_EQ(approximationRecord(kScaleIndex, 60, active, {}), nullptr);
    // A target as large as the active scale: nothing.
    EXPECT_EQ(approximationRecord(kScaleIndex, 60, active, {1, 2, 3}), nullptr);
}

// The compound limit counts primes modulo the scale's period: 5/4 passes
// modulo 2/1 but not modulo 3/1; a period without whole terms bounds nothing.
TEST(RowMenuRecords, ApproximationsAndSnapCountModuloThePeriod)
{
    SnapLimits limits;
    limits.compoundLimit = 1;
    limits.maxErrorUnits = 25;
    limits.timeLimitMs = 100;
    struct Case {
        const char* name;
        Ratio period;
        bool fiveFourths;  // among the best approximations of step 1 (1.2502) and its snap
    };
    const Case cases[] = {
        {"octave", {2, 1}, true},
        {"tritave", {3, 1}, false},
        {"period without whole terms", {2.9, 1}, true},
    };
    for (const Case& c : cases) {
        SmallScale s({{1.2502, 1}}, c.period);
        bool offered = false;
        for (const RatioApproximation& a : stepApproximations(stepToSnap(s.scale, 1), limits))
            offered = offered || (a.num == 5 && a.den == 4);
        EXPECT_EQ(offered, c.fiveFourths) << c.name;
        std::string failures;
        const std::vector<Written> snapped =
            ratios(snapStepsGroup(kScaleIndex, stepsToSnap(s.scale, {1}), limits, &failures).get());
        EXPECT_EQ(snapped == (std::vector<Written>{{0, 5, 4}}), c.fiveFourths) << c.name;
    }
}
