#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/PlugBase.h"
#include "Platform/os/IdleRunLoop.h"

namespace {

PlugParameter threadIdleTable[] = {{"Level", "", 0.5f, 0, 1, kCurveLinear, 0, 0}};

class TickingEffect : public PlugBase {
public:
    TickingEffect() : PlugBase(nullptr, 1, 1, 0x5469636B, threadIdleTable, 0) {}
    void idle() override { ++ticks; }
    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}
    std::atomic<int> ticks{0};
};

}  // namespace

// Without a host run loop the instances idle on the loop's own timer thread.
TEST(IdleTimerThread, OwnTimerGivesIdleUntilTheLastInstanceLeaves)
{
    TickingEffect first, second;
    addIdleInstance(&first);
    addIdleInstance(&second);
    for (int i = 0; i < 500 && (first.ticks < 3 || second.ticks < 3); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(first.ticks.load(), 3);
    removeIdleInstance(&first);
    EXPECT_TRUE(IdleRunLoop::isRunning());
    int firstTicks = first.ticks;
    int secondTicks = second.ticks;
    for (int i = 0; i < 500 && second.ticks < secondTicks + 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(second.ticks.load(), secondTicks + 3);
    EXPECT_EQ(first.ticks.load(), firstTicks);
    removeIdleInstance(&second);
    EXPECT_FALSE(IdleRunLoop::isRunning());
}
