// The incremental harmonics display: which steps show their harmonics and
// which records the graphs get, per request.
#include "master/editor/Control/HarmonicsRequests.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace rareri;

namespace {

// Each test starts with harmonic numbers 0 and 1 shown, so one shown step yields a harmonic and a
// subharmonic for each number: four records.
struct HarmonicsTest : ::testing::Test {
    HarmonicsTest()
    {
        options.shown.set(0);
        options.shown.set(1);
        options.harmonicType = 2;
    }
    HarmonicsSource source()
    {
        HarmonicsSource s;
        s.stepCount = stepCount;
        s.hasTuningTable = true;
        // The lambdas capture the fixture and read the step sets when they are called, and
        // source() builds a new source on each process(). Changes to the sets or to stepCount
        // between calls therefore reach the next process().
        s.pinned = [this](int step) { return pinnedSteps.count(step) > 0; };
        s.sounding = [this](int step) { return soundingSteps.count(step) > 0; };
        s.selected = [this](int step) { return selectedSteps.count(step) > 0; };
        // Step s has the ratio s + 1 (over 1); harmonics and subharmonics unreduced.
        s.ratio = [](int step, int n, bool sub) {
            // Worked example for step 0: harmonic n=1 gives 2/1 = 2, subharmonic n=1 gives 1/2 =
            // 0.5, and n=0 gives 1 both ways.
            return sub ? Ratio{double(step + 1), double(n + 1)} : Ratio{double((step + 1) * (n + 1)), 1.0};
        };
        return s;
    }
    bool process() { return harmonics.process(source(), options); }
    std::vector<int> steps() const { return harmonics.shownSteps(); }

    HarmonicsRequests harmonics;
    HarmonicsOptions options;
    int stepCount = 12;
    std::set<int> pinnedSteps, soundingSteps, selectedSteps;
};

}  // namespace

TEST_F(HarmonicsTest, ShowingOneStepGivesHarmonicsAndSubharmonicsSorted)
{
    harmonics.request(-1, 0, kShowStep);
    ASSERT_TRUE(process());
    ASSERT_EQ(harmonics.records().size(), 4u);
    struct Expected {
        int n;
        bool sub;
        double value;
    } expected[] = {{1, true, 0.5}, {0, true, 1}, {0, false, 1}, {1, false, 2}};
    for (size_t i = 0; i < 4; ++i) {
        const HarmonicRecord& h = harmonics.records()[i];
        EXPECT_EQ(h.n, expected[i].n) << i;
        EXPECT_EQ(h.subharmonic, expected[i].sub) << i;
        EXPECT_DOUBLE_EQ(h.num / h.den, expected[i].value) << i;
    }
    // Once the pending requests are consumed, a second process() reports no change.
    EXPECT_FALSE(process()) << "no request, nothing to do";
}

TEST_F(HarmonicsTest, RequestsPerKind)
{
    struct Case {
        const char* what;
        std::vector<UpdateHarmonicsRequest> requests;
        std::vector<int> steps;
    } cases[] = {
        {"show then hide in one frame cancels", {{-1, 3, kShowStep}, {-1, 3, kHideStep}}, {}},
        {"a step outside the scale changes nothing", {{-1, 12, kShowStep}, {-1, -1, kShowStep}}, {}},
        {"rebuild collects pinned, sounding, selected", {{99, -1, kRebuild}}, {2, 5, 7}},
        {"rebuild ignoring the selection", {{99, -1, kRebuildIgnoringSelection}}, {2, 5}},
        {"re-evaluation shows sounding and selected, keeps pinned", {{-1, -1, kReevaluateSteps}}, {5, 7}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh request queue and reset sets, so no shown step carries over from
        // the case before.
        HarmonicsRequests fresh;
        pinnedSteps = {2};
        soundingSteps = {5};
        selectedSteps = {7};
        // Both flags on let a rebuild take sounding and selected steps. The ignoring-selection
        // rebuild then differs only by dropping step 7.
        options.showPlayed = options.showSelected = true;
        for (const auto& r : c.requests) fresh.request(r.a, r.b, r.kind);
        fresh.process(source(), options);
        EXPECT_EQ(fresh.shownSteps(), c.steps) << c.what;
    }
}

TEST_F(HarmonicsTest, AStepPinnedAndSoundingIsListedOnceByAFullRebuild)
{
    pinnedSteps = {5};
    soundingSteps = {5};
    selectedSteps = {5};
    options.showPlayed = options.showSelected = true;
    harmonics.request(kAllHarmonicNumbers, -1, kRebuild);
    ASSERT_TRUE(process());
    // Step 5 is pinned, sounding and selected at once, yet the rebuild lists it a single time.
    EXPECT_EQ(steps(), std::vector<int>{5});
    EXPECT_EQ(harmonics.records().size(), 4u) << "two harmonics and two subharmonics of one step";
}

TEST_F(HarmonicsTest, RatioChangeRecomputesAndShrinkingDropsSteps)
{
    harmonics.request(-1, 4, kShowStep);
    harmonics.request(-1, 9, kShowStep);
    process();
    // A changed ratio for step 9 is processed before the scale shrinks, so the drop is tested on
    // an already shown, recomputed step.
    harmonics.request(-1, 9, kStepRatioChanged);
    process();
    // With 6 steps, step 9 no longer exists. process() must drop it and report a change although
    // nothing was requested, leaving only step 4 and its records.
    stepCount = 6;
    ASSERT_TRUE(process()) << "a dropped step counts as a change without any request";
    EXPECT_EQ(steps(), std::vector<int>{4});
    for (const HarmonicRecord& h : harmonics.records()) EXPECT_EQ(h.step, 4);
}

TEST_F(HarmonicsTest, OneHarmonicNumberIsRebuiltAlone)
{
    harmonics.request(-1, 1, kShowStep);
    process();
    options.shown.reset(1);
    // With bit 1 cleared and only harmonic number 1 rebuilt, step 1 keeps its n=0 harmonic and
    // subharmonic: two records.
    harmonics.request(1, -1, kStepRatioChanged);
    process();
    ASSERT_EQ(harmonics.records().size(), 2u);
    for (const HarmonicRecord& h : harmonics.records()) EXPECT_EQ(h.n, 0);
}
