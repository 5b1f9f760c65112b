#include <gtest/gtest.h>

#include <functional>

#include "Platform/gl/DisplayLink.h"

TEST(DisplayLink, ManualSourceTicksOnlyWhileRunning)
{
    auto manual = std::make_shared<ManualTimerSource>();
    DisplayLink link(manual);
    int ticks = 0;
    ASSERT_TRUE(link.start([&] { ++ticks; }));
    EXPECT_EQ(manual->interval(), DisplayLink::kIntervalMs);
    manual->fire();
    manual->fire();
    link.stop();
    EXPECT_FALSE(manual->fire());
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(link.isRunning());
}

// A host view's run-loop timer is taken while it is offered; afterwards the
// link falls back to a thread of its own.
TEST(DisplayLink, TakesTheHostTimerWhileOffered)
{
    auto host = std::make_shared<ManualTimerSource>();
    int made = 0;
    int view = 0, otherView = 0;
    DisplayLink::offerHostTimers(&view, [&] {
        ++made;
        return host;
    });
    int ticks = 0;
    {
        DisplayLink link;
        ASSERT_TRUE(link.start([&] { ++ticks; }));
        EXPECT_TRUE(host->fire());
    }
    EXPECT_FALSE(host->isRunning());
    DisplayLink::withdrawHostTimers(&otherView);  // not the offer's owner: the offer stays
    DisplayLink stillHost;
    EXPECT_EQ(made, 2);
    DisplayLink::withdrawHostTimers(&view);
    DisplayLink own;
    EXPECT_EQ(made, 2);
    EXPECT_EQ(ticks, 1);
}

// Two instances' views: the second closing leaves the first's offer, so
// links the first makes afterwards still tick on its host's loop.
TEST(DisplayLink, AClosingViewLeavesTheOtherViewsOffer)
{
    int first = 0, second = 0, firstView = 0, secondView = 0;
    DisplayLink::offerHostTimers(&firstView, [&] {
        ++first;
        return std::make_shared<ManualTimerSource>();
    });
    DisplayLink::offerHostTimers(&secondView, [&] {
        ++second;
        return std::make_shared<ManualTimerSource>();
    });
    { DisplayLink link; }
    DisplayLink::withdrawHostTimers(&secondView);
    { DisplayLink link; }
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    DisplayLink::withdrawHostTimers(&firstView);
}

TEST(DisplayLink, NoTickFunctionDoesNotStart)
{
    DisplayLink link(std::make_shared<ManualTimerSource>());
    EXPECT_FALSE(link.start(nullptr));
    EXPECT_FALSE(link.isRunning());
}

// A resting link makes no wake-ups; while every running link rests the
// shared idle timer slows to the resting rate (from its next firing), and
// any link waking (or the last resting one stopping) brings the usual rate
// back.
TEST(DisplayLink, RestingStopsItsTimerAndSlowsTheIdleTimerWhileAllRest)
{
    ManualTimerSource idleHost;
    IdleRunLoop::offerHostTimer(&idleHost);
    ASSERT_TRUE(IdleRunLoop::start([] {}));
    auto first = std::make_shared<ManualTimerSource>(), second = std::make_shared<ManualTimerSource>();
    DisplayLink a(first), b(second);
    int ticks = 0;
    ASSERT_TRUE(a.start([&] { ++ticks; }));
    ASSERT_TRUE(b.start([&] { ++ticks; }));
    struct Step {
        const char* what;
        std::function<void()> act;
        bool firstTicks;
        int idleInterval;
    } steps[] = {
        {"one rests", [&] { a.rest(); }, false, IdleRunLoop::kIntervalMs},
        {"both rest", [&] { b.rest(); }, false, IdleRunLoop::kRestingIntervalMs},
        {"one wakes", [&] { a.wake(); }, true, IdleRunLoop::kIntervalMs},
        {"the awake one stops", [&] { a.stop(); }, false, IdleRunLoop::kRestingIntervalMs},
        {"the last one stops", [&] { b.stop(); }, false, IdleRunLoop::kIntervalMs},
    };
    for (const Step& step : steps) {
        step.act();
        ASSERT_TRUE(idleHost.fire()) << step.what;
        EXPECT_EQ(first->isRunning(), step.firstTicks) << step.what;
        EXPECT_EQ(idleHost.interval(), step.idleInterval) << step.what;
        EXPECT_EQ(IdleRunLoop::currentInterval(), step.idleInterval) << step.what;
    }
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(first->interval(), DisplayLink::kIntervalMs);
    IdleRunLoop::stop();
    IdleRunLoop::withdrawHostTimer(&idleHost);
}
