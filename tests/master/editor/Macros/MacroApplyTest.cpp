// What the macros do, written into the scale: step factors as ratios, the
// included macros reset, a copy inserted after the active scale.
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include "master/editor/Macros/MacroApply.h"
#include "master/model/Scale.h"
#include "Platform/os/Alerts.h"

using namespace rareri;
using namespace rareri::test;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct ApplyFixture : MacroFixture {
    // A global Bend macro (list position m) that moves data index step by
    // 81/80 at full value, set to full.
    void bendStep(int step, bool scale = false)
    {
        const int m = MacroPageAccess(*plug, scale).count();
        addMacro(kMacroTypeBend, scale);
        apply(bendGroupRecord(scale ? plug->activeIndex.load() : -1, m, step, 0));
        plug->setParameterAutomated((scale ? 154 : 8) + m, 1.0f);
        waitForWorker(*plug);
    }
    Ratio step(int i)
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        return active->stepIndexRatio(i);
    }
};

}  // namespace

TEST(MacroApply, AStepFactorKeepsAWholeNumeratorElseBecomesADecimalOverOne)
{
    struct Case {
        Ratio r;
        double factor;
        Ratio expected;
    };
    for (const Case& c : {Case{{5, 4}, 1.01, {5.05 / 4, 1}}, Case{{5, 4}, 2.0, {10, 4}}, Case{{3, 2}, 1.0, {3, 2}}}) {
        const Ratio got = scaledStepRatio(c.r, c.factor);
        EXPECT_DOUBLE_EQ(got.num, c.expected.num);
        EXPECT_DOUBLE_EQ(got.den, c.expected.den);
    }
}

TEST_F(ApplyFixture, ApplyToScaleWritesTheIncludedFactorsAndResetsOnlyThoseMacros)
{
    bendStep(3);
    bendStep(5, true);
    addMacro(kMacroTypePriorityAdjuster);
    plug->setParameterAutomated(10, 0.75f);
    waitForWorker(*plug);
    const Ratio before3 = step(3), before5 = step(5);
    const double factor = plug->stepGlobalMacroAdjustment(4);
    ASSERT_NE(factor, 1.0);

    MacroArea area(editor());
    ASSERT_TRUE(chooseByTitles(area.buildMacroMenu().root(), {"Apply to scale and reset", "Global macros only"}));
    waitForWorker(*plug);
    EXPECT_NEAR(step(3).value(), scaledStepRatio(before3, factor).value(), 1e-12);
    EXPECT_EQ(step(5).value(), before5.value());  // the scale's macro was not included
    EXPECT_EQ(plug->getParameter(8), 0.0f);
    EXPECT_EQ(plug->getParameter(154), 1.0f);
    EXPECT_EQ(plug->getParameter(10), 0.75f);  // a global adjuster keeps its value
}

TEST_F(ApplyFixture, ApplyToNewCopyInsertsAChangedCopyAfterTheActiveScale)
{
    bendStep(3);
    const Ratio before = step(3);
    const double factor = plug->stepGlobalMacroAdjustment(4);
    MacroArea area(editor());
    // Only the global macros moved: "All macros" needs the scale's too.
    EXPECT_FALSE(chooseByTitles(area.buildMacroMenu().root(), {"Apply to new copy", "All macros"}));
    ASSERT_TRUE(chooseByTitles(area.buildMacroMenu().root(), {"Apply to new copy", "Global macros only"}));
    waitForWorker(*plug);
    ASSERT_EQ(plug->scaleCount(), 2);
    ScaleHandle& copy = plug->scaleAt(1);
    std::lock_guard<Scale> lock(*copy);
    EXPECT_NEAR(copy->stepIndexRatio(3).value(), scaledStepRatio(before, factor).value(), 1e-12);
    EXPECT_EQ(copy->macros.count(), 0);
    EXPECT_NE(copy->definition.name.find(" (copy)"), std::string::npos);
    EXPECT_EQ(step(3).value(), before.value());  // the active scale is as it was
    EXPECT_EQ(plug->getParameter(8), 1.0f);      // and the macro is not reset
}

// A per-note Scale morph retunes a creator's scale into a scale of its own:
// the creator is left first, so a later creator change cannot undo it.
TEST_F(ApplyFixture, ApplyToScaleAndResetLeavesTheCreatorOfARetunedScale)
{
    apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        ASSERT_TRUE(active->scaleCache);
    }
    addMacro(kMacroTypeScaleMorph);
    globalMacro(0).scaleMorphType = 1;
    plug->setParameterAutomated(8, 0.5f);
    waitForWorker(*plug);

    MacroArea area(editor());
    ASSERT_TRUE(chooseByTitles(area.buildMacroMenu().root(), {"Apply to scale and reset", "Global macros only"}));
    waitForWorker(*plug);
    ScaleHandle& active = plug->activeScale();
    std::lock_guard<Scale> lock(*active);
    EXPECT_EQ(active->definition.octsize, 127);
    EXPECT_FALSE(active->scaleCache) << "the retuned scale is no creator's";
}

