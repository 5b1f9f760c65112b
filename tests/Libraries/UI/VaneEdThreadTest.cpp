// Values recorded from other threads while the UI thread ticks: nothing is
// torn or lost, and the last value of each tag shows after the writers stop.
// Undo marks from the host's thread while the editor opens on its own.

#include "VaneEdFixtures.h"

#include <atomic>
#include <latch>
#include <thread>

namespace {

TEST_F(VaneEdFixture, ValuesFromOtherThreadsReachTheirViewsAtTheNextTick)
{
    open(R"(<root>
<CTextEdit x=10 y=40 width=100 height=20 tag=kLevel/>
<CTextEdit x=10 y=70 width=100 height=20 tag=kSix/>
</root>)");
    editor->tickAt(1000);
    std::atomic<bool> go{false};
    auto writer = [&](int tag, float last) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 20000; ++i) editor->setParameter(tag, float(i % 7) / 7.0f);
        editor->setParameter(tag, last);
    };
    std::thread first(writer, kLevel, 0.25f);
    std::thread second(writer, 300, 0.75f);  // a tracked editor tag without a view
    go.store(true);
    for (int64_t ms = 1034; ms < 1034 + 34 * 200; ms += 34) {
        editor->tickAt(ms);
        const float shown = firstWithTag(kLevel)->getValue();
        ASSERT_TRUE(shown >= 0.0f && shown < 1.0f) << shown;  // never a torn value
    }
    first.join();
    second.join();
    editor->tickAt(1000000);
    EXPECT_FLOAT_EQ(firstWithTag(kLevel)->getValue(), 0.25f);
}

// The editor opens and closes again on its UI thread while the host's
// thread marks undo steps: each call tells the threads apart without a race,
// and the marks wait for the UI thread's tick.
TEST_F(VaneEdFixture, UndoMarksFromTheHostsThreadWaitWhileTheEditorOpensOnItsOwn)
{
    editor->layoutText = "<root></root>";
    constexpr int kRounds = 100;
    std::latch opened(1);
    std::thread ui([&] {
        editor->open(&editor->window);
        opened.count_down();
        for (int round = 0; round < kRounds; ++round) {
            editor->close();
            editor->open(&editor->window);
        }
        editor->close();
    });
    opened.wait();
    for (int round = 0; round < kRounds; ++round) editor->setParameter(-1003, 0.0f);
    ui.join();
    EXPECT_EQ(editor->presets.takeQueuedUndo().size(), size_t(kRounds));
}

}  // namespace
