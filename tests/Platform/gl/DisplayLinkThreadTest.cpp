#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

#include "Platform/gl/DisplayLink.h"

// Without a host run loop the link ticks on a thread of its own; stop waits
// for a tick that is running and no tick starts afterwards.
TEST(DisplayLinkThread, StopWaitsForTheRunningTick)
{
    DisplayLink link;
    std::mutex mutex;
    std::condition_variable changed;
    bool inTick = false, release = false;
    std::atomic<int> ticks{0}, finished{0};
    ASSERT_TRUE(link.start([&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++ticks;
        inTick = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        ++finished;
    }));
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return inTick; });
        release = true;
        changed.notify_all();
    }
    link.stop();
    // The tick thread is joined: every tick that started has finished.
    EXPECT_EQ(finished.load(), ticks.load());
    EXPECT_FALSE(link.isRunning());
}