// The retuned scale replaces the active one with the scale's own macros:
// its Randomise macro keeps the amounts that were heard, not new ones.
TEST_F(ApplyFixture, ARetunedScaleKeepsTheRandomAmountsOfItsMacros)
{
    addMacro(kMacroTypeRandomise, true);
    plug->setParameterAutomated(154, 0.75f);
    addMacro(kMacroTypeScaleMorph);
    globalMacro(0).scaleMorphType = 1;
    plug->setParameterAutomated(8, 0.5f);
    waitForWorker(*plug);
    auto randomAmounts = [this] {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        std::vector<double> amounts;
        for (const auto& value : active->macros.macroAt(0)->randomValues) amounts.push_back(value.load());
        return amounts;
    };
    const std::vector<double> heard = randomAmounts();
    ASSERT_NE(heard, std::vector<double>(heard.size(), 0.0));

    MacroArea area(editor());
    ASSERT_TRUE(chooseByTitles(area.buildMacroMenu().root(), {"Apply to scale and reset", "Global macros only"}));
    waitForWorker(*plug);
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        ASSERT_EQ(active->definition.octsize, 127);  // the scale was replaced by its retuned copy
    }
    EXPECT_EQ(plug->getParameter(154), 0.75f);
    EXPECT_EQ(randomAmounts(), heard);
}

TEST_F(ApplyFixture, AMorphIsNotAppliedWhileTheLowestKeyHasNoPublishedFrequency)
{
    addMacro(kMacroTypeScaleMorph);
    globalMacro(0).scaleMorphType = 1;
    plug->setParameterAutomated(8, 0.5f);
    waitForWorker(*plug);
    {
        std::lock_guard<std::mutex> lock(plug->publishedTuningMutex);
        plug->publishedTuning.load()[0] = 0.0;
    }
    const int scales = plug->scaleCount();
    Alerts::getInstance().takeAll();
    MacroArea area(editor());
    for (const char* item : {"Apply to scale and reset", "Apply to new copy"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(chooseByTitles(area.buildMacroMenu().root(), {item, "Global macros only"}));
        waitForWorker(*plug);
        EXPECT_EQ(plug->scaleCount(), scales);
        EXPECT_EQ(plug->getParameter(8), 0.5f) << "the macro was not reset";
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
    }
}

// Into a full list a copy is refused before anything changes: one alert
// names the copy left out, the macros keep their values.
TEST_F(ApplyFixture, ApplyToNewCopyIntoAFullListAlertsAndResetsNothing)
{
    bendStep(3);
    while (plug->scaleCount() < PlugScaleList::kCapacity) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = plug->scaleCount();
        post(*plug, std::move(insert));
    }
    std::string name;
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        name = active->definition.name;
    }
    Alerts::getInstance().takeAll();
    MacroArea area(editor());
    for (const char* item : {"Apply to new copy and reset", "Apply to new copy"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(chooseByTitles(area.buildMacroMenu().root(), {item, "Global macros only"}));
        waitForWorker(*plug);
        EXPECT_EQ(plug->scaleCount(), PlugScaleList::kCapacity);
        EXPECT_EQ(plug->getParameter(8), 1.0f) << "the macro was not reset";
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message,
                  "The list holds at most 128 scales: 1 scale was left out, the first of them " + name + " (copy).");
    }
}

// The editor reads a drifting Transpose's factor as it stands: applying the
// macros leaves the drift state, which only the engine advances, as it was.
TEST_F(ApplyFixture, ApplyingADriftingTransposeLeavesItsDriftAsItIs)
{
    addMacro(kMacroTypeTranspose);
    {
        std::lock_guard<std::mutex> lock(plug->macros.mutex);
        Macro& transpose = *plug->macros.macros[0];
        transpose.transposeType = 3;
        transpose.allowDrift = true;
    }
    plug->setParameterAutomated(8, 70 / 127.0f);
    waitForWorker(*plug);
    EDLHold hold(*plug);  // the records the menu posts wait: only the editor's reading runs
    hold.waitForExclusive();
    Macro& transpose = *plug->macros.macros[0];
    transpose.lastTransposeSteps.store(0);  // the engine last saw the macro at its middle
    const double drift = transpose.driftFactor.load();
    MacroArea area(editor());
    ASSERT_TRUE(chooseByTitles(area.buildMacroMenu().root(), {"Apply to new copy", "Global macros only"}));
    EXPECT_EQ(transpose.lastTransposeSteps.load(), 0);
    EXPECT_EQ(transpose.driftFactor.load(), drift);
}
