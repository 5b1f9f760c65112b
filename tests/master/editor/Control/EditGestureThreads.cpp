// Edit gestures against the master engine and its edit worker: one undo step
// per gesture, nothing for a gesture that changed nothing, overlapping
// gestures, and the restart of open gestures when the active scale changes.
#include "master/editor/Control/EditGestures.h"
#include "master/editor/Control/TagRanges.h"
#include "Libraries/PlugBase/IdleTimer.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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
