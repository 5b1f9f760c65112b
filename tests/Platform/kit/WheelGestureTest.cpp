// Wheel gestures with a hand-stepped clock: each tick the test hands out is
// one quiet millisecond of the gesture thread.

#include "KitFixtures.h"

#include "Platform/kit/CFrame.h"
#include "Platform/kit/WheelGestureTicker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace {

class SteppedTicker : public WheelGestureTicker {
public:
    void tick() override
    {
        std::unique_lock lock(mutex);
        waiting = true;
        changed.notify_all();
        changed.wait(lock, [&] { return credits > 0; });
        waiting = false;
        --credits;
        changed.notify_all();
    }
    void finished() override
    {
        std::lock_guard lock(mutex);
        ++finishedCount;
        changed.notify_all();
    }
    // Hands out n ticks and returns once they are used and the thread waits
    // for the next one (or has finished).
    void advance(int n)
    {
        std::unique_lock lock(mutex);
        int finishedBefore = finishedCount;
        credits += n;
        changed.notify_all();
        changed.wait(lock, [&] { return credits == 0 && (waiting || finishedCount > finishedBefore); });
    }
    void waitFinished(int count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finishedCount >= count; });
    }
    int finishedGestures()
    {
        std::lock_guard lock(mutex);
        return finishedCount;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int credits = 0;
    int finishedCount = 0;
    bool waiting = false;
};

// A value control whose wheel handler steps its value.
class WheelControl : public CControl {
public:
    using CControl::CControl;
    bool onWheel(const CPoint&, float distance, int32_t buttons) override { return wheelStep(distance, buttons); }
};

struct GestureFixture : ::testing::Test {
    SteppedTicker ticker;
    LoggingEditor editor;
    CFrame* frame = new CFrame({0, 0, 200, 100}, nullptr, &editor);
    WheelControl* a = new WheelControl({0, 0, 50, 50}, nullptr, 1);
    WheelControl* b = new WheelControl({100, 0, 150, 50}, nullptr, 2);

    GestureFixture()
    {
        setWheelGestureTicker(&ticker);
        frame->addView(a);
        frame->addView(b);
    }
    ~GestureFixture() override
    {
        frame->forget();
        setWheelGestureTicker(nullptr);
    }
    void wheel(CControl* c) { c->onWheel({}, 1, 0); }
    using Log = std::vector<std::string>;
};

TEST_F(GestureFixture, TenStepsFiftyTicksApartMakeOneGestureThatEnds250TicksAfterTheLast)
{
    for (int step = 0; step < 10; ++step) {
        wheel(a);
        if (step < 9) ticker.advance(50);
    }
    ticker.advance(249);
    frame->idle();
    EXPECT_EQ(ticker.finishedGestures(), 0);
    EXPECT_EQ(editor.entries(), (Log{"b1"}));
    ticker.advance(1);
    ticker.waitFinished(1);
    EXPECT_EQ(editor.entries(), (Log{"b1"}));  // the end waits for the main thread
    frame->idle();
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1"}));
}

TEST_F(GestureFixture, StepsFurtherApartThanTheQuietTimeMakeTwoGestures)
{
    wheel(a);
    ticker.advance(250);
    ticker.waitFinished(1);
    frame->idle();
    wheel(a);
    ticker.advance(250);
    ticker.waitFinished(2);
    frame->idle();
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b1", "e1"}));
}

TEST_F(GestureFixture, AStepOnAnotherControlBeginsOnlyAfterTheRunningGestureEnded)
{
    wheel(a);
    std::thread other([&] { wheel(b); });
    ticker.advance(250);
    other.join();
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b2"}));
    ticker.advance(250);
    ticker.waitFinished(2);
    frame->idle();
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b2", "e2"}));
}

TEST_F(GestureFixture, RemovingAControlDuringItsGestureWaitsForItAndSendsTheEnd)
{
    wheel(a);
    std::thread remover([&] { frame->removeView(a); });
    ticker.advance(250);
    remover.join();
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1"}));
    wheel(b);  // the gesture slot is free again
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b2"}));
    ticker.advance(250);
    ticker.waitFinished(2);
}

TEST_F(GestureFixture, DestroyingAFreeControlDuringItsGestureWaitsAndFreesTheSlot)
{
    auto* loose = new WheelControl({0, 0, 10, 10}, nullptr, 3);
    wheel(loose);
    std::thread destroyer([&] { loose->forget(); });
    ticker.advance(250);
    destroyer.join();
    wheel(b);
    EXPECT_EQ(editor.entries(), (Log{"b2"}));
    ticker.advance(250);
    ticker.waitFinished(2);
}

TEST_F(GestureFixture, ACopyOfAControlInAGestureStartsIdle)
{
    wheel(a);
    ASSERT_TRUE(a->isWheelGestureRunning());
    WheelControl copy(*a);
    EXPECT_FALSE(copy.isWheelGestureRunning());
    EXPECT_EQ(copy.getTag(), 1);
    WheelControl assigned({}, nullptr, 0);
    assigned = copy;
    EXPECT_FALSE(assigned.isWheelGestureRunning());
    ticker.advance(250);
    ticker.waitFinished(1);
}

}  // namespace
