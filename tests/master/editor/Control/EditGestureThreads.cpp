// Edit gestures against the master engine and its edit worker: one undo step
// per gesture, nothing for a gesture that changed nothing, overlapping
// gestures, and the restart of open gestures when the active scale changes.
#include "master/editor/Control/EditGestures.h"
#include "master/editor/Control/TagRanges.h"
#include "Libraries/PlugBase/IdleTimer.h"
#include "master/creators/ScaleCreators.h"
#include "master/model/Scale.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct EditGestureThreads : ::testing::Test {
    EditGestureThreads()
    {
        removeIdleInstance(plug.get());
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = 1;
        post(*plug, std::move(insert));
        post(*plug, std::make_unique<ScaleEDLEntry>(0, 0, false));
        plug->clearHistories();
        gestures.isStepSelected = [this](int i) { return selected.count(i) > 0; };
    }
    // A drag step: the editor writes the scale directly under the hold.
    void drag(int step, double num, double den)
    {
        EngineHold hold = gestures.hold();
        ASSERT_TRUE(hold.obtained());
        ScaleHandle& s = plug->scaleAt(gestures.gestureScale());
        std::lock_guard<Scale> lock(*s);
        s->setStepRatio(step, 0, num, den);
        s->update();
    }
    Ratio ratio(int scale, int step)
    {
        ScaleHandle& s = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*s);
        return s->stepIndexRatio(step);
    }
    // Undo steps in the history: a group (start to end) is one step.
    size_t undoSteps()
    {
        waitForWorker(*plug);
        if (!plug->hasUndoStep()) return 0;
        size_t steps = 0;
        int depth = 0;
        for (const EDLEntryPtr& entry : plug->undoHistory) {
            if (entry->kind == kEDLGroupEnd) {
                depth = std::max(0, depth - 1);
                continue;
            }
            if (depth == 0) ++steps;
            if (entry->kind == kEDLGroupStart) ++depth;
        }
        return steps;
    }
    void undo() { post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false)); }
    // A move the editor applies at once, under the hold, with no undo record.
    void apply(EDLEntryPtr entry)
    {
        EngineHold hold = gestures.hold();
        ASSERT_TRUE(hold.obtained());
        EDLEntryList scratch;
        plug->applyEntry(entry, scratch);
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
    RecordTemplates templates;
    EditGestures gestures{*plug, templates};
    std::set<int> selected;
};

}  // namespace

