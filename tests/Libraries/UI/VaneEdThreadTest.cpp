// Values recorded from other threads while the UI thread ticks: nothing is
// torn or lost, and the last value of each tag shows after the writers stop.

#include "VaneEdFixtures.h"

#include <atomic>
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

}  // namespace
