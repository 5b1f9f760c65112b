#include <gtest/gtest.h>

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/PlugBase.h"
#include "Platform/os/IdleRunLoop.h"
#include "tests/support/EventCount.h"

namespace {

PlugParameter threadIdleTable[] = {{"Level", "", 0.5f, 0, 1, kCurveLinear, 0, 0}};

class TickingEffect : public PlugBase {
public:
    TickingEffect() : PlugBase(nullptr, 1, 1, 0x5469636B, threadIdleTable, 0) {}
    void idle() override { ticks.add(); }
    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}
    EventCount ticks;
};

}  // namespace

// Without a host run loop the instances idle on the loop's own timer thread.
TEST(IdleTimerThread, OwnTimerGivesIdleUntilTheLastInstanceLeaves)
{
    TickingEffect first, second;
    addIdleInstance(&first);
    addIdleInstance(&second);
    first.ticks.waitFor(3);
    second.ticks.waitFor(3);
    removeIdleInstance(&first);
    EXPECT_TRUE(IdleRunLoop::isRunning());
    // Three more firings for the second: the first had as many chances to tick.
    const int firstTicks = first.ticks.count();
    second.ticks.waitFor(second.ticks.count() + 3);
    EXPECT_EQ(first.ticks.count(), firstTicks);
    removeIdleInstance(&second);
    EXPECT_FALSE(IdleRunLoop::isRunning());
}
