// Gestures, undo and redo arrive on several threads at once (the main thread,
// the editor's wheel-gesture thread, the edit worker): the stacks stay whole.
#include <gtest/gtest.h>

#include <thread>

#include "PlugBaseTestEffect.h"

namespace {

TEST(PlugBaseUndoThreads, ConcurrentGesturesAndUndoKeepTheStacksWhole)
{
    TestEffect effect(1, 0);
    constexpr int kRounds = 400;
    std::thread gestures([&] {
        for (int i = 0; i < kRounds; ++i) {
            effect.beginUndoGroup();
            effect.setValueWithGesture(kGain, false, static_cast<float>(i % 10) / 10.0f);
            effect.setValueWithGesture(kMix, false, static_cast<float>(i % 7) / 7.0f);
            effect.endUndoGroup();
        }
    });
    std::thread wheel([&] {
        for (int i = 0; i < kRounds; ++i) effect.setValueWithGesture(kTime, false, static_cast<float>(i % 5) / 5.0f);
    });
    for (int i = 0; i < kRounds; ++i) {
        effect.undo();
        if (i % 3 == 0) effect.redo();
        effect.getParameter(kGain);
    }
    gestures.join();
    wheel.join();

    // Every entry is a marker or a parameter of the gestures, and undoing
    // everything leaves an empty undo stack.
    for (const UndoEntry& entry : effect.undoEntries())
        EXPECT_TRUE(entry.index == kUndoGroupBegin || entry.index == kUndoGroupEnd || entry.index == kGain ||
                    entry.index == kMix || entry.index == kTime);
    while (effect.canUndo()) effect.undo();
    EXPECT_TRUE(effect.undoEntries().empty());
}

TEST(PlugBaseUndoThreads, ParametersSetOnTwoThreads)
{
    TestEffect effect(1, 0);
    std::thread audio([&] {
        for (int i = 0; i < 2000; ++i) effect.setParameter(kGain, static_cast<float>(i % 100) / 100.0f);
    });
    for (int i = 0; i < 2000; ++i) {
        const float value = effect.getParameter(kGain);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        effect.setParameter(kMix, 0.5f);
    }
    audio.join();
}

TEST(PlugBaseUndoThreads, InstancesMadeOnTwoThreadsShareTheTable)
{
    std::thread other([] {
        for (int i = 0; i < 20; ++i) TestEffect effect(1, 0);
    });
    for (int i = 0; i < 20; ++i) {
        TestEffect effect(1, 0);
        EXPECT_FLOAT_EQ(effect.getDefaultNormalised(kMode), 0.4f);
    }
    other.join();
}

}  // namespace
