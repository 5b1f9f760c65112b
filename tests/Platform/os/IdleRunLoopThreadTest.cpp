#include <gtest/gtest.h>

#include <memory>

#include "Platform/os/IdleRunLoop.h"
#include "tests/support/EventCount.h"

namespace {

// Runs a second loop for three firings: time enough for a first loop's
// timer to fire again, had it not been stopped.
void runAnotherLoopThreeTimes()
{
    auto fired = std::make_shared<EventCount>();
    ASSERT_TRUE(IdleRunLoop::start([fired] { fired->add(); }));
    fired->waitFor(3);
    IdleRunLoop::stop();
}

}  // namespace

// Without a host timer the loop runs on a thread of its own.
TEST(IdleRunLoopThread, OwnTimerFiresUntilStopped)
{
    auto fired = std::make_shared<EventCount>();
    ASSERT_TRUE(IdleRunLoop::start([fired] { fired->add(); }));
    fired->waitFor(3);
    IdleRunLoop::stop();
    EXPECT_FALSE(IdleRunLoop::isRunning());
    const int after = fired->count();
    runAnotherLoopThreeTimes();
    EXPECT_EQ(fired->count(), after);
}

TEST(IdleRunLoopThread, AFiringMayStopTheLoop)
{
    auto fired = std::make_shared<EventCount>();
    ASSERT_TRUE(IdleRunLoop::start([fired] {
        IdleRunLoop::stop();
        fired->add();
    }));
    fired->waitFor(1);
    EXPECT_FALSE(IdleRunLoop::isRunning());
    runAnotherLoopThreeTimes();
    EXPECT_EQ(fired->count(), 1);
}