TEST_F(EditGestureThreads, ADragBecomesOneUndoStep)
{
    const Ratio before = ratio(0, 3);
    const Ratio neighbour = ratio(0, 5);
    selected = {3, 5, 7};
    gestures.beginEdit(kStep1Ratio + 3);
    drag(3, 5, 4);
    drag(3, 4, 3);
    drag(5, 7, 5);
    gestures.endEdit(kStep1Ratio + 3);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(ratio(0, 3).value(), 4.0 / 3.0) << "the record only files the undo step";

    undo();
    EXPECT_EQ(ratio(0, 3).value(), before.value());
    EXPECT_EQ(ratio(0, 5).value(), neighbour.value());
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(EditGestureThreads, AGestureThatChangesNothingLeavesNoStep)
{
    gestures.beginEdit(kStep1Ratio + 2);
    gestures.endEdit(kStep1Ratio + 2);
    gestures.beginEdit(kRefFreq);
    gestures.endEdit(kRefFreq);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(gestures.editing());
}

// Gestures overlap only when the wheel turns over one control while the
// mouse still drags another (a new gesture ends a running wheel gesture
// first). The records of both interleave on the engine, so they share the
// edit group the first opened: each ends on its own, one undo step holds
// both.
TEST_F(EditGestureThreads, OverlappingGesturesEndSeparatelyAndShareOneUndoStep)
{
    gestures.beginEdit(kStep1Ratio + 2);
    gestures.beginEdit(kStep1Log + 4);
    EXPECT_EQ(gestures.openGestures(), (std::vector<int>{kStep1Ratio + 2, kStep1Log + 4}));
    drag(4, 3, 2);
    gestures.endEdit(kStep1Log + 4);
    EXPECT_EQ(gestures.openGestures(), std::vector<int>{kStep1Ratio + 2});
    EXPECT_TRUE(gestures.editing());
    drag(2, 9, 8);
    gestures.endEdit(kStep1Ratio + 2);
    EXPECT_FALSE(gestures.editing());
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(EditGestureThreads, ActiveScaleChangeRestartsEachGestureWithItsOwnTag)
{
    const Ratio before = ratio(0, 2);
    const Ratio otherBefore = ratio(1, 2);
    const double freqBefore = plug->scaleAt(0)->definition.reffreq;
    gestures.beginEdit(kStep1Ratio + 2);
    gestures.beginEdit(kRefFreq);
    drag(2, 5, 4);
    {
        EngineHold hold = gestures.hold();
        ScaleHandle& s = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*s);
        s->setRefFreq(true, 432.0);
    }
    // The host selects scale 1 in the middle of the drags.
    post(*plug, std::make_unique<ScaleEDLEntry>(1, 0, false));
    ASSERT_EQ(plug->activeIndex.load(), 1);

    gestures.followActiveScale();
    EXPECT_EQ(gestures.gestureScale(), 1);
    EXPECT_EQ(gestures.openGestures(), (std::vector<int>{kStep1Ratio + 2, kRefFreq}));
    // Scale 0's ratio and reference frequency became one undo step; the
    // restarted drags have opened the next one.
    EXPECT_EQ(undoSteps(), 2u);

    drag(2, 7, 4);
    gestures.endEdit(kRefFreq);
    gestures.endEdit(kStep1Ratio + 2);
    EXPECT_EQ(undoSteps(), 2u) << "scale 1's drag, and no reference change it did not have";
    EXPECT_EQ(ratio(1, 2).value(), 7.0 / 4.0);

    undo();
    undo();
    EXPECT_EQ(ratio(1, 2).value(), otherBefore.value());
    EXPECT_EQ(ratio(0, 2).value(), before.value());
    EXPECT_EQ(plug->scaleAt(0)->definition.reffreq, freqBefore);
}

// A Priority adjuster moves a step; STEPS is then dragged 12 -> 13 -> 12. The
// adjuster's move is an undo step of its own, before the drag's: one undo
// brings its step back, though the drag ended where it began.
TEST_F(EditGestureThreads, AnAdjustersMoveBeforeADragStaysAnUndoStepOfItsOwn)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypePriorityAdjuster;
    post(*plug, std::move(insert));
    post(*plug, std::make_unique<MacroIntervalParamEDLEntry>(-1, 0, kMacroPAdjRange, 9, 8));
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, 0, 62));
    auto select = std::make_unique<ScaleEDLEntry>(0, 0);
    select->force = true;  // the adjuster takes the held key's step and its ratio
    post(*plug, std::move(select));
    const int step = plug->macros.macros[0]->adjusterStep.load();
    ASSERT_GE(step, 0);
    const Ratio before = ratio(0, step);
    // The adjuster takes over at 0, then moves its step.
    plug->setParameter(kGlobalMacroParamOffset, 0.0f);
    plug->setParameter(kGlobalMacroParamOffset, 0.9f);
    waitForWorker(*plug);
    ASSERT_NE(ratio(0, step).value(), before.value()) << "the adjuster moved its step";
    plug->clearHistories();

    gestures.beginEdit(kSteps);
    for (int steps : {13, 12}) post(*plug, std::make_unique<StepsEDLEntry>(0, steps));
    gestures.endEdit(kSteps);
    EXPECT_EQ(undoSteps(), 1u) << "the adjuster's; the drag changed nothing";
    undo();
    EXPECT_EQ(ratio(0, step).value(), before.value());
}

// Gestures on one creator overlap (the wheel over one of its values while
// another is dragged): the undo step starts from where the first began and
// is recorded at the last one's end.
TEST_F(EditGestureThreads, OverlappingGesturesOnACreatorUndoToWhereTheFirstBegan)
{
    // A creator with two parameters that hold numbers.
    ScaleCreators& creators = plug->scaleCreators();
    const auto specOf = [&](int c, int p) {
        return creators.spec(creators.parameterGroupRow(c, p), creators.parameterGroupIndex(c, p));
    };
    const auto holdsNumber = [&](int c, int p) {
        const CreatorParamSpec* spec = specOf(c, p);
        return spec && ((spec->valueType == kCreatorValueInt && spec->maximum.intValue - spec->minimum.intValue >= 8) ||
                        (spec->valueType == kCreatorValueFloat && spec->maximum.floatValue > spec->minimum.floatValue));
    };
    int creator = -1, own = -1, other = -1;
    for (int c = 0; c < creators.creatorCount() && other < 0; ++c) {
        own = other = -1;
        for (int p = 0; p < creators.parameterCount(c) && other < 0; ++p)
            if (holdsNumber(c, p)) (own < 0 ? own : other) = p;
        creator = c;
    }
    ASSERT_GE(other, 0);
    const int tagBase = 100000 + 1000 * creator;
    apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, creator));
    apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    plug->clearHistories();
    const auto value = [&](int p) {
        ScaleHandle& s = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*s);
        const CreatorValue& cell =
            s->creatorParameterCell(creators.parameterGroupRow(creator, p), creators.parameterGroupIndex(creator, p));
        const CreatorParamSpec* spec =
            creators.spec(creators.parameterGroupRow(creator, p), creators.parameterGroupIndex(creator, p));
        return spec->valueType == kCreatorValueInt ? double(cell.intValue) : double(cell.floatValue);
    };
    // The k-th of a few values in the parameter's range other than v.
    const auto another = [&](int p, double v, int k) {
        const CreatorParamSpec* spec = specOf(creator, p);
        for (int n = 1;; ++n) {
            const double candidate =
                spec->valueType == kCreatorValueInt
                    ? double(spec->minimum.intValue + n)
                    : double(spec->minimum.floatValue +
                             (spec->maximum.floatValue - spec->minimum.floatValue) * float(n) / 16.0f);
            if (candidate != v && k-- == 0) return candidate;
        }
    };
    const auto move = [&](int p, double v) {
        auto change = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0, tagBase + p);
        change->paramVal1 = v;
        apply(std::move(change));
    };
    const struct {
        const char* name;
        int second;  // the parameter of the second gesture
    } cases[] = {{"the same value", own}, {"another value", other}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double first = value(own), second = value(c.second);
        gestures.beginEdit(tagBase + own);
        move(own, another(own, first, 0));
        gestures.beginEdit(tagBase + c.second);
        move(c.second, another(c.second, value(c.second), 1));
        gestures.endEdit(tagBase + c.second);
        move(own, another(own, first, 2));
        gestures.endEdit(tagBase + own);
        ASSERT_EQ(value(own), another(own, first, 2));
        EXPECT_EQ(undoSteps(), 1u);
        undo();
        EXPECT_EQ(value(own), first);
        EXPECT_EQ(value(c.second), second);
        plug->clearHistories();
    }
}

