// Parameter gestures, editor tags through the automation call, creator
// defaults, macro takeover and the macro value texts.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "master/engine/MacroMidiWords.h"

#include <cmath>
#include <thread>
#include <string>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class PlugGestures : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = std::make_unique<Plug>(nullptr);
        removeIdleInstance(plug.get());
        waitForWorker(*plug);
    }
    // Takes every queued record; the worker must be held.
    std::vector<int32_t> queuedKinds()
    {
        std::vector<int32_t> kinds;
        EDLEntryPtr entry;
        while (plug->entryQueue.try_dequeue(entry)) kinds.push_back(entry->kind);
        return kinds;
    }
    std::vector<SnapRatioRequest> takeRequests()
    {
        std::vector<SnapRatioRequest> requests;
        SnapRatioRequest request;
        while (plug->tuningRequests.try_dequeue(request)) requests.push_back(request);
        return requests;
    }
    Macro& addGlobalMacro(int32_t type)
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, plug->macros.count());
        insert->type = type;
        post(*plug, std::move(insert));
        return *plug->macros.macros.back();
    }
    std::string text(int32_t index, float plain)
    {
        char buffer[kPlugTextSize] = "";
        plug->getParameterText(index, buffer, false, -1, plug->toNormalised(index, plain));
        return buffer;
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug;
};

int count(const std::vector<int32_t>& kinds, int32_t kind)
{
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
}

TEST_F(PlugGestures, AGestureThatChangesItsValuePushesOnceAndPostsOneRecord)
{
    EDLHold hold(*plug);
    hold.waitForExclusive();
    queuedKinds();
    plug->beginEdit(kParamSynthLevel);
    EXPECT_TRUE(plug->isParameterEditing(kParamSynthLevel));
    plug->setParameter(kParamSynthLevel, 0.75f);
    plug->endEdit(kParamSynthLevel);
    EXPECT_FALSE(plug->isParameterEditing(kParamSynthLevel));
    EXPECT_EQ(count(queuedKinds(), kEDLParamChange), 1);
    ASSERT_EQ(plug->undoEntries().size(), 1u);
    EXPECT_EQ(plug->undoEntries()[0].index, kParamSynthLevel);
}

TEST_F(PlugGestures, AGestureWithoutAChangeLeavesNoRecord)
{
    EDLHold hold(*plug);
    hold.waitForExclusive();
    queuedKinds();
    plug->beginEdit(kParamSynthLevel);
    plug->endEdit(kParamSynthLevel);
    EXPECT_EQ(count(queuedKinds(), kEDLParamChange), 0);
    EXPECT_TRUE(plug->undoEntries().empty());
}

// STEPS dragged 12 -> 14 -> 12: the gesture's group ends on the state it
// began with, so it leaves no undo step, and the redo step stays; the host's
// automation of a parameter meanwhile is no part of the gesture.
TEST_F(PlugGestures, AGroupThatEndsWhereItBeganLeavesNoUndoStep)
{
    post(*plug, std::make_unique<StepsEDLEntry>(0, 7));
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    ASSERT_EQ(stepCount(*plug, 0), 12);
    ASSERT_TRUE(plug->canRedo());
    plug->beginEditGroup();
    for (int steps : {13, 14, 13, 12}) plug->postEntry(std::make_unique<StepsEDLEntry>(0, steps));
    plug->setParameter(kParamSynthLevel, 0.75f);
    plug->endEditGroup();
    waitForWorker(*plug);
    EXPECT_FALSE(plug->canUndo());
    EXPECT_TRUE(plug->canRedo());
    // One that ends elsewhere stays one undo step.
    plug->beginEditGroup();
    for (int steps : {13, 14}) plug->postEntry(std::make_unique<StepsEDLEntry>(0, steps));
    plug->endEditGroup();
    waitForWorker(*plug);
    EXPECT_FALSE(plug->canRedo());
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(stepCount(*plug, 0), 12);
    EXPECT_FALSE(plug->canUndo());
}

TEST_F(PlugGestures, IndexesOutsideTheTableAnswerTrueAndMarkNothing)
{
    EXPECT_TRUE(plug->beginEdit(kRareriNumParams));
    EXPECT_TRUE(plug->endEdit(-5));
    EXPECT_FALSE(plug->isParameterEditing(kRareriNumParams));
    EXPECT_TRUE(plug->undoEntries().empty());
}

