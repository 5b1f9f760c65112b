// A drag on a scale creator's value while the edit worker is busy part of the
// time: moves made behind a record still waiting for the worker wait their
// turn, so the value after the release is the last one dragged, and the drag
// is one undo step back to the value before it.
#include "Libraries/PlugBase/IdleTimer.h"
#include "Platform/os/BundleResources.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace rareri;

namespace {

constexpr int kDivisions = 100000;  // Rank 1's DIVISIONS, a whole number

struct CreatorDragThreads : ::testing::Test {
    CreatorDragThreads()
    {
        setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        removeIdleInstance(plug.get());
        plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, kRank1Creator));
        plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
        plug->waitUntilIdle();
        plug->clearHistories();
    }
    ~CreatorDragThreads() override
    {
        plug.reset();
        setBundleContentsFolder({});
    }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    ControlArea& area() { return *controlAreaOf(editor()); }
    int divisions()
    {
        ScaleCreators& creators = plug->scaleCreators();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        return s->creatorParameterCell(creators.parameterGroupRow(kRank1Creator, 0),
                                       creators.parameterGroupIndex(kRank1Creator, 0))
            .intValue;
    }
    // One move of the drag: the field's value is the whole number itself.
    void move(int value) { area().controlChanged(kDivisions, float(value)); }

    std::unique_ptr<Plug> plug;
};

}  // namespace

TEST_F(CreatorDragThreads, ADragWhileTheWorkerIsBusyEndsOnItsLastMoveAndUndoesToItsStart)
{
    const int before = divisions();
    editor().beginEdit(kDivisions);
    move(before + 1);
    plug->waitUntilIdle();
    {
        // The worker waits for the scale this thread holds, on a record that
        // leaves the creator's values as they are.
        ScaleHandle& scale = plug->activeScale();
        std::unique_lock<Scale> held(*scale);
        plug->postEntry(std::make_unique<HarmonicStepEDLEntry>(0, -1, false));
        while (!plug->isApplying()) std::this_thread::yield();
        move(before + 2);  // the hold's wait ends first: the move waits for the worker
        // The editor holds the worker again when the busy record ends and
        // before the worker takes the move: the next move must not overtake it.
        EngineHold again = area().gestures().hold();
        held.unlock();
        plug->waitWhileApplying();
        move(before + 3);
    }
    plug->waitUntilIdle();
    editor().endEdit(kDivisions);
    plug->waitUntilIdle();
    EXPECT_EQ(divisions(), before + 3) << "the last value dragged";

    plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
    plug->waitUntilIdle();
    EXPECT_EQ(divisions(), before) << "one undo: the value before the drag";
}
