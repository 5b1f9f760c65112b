// A scale chosen by a selection record (the scale list, MIDI) against the
// host's parameter passes: the edit worker never writes the Scale or Morph
// Scale parameter, the main thread's idle moves it to the selection, and no
// pass in between selects the old scale again.
#include "Libraries/PlugBase/IdleTimer.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <atomic>
#include <thread>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class ScaleSelection : public ::testing::Test {
protected:
    ScaleSelection()
    {
        removeIdleInstance(plug.get());
        for (int position : {1, 2}) plug->insertNewScale(position);
        waitForWorker(*plug);
        plug->clearHistories();
    }
    // A parameter change as the host makes it inside its process call.
    void hostSets(int32_t parameter, float normalised)
    {
        std::thread audio([&] {
            PlugBase::AudioThreadScope scope;
            plug->setParameter(parameter, normalised);
        });
        audio.join();
    }
    int named(int32_t parameter) { return static_cast<int>(std::lround(plug->getPlain(parameter))); }
    void select(int scale, int which)
    {
        plug->postEntry(std::make_unique<ScaleEDLEntry>(scale, which));
        waitForWorker(*plug);
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
};

}  // namespace

TEST_F(ScaleSelection, APassBeforeTheParameterFollowsKeepsTheSelection)
{
    ASSERT_EQ(plug->scaleCount(), 3);
    select(2, 0);
    select(1, 1);
    ASSERT_EQ(plug->activeIndex.load(), 2);
    // Another parameter's change runs a pass while the Scale parameter
    // still names the old scale.
    plug->parametersChanged(false);
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 2);
    EXPECT_EQ(plug->morphIndex.load(), 1);

    plug->idle();
    waitForWorker(*plug);
    EXPECT_EQ(named(kParamScale), 2);
    EXPECT_EQ(named(kParamMorphScale), 1);
    hostSets(kParamSynthLevel, 0.25f);
    plug->idle();
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 2);
    EXPECT_EQ(plug->morphIndex.load(), 1);
    EXPECT_TRUE(plug->undoHistory.empty()) << "following a selection is no edit";
}

TEST_F(ScaleSelection, TheHostsLaterValueWins)
{
    select(2, 0);
    hostSets(kParamScale, plug->toNormalised(kParamScale, 1.0f));
    plug->idle();
    waitForWorker(*plug);
    plug->idle();
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(named(kParamScale), 1);
}

// The host's passes run on its audio thread while selections arrive and the
// main thread idles; once everything settles the last selection stands and
// the parameters name it.
TEST_F(ScaleSelection, SelectionsAndHostPassesOnTheirOwnThreads)
{
    std::atomic<bool> running{true};
    std::thread audio([&] {
        PlugBase::AudioThreadScope scope;
        float level = 0.0f;
        while (running.load()) {
            level = level > 0.9f ? 0.0f : level + 0.01f;
            plug->setParameter(kParamSynthLevel, level);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 60; ++round) {
        plug->postEntry(std::make_unique<ScaleEDLEntry>(round % 3, 0));
        plug->idle();
    }
    running.store(false);
    audio.join();
    select(1, 0);
    select(2, 1);
    for (int settle = 0; settle < 3; ++settle) {
        plug->idle();
        waitForWorker(*plug);
    }
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(plug->morphIndex.load(), 2);
    EXPECT_EQ(named(kParamScale), 1);
    EXPECT_EQ(named(kParamMorphScale), 2);
}