TEST_F(PlugGestures, AStepTagThroughTheAutomationCallRequestsThatStep)
{
    EDLHold hold(*plug);
    hold.waitForExclusive();
    takeRequests();
    plug->setParameterAutomated(2005, 0.5f);
    const auto requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].step, 4);
    EXPECT_EQ(requests[0].scale, -2);
}

TEST_F(PlugGestures, MacroPageTagsRequestTheShownListOrTheSelectedMacro)
{
    EDLHold hold(*plug);
    hold.waitForExclusive();
    takeRequests();
    plug->setParameter(686, 0.5f);  // a snap setting of the shown (global) list
    auto requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].scale, -1);
    EXPECT_EQ(requests[0].macro, -1);
    EXPECT_TRUE(requests[0].keepSnapTables);
    plug->editorObject()->showsScaleMacros.store(true);
    plug->editorObject()->selectedMacro.store(kNumMacros + 4);
    plug->setParameter(655, 0.5f);  // a setting of the selected scale macro
    requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].scale, 0);
    EXPECT_EQ(requests[0].macro, 4);
    plug->setParameter(650, 0.5f);  // no tuning setting
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(PlugGestures, ACreatorRatioDefaultsToItsStepSliderPlace)
{
    // The Rank 2 creator's first generator ratio, 3/2 by default.
    int32_t tag = -1;
    for (int p = 0; p < plug->scaleCreators().parameterCount(kRank2Creator) && tag < 0; ++p) {
        const CreatorParamSpec* spec =
            plug->scaleCreators().spec(plug->scaleCreators().parameterGroupRow(kRank2Creator, p),
                                       plug->scaleCreators().parameterGroupIndex(kRank2Creator, p));
        if (spec && spec->valueType == kCreatorValueRatio) tag = kCreatorTagBase + 1000 * kRank2Creator + p;
    }
    ASSERT_GE(tag, 0);
    // (log2(r) / 20 + 1) / 2: 2/1 would give 0.525.
    EXPECT_NEAR(plug->getDefaultNormalised(tag), (std::log2(1.5) / 20.0 + 1.0) / 2.0, 1e-6);
    EXPECT_NEAR(plug->getDefaultNormalised(kParamSynthMode), plug->toNormalised(kParamSynthMode, 2.0f), 1e-6);
    EXPECT_EQ(plug->getDefaultNormalised(kRareriNumParams), 0.0f);
}

struct TakeoverCase {
    float value;
    bool kept;
};

class RandomiseTakeover : public PlugGestures, public ::testing::WithParamInterface<TakeoverCase> {};

TEST_P(RandomiseTakeover, HoldsUntilTheValuePassesTheMiddle)
{
    Macro& macro = addGlobalMacro(kMacroTypeRandomise);
    macro.macroOperator = 2;
    macro.lastControlValue.store(0.7f);
    plug->setParameter(kGlobalMacroParamOffset, GetParam().value);
    waitForWorker(*plug);
    EXPECT_EQ(macro.lastControlValue.load(), GetParam().kept ? 0.7f : -1.0f) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, RandomiseTakeover,
                         ::testing::Values(TakeoverCase{0.51f, true}, TakeoverCase{0.7f, true},
                                           TakeoverCase{0.9f, true}, TakeoverCase{0.3f, false},
                                           TakeoverCase{0.5f, false}));

TEST_F(PlugGestures, ADroppedRandomiseTakeoverRedrawsWhenItsTriggerSaysSo)
{
    Macro& macro = addGlobalMacro(kMacroTypeRandomise);
    macro.macroOperator = 2;
    macro.regenTrigger = 1;
    const double before = macro.randomValues[0].load();
    macro.lastControlValue.store(0.7f);
    plug->setParameter(kGlobalMacroParamOffset, 0.3f);
    waitForWorker(*plug);
    EXPECT_NE(macro.randomValues[0].load(), before);
}

