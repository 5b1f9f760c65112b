// Wheel gestures on the UI timer, with a clock the test sets: steps make one
// host gesture that the frame's idle step ends 250 ms after the last.

#include "KitFixtures.h"

#include "Platform/kit/CFrame.h"
#include "Platform/kit/WheelGestureClock.h"

#include <gtest/gtest.h>

namespace {

int64_t now = 0;
int64_t testClock() { return now; }

// A value control whose wheel handler steps its value.
class WheelControl : public CControl {
public:
    using CControl::CControl;
    bool onWheel(const CPoint&, float distance, int32_t buttons) override { return wheelStep(distance, buttons); }
};

struct GestureFixture : ::testing::Test {
    LoggingEditor editor;
    CFrame* frame = new CFrame({0, 0, 200, 100}, nullptr, &editor);
    WheelControl* a = new WheelControl({0, 0, 50, 50}, nullptr, 1);
    WheelControl* b = new WheelControl({100, 0, 150, 50}, nullptr, 2);

    GestureFixture()
    {
        now = 1000;
        setWheelGestureClock(testClock);
        frame->addView(a);
        frame->addView(b);
    }
    ~GestureFixture() override
    {
        frame->forget();
        setWheelGestureClock(nullptr);
    }
    void wheel(CControl* c) { c->onWheel({}, 1, 0); }
    // The UI timer fires ms later.
    void idleAfter(int64_t ms)
    {
        now += ms;
        frame->idle();
    }
    using Log = std::vector<std::string>;
};

TEST_F(GestureFixture, TenStepsFiftyMillisecondsApartMakeOneGestureThatEnds250AfterTheLast)
{
    for (int step = 0; step < 10; ++step) {
        wheel(a);
        if (step < 9) idleAfter(50);
    }
    idleAfter(249);
    EXPECT_EQ(editor.entries(), (Log{"b1"}));
    EXPECT_TRUE(a->isWheelGestureRunning());
    idleAfter(1);
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1"}));
    EXPECT_FALSE(a->isWheelGestureRunning());
}

TEST_F(GestureFixture, StepsFurtherApartThanTheQuietTimeMakeTwoGestures)
{
    wheel(a);
    idleAfter(250);
    wheel(a);
    idleAfter(250);
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b1", "e1"}));
}

TEST_F(GestureFixture, AStepOnAnotherControlEndsTheRunningGestureFirst)
{
    wheel(a);
    idleAfter(10);
    wheel(b);
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b2"}));
    idleAfter(250);
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b2", "e2"}));
}

// A drag or a reset click on another control within the quiet time: the
// wheel gesture ends before that gesture begins.
TEST_F(GestureFixture, AnyGestureOnAnotherControlEndsTheRunningWheelGestureFirst)
{
    wheel(a);
    idleAfter(10);
    b->beginEdit();
    b->endEdit();
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b2", "e2"}));
    EXPECT_FALSE(a->isWheelGestureRunning());
}

TEST_F(GestureFixture, RemovingOrDestroyingAControlDuringItsGestureFreesTheSlot)
{
    wheel(a);
    frame->removeView(a);
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1"}));
    auto* loose = new WheelControl({0, 0, 10, 10}, nullptr, 3);
    wheel(loose);
    loose->forget();
    wheel(b);  // the gesture slot is free again
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b2"}));
    idleAfter(250);
    EXPECT_EQ(editor.entries(), (Log{"b1", "e1", "b2", "e2"}));
}

// A control destroyed during its wheel gesture ends it: its listener hears
// the end of the edit it heard begin.
TEST_F(GestureFixture, DestroyingAControlDuringItsGestureEndsTheEdit)
{
    struct EditListener : CControlListener {
        void valueChanged(CControl*) override {}
        void controlBeginEdit(CControl*) override { log.push_back("begin"); }
        void controlEndEdit(CControl*) override { log.push_back("end"); }
        Log log;
    } listener;
    auto* loose = new WheelControl({0, 0, 10, 10}, &listener, 3);
    wheel(loose);
    EXPECT_EQ(listener.log, (Log{"begin"}));
    loose->forget();
    EXPECT_EQ(listener.log, (Log{"begin", "end"}));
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
    idleAfter(250);
}

}  // namespace
