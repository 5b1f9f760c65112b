#include <gtest/gtest.h>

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