// The host's automation moves a Randomise macro set to regenerate at zero
// through 0 and away again within one idle period: the idle step still sees
// the 0 and redraws; without a 0 it does not.
TEST_F(PlugGestures, AZeroBetweenIdleStepsRegeneratesAtZero)
{
    Macro& macro = addGlobalMacro(kMacroTypeRandomise);
    macro.macroOperator = 0;
    macro.regenTrigger = 1;
    for (const bool throughZero : {false, true}) {
        const double before = macro.randomValues[0].load();
        {
            const PlugBase::AudioThreadScope audioThread;
            plug->setParameter(kGlobalMacroParamOffset, throughZero ? 0.0f : 0.2f);
            plug->setParameter(kGlobalMacroParamOffset, 0.6f);
        }
        plug->runPendingParameterWork();
        waitForWorker(*plug);
        EXPECT_EQ(macro.randomValues[0].load() != before, throughZero) << throughZero;
    }
}

// The host's automation moves a macro away and back to the value it held
// within one idle period: the idle step still sees the middle or a crossing
// of it on the way, where an operator-2 Randomise macro redraws and a
// Transpose macro resets its drift, in either list; a value that stays on
// the held side triggers neither.
TEST_F(PlugGestures, AMiddleOrACrossingBetweenIdleStepsTriggers)
{
    struct Case {
        int32_t type;
        float passed;  // plain
        bool triggers;
    };
    const Case cases[] = {
        {kMacroTypeRandomise, 63.5f, true},  {kMacroTypeRandomise, 88.9f, true},  {kMacroTypeRandomise, 50.8f, false},
        {kMacroTypeTranspose, 64.0f, true},  {kMacroTypeTranspose, 60.0f, true},  {kMacroTypeTranspose, 66.0f, false},
    };
    for (const int list : {-1, 0}) {
        const int32_t parameter = list == -1 ? kGlobalMacroParamOffset : kScaleMacroParamOffset;
        for (const Case& c : cases) {
            auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, list, 0);
            insert->type = c.type;
            post(*plug, std::move(insert));
            Macro& macro = *(list == -1 ? plug->macros : plug->scaleAt(0)->macros).macros[0];
            macro.macroOperator = 2;
            macro.regenTrigger = 1;
            macro.transposeType = 2;
            macro.allowDrift = true;
            macro.resetDriftTrigger = 1;
            const float held = c.type == kMacroTypeRandomise ? 0.3f : 70.0f;
            macro.lastControlValue.store(held);
            macro.lastTransposeSteps.store(6);
            macro.driftFactor.store(2.0);
            const double before = macro.randomValues[0].load();
            {
                const PlugBase::AudioThreadScope audioThread;
                plug->setParameter(parameter, plug->toNormalised(parameter, c.passed));
                plug->setParameter(parameter, c.type == kMacroTypeRandomise ? held : plug->toNormalised(parameter, held));
            }
            plug->runPendingParameterWork();
            waitForWorker(*plug);
            const bool triggered =
                c.type == kMacroTypeRandomise ? macro.randomValues[0].load() != before : macro.driftFactor.load() == 1.0;
            EXPECT_EQ(triggered, c.triggers) << "list " << list << " type " << c.type << " passing " << c.passed;
        }
    }
}

// Values the host's automation passes between two idle steps reach the
// takeover, though the parameter is back where it held when the idle step
// runs: a 0 (operator 0), a value across the middle (operator 2), a key
// across the middle key (Transpose); values on the held side keep it.
TEST_F(PlugGestures, ATakeoverSeesTheValuesPassedBetweenIdleSteps)
{
    struct Case {
        int32_t type;
        int32_t op;
        float held;
        float passed;  // keys for Transpose, else normalised
        float last;
        bool kept;
    };
    const Case cases[] = {
        {kMacroTypeRandomise, 0, 0.7f, 0.0f, 0.6f, false}, {kMacroTypeRandomise, 0, 0.7f, 0.2f, 0.6f, true},
        {kMacroTypeRandomise, 2, 0.7f, 0.3f, 0.8f, false}, {kMacroTypeRandomise, 2, 0.7f, 0.6f, 0.9f, true},
        {kMacroTypeTranspose, 0, 70, 60, 70, false},       {kMacroTypeTranspose, 0, 70, 66, 70, true},
    };
    for (const Case& c : cases) {
        const int32_t index = kGlobalMacroParamOffset + plug->macros.count();
        Macro& macro = addGlobalMacro(c.type);
        macro.macroOperator = c.op;
        macro.lastControlValue.store(c.held);
        const auto normalised = [&](float x) {
            return c.type == kMacroTypeTranspose ? plug->toNormalised(index, x) : x;
        };
        {
            const PlugBase::AudioThreadScope audioThread;
            plug->setParameter(index, normalised(c.passed));
            plug->setParameter(index, normalised(c.last));
        }
        plug->runPendingParameterWork();
        waitForWorker(*plug);
        EXPECT_EQ(macro.lastControlValue.load(), c.kept ? c.held : -1.0f)
            << c.type << " operator " << c.op << " passing " << c.passed;
    }
}