// Drags on a macro's step amount and discrete value, on a prime-table cell,
// and on a creator's value that ends while the worker is busy (its undo step
// then carries the keyboard map it began with): each moved away and back
// leaves the undo history as it was and keeps the redo history; one that
// ends elsewhere leaves one undo step.
TEST_F(EditGestureThreads, ADragBackToItsStartLeavesNoUndoStepAndKeepsRedo)
{
    const int creatorTag = 100000 + 1000 * kRank1Creator;  // DIVISIONS, a whole number
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    post(*plug, std::move(insert));
    auto amounts = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
    amounts->ratioMods.push_back(std::make_unique<StepMod>());
    post(*plug, std::move(amounts));
    auto values = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
    values->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>());
    post(*plug, std::move(values));
    apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, kRank1Creator));
    apply(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    // No automatic layout: the creator's drag records the whole keyboard map.
    apply(std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kSetAutoMap, 0));

    const auto ratioMod = [](int action, double num) {
        auto e = std::make_unique<MacroEDLEntry>(action, -1, 0);
        e->value = num;
        e->value2 = 1.0;
        return e;
    };
    const auto primeCell = [](double exponent) {
        auto e = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, 706, -1, 0);
        e->paramChanges.push_back({1, exponent});
        return e;
    };
    const auto creatorValue = [&](double divisions) {
        auto e = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, 0, creatorTag);
        e->paramVal1 = divisions;
        apply(std::move(e));
    };
    const auto divisions = [&] {
        ScaleCreators& creators = plug->scaleCreators();
        ScaleHandle& s = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*s);
        return s->creatorParameterCell(creators.parameterGroupRow(kRank1Creator, 0),
                                       creators.parameterGroupIndex(kRank1Creator, 0))
            .intValue;
    };
    const int startDivisions = divisions();
    // The creator drag's end finds the worker busy on another scale.
    const auto endWhileBusy = [&](int tag) {
        ScaleHandle& other = plug->scaleAt(1);
        std::unique_lock<Scale> held(*other);
        plug->postEntry(std::make_unique<HarmonicStepEDLEntry>(1, -1, false));
        while (!plug->isApplying()) std::this_thread::yield();
        gestures.endEdit(tag);
    };
    const struct {
        const char* name;
        int tag;
        std::function<void(bool away)> move;
        std::function<void(int tag)> end;
    } cases[] = {
        {"a step amount", 651, [&](bool away) { post(*plug, ratioMod(MacroEDLEntry::kRatioModAmt, away ? 5 : 1)); }},
        {"a discrete value", 654,
         [&](bool away) { post(*plug, ratioMod(MacroEDLEntry::kRatioModDiscreteVal, away ? 3 : -1)); }},
        {"a prime-table cell", 706, [&](bool away) { post(*plug, primeCell(away ? -2 : 0)); }},
        {"a creator's value, ended while the worker is busy", creatorTag,
         [&](bool away) { creatorValue(startDivisions + (away ? 1 : 0)); }, endWhileBusy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plug->clearHistories();
        // One step to undo, one to redo.
        post(*plug, std::make_unique<RefFreqEDLEntry>(0, 432.0));
        post(*plug, std::make_unique<RefFreqEDLEntry>(0, 433.0));
        undo();
        ASSERT_EQ(undoSteps(), 1u);
        gestures.beginEdit(c.tag);
        c.move(true);
        c.move(false);
        if (c.end)
            c.end(c.tag);
        else
            gestures.endEdit(c.tag);
        EXPECT_EQ(undoSteps(), 1u) << "the drag ended where it began";
        EXPECT_TRUE(plug->hasRedoStep()) << "the redo history stays";
    }
    ASSERT_EQ(divisions(), startDivisions);

    gestures.beginEdit(651);
    post(*plug, ratioMod(MacroEDLEntry::kRatioModAmt, 5));
    gestures.endEdit(651);
    EXPECT_EQ(undoSteps(), 2u) << "a drag that changes the amount";
}
