#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "Platform/os/IdleRunLoop.h"

// Without a host timer the loop runs on a thread of its own.
TEST(IdleRunLoopThread, OwnTimerFiresUntilStopped)
{
    std::atomic<int> fired{0};
    ASSERT_TRUE(IdleRunLoop::start([&] { ++fired; }));
    for (int i = 0; i < 500 && fired < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    IdleRunLoop::stop();
    EXPECT_GE(fired.load(), 3);
    int after = fired;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(fired.load(), after);
}

TEST(IdleRunLoopThread, AFiringMayStopTheLoop)
{
    std::atomic<int> fired{0};
    ASSERT_TRUE(IdleRunLoop::start([&] {
        ++fired;
        IdleRunLoop::stop();
    }));
    for (int i = 0; i < 500 && IdleRunLoop::isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(IdleRunLoop::isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(fired.load(), 1);
}