// A Transpose takeover value s against the key k of the parameter: the middle
// key ends it, a takeover held at the middle takes the key, a key across the
// middle ends it, any other key keeps it.
TEST_F(PlugGestures, ATransposeTakeoverFollowsTheMiddleKeyRule)
{
    struct Case {
        float held;
        float key;
        float after;
    };
    const Case cases[] = {{70, 66, 70}, {70, 64, -1}, {70, 60, -1}, {64, 70, 70}, {64, 60, 60},
                          {64, 64, -1}, {60, 62, 60}, {60, 66, -1}};
    Macro& macro = addGlobalMacro(kMacroTypeTranspose);
    for (const Case& c : cases) {
        macro.lastControlValue.store(c.held);
        plug->setParameter(kGlobalMacroParamOffset, plug->toNormalised(kGlobalMacroParamOffset, c.key));
        EXPECT_EQ(macro.lastControlValue.load(), c.after) << c.held << " then key " << c.key;
    }
}

TEST_F(PlugGestures, AMacroPlayedByAKeyRangeNamesTheKey)
{
    Macro& bend = addGlobalMacro(kMacroTypeBend);
    // Keys 60..72 on any channel, counted from the range start.
    bend.midiControl = 5;
    bend.midiCC = static_cast<int32_t>(60u | (72u << 8) | (1u << 31));
    EXPECT_EQ(text(kGlobalMacroParamOffset, 2.0f), "2 (D3)");
    EXPECT_EQ(text(kGlobalMacroParamOffset, 20.0f), "20");
    Macro& transpose = addGlobalMacro(kMacroTypeTranspose);
    transpose.midiControl = 5;
    transpose.midiCC = static_cast<int32_t>(60u | (72u << 8) | (2u << 24));
    EXPECT_EQ(text(kGlobalMacroParamOffset + 1, 63.0f), "-1 (C#3)");
    EXPECT_EQ(text(kGlobalMacroParamOffset + 1, 61.0f), "-3");
    EXPECT_EQ(text(kGlobalMacroParamOffset + 2, 5.0f), "5");  // no macro there
}

// The host thread's takeover of a Priority adjuster reads the ratio the
// adjuster holds while the worker refreshes it: run under ThreadSanitizer.
TEST_F(PlugGestures, AnAdjusterTakeoverAndTheWorkersRefreshShareTheHeldRatio)
{
    addGlobalMacro(kMacroTypePriorityAdjuster);
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, 0, 62));
    const auto reselect = [this] {
        auto select = std::make_unique<ScaleEDLEntry>(0, 0);
        select->force = true;  // refreshes the adjusters whatever is active
        plug->postEntry(std::move(select));
    };
    reselect();
    waitForWorker(*plug);
    ASSERT_GE(plug->macros.macros[0]->adjusterStep.load(), 0);
    std::atomic<bool> moved{false};
    std::thread host([this, &moved] {
        for (int i = 0; i < 300; ++i) plug->setParameter(kGlobalMacroParamOffset, float(i % 100) / 100.0f);
        moved.store(true);
    });
    // Moving the held key moves the adjuster's step: the old step's ratio is let go.
    for (int key = 64; !moved.load(); key = 126 - key) {
        plug->postEntry(std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOff, 0, 126 - key));
        plug->postEntry(std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, 0, key));
        reselect();
    }
    host.join();
    waitForWorker(*plug);
    EXPECT_GE(plug->macros.macros[0]->adjusterStep.load(), 0);
}

}  // namespace
