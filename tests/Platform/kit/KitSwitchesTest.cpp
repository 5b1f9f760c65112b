// Switches, strip pictures, the auto animation, the splash screen and the
// level meter.

#include "KitFixtures.h"

#include "Platform/kit/CAnimations.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/CSplashScreen.h"
#include "Platform/kit/CSwitches.h"
#include "Platform/kit/CVuMeter.h"
#include "Platform/kit/ControlStyles.h"

namespace {

// The values reported, in order, without their tags.
std::vector<float> reportedValues(const LoggingListener& listener)
{
    std::vector<float> values;
    for (auto report : listener.reports) values.push_back(report.value);
    return values;
}

// The strip offsets (y) of the bitmaps a context drew.
std::vector<double> stripOffsets(CRecordingContext& context)
{
    std::vector<double> offsets;
    for (const auto& bitmap : context.ofKind(CRecordingContext::kBitmap)) offsets.push_back(bitmap.bitmapOffset.y);
    return offsets;
}

TEST_F(ControlFixture, SwitchesPickThePartUnderThePointer)
{
    // Four positions over 80 pixels, each 20 long; an image per position.
    auto* vertical = add(new CVerticalSwitch({0, 0, 20, 80}, &listener, 1, 4, 20, 4, nullptr));
    auto* horizontal = add(new CHorizontalSwitch({100, 0, 180, 20}, &listener, 2, 4, 20, 4, nullptr));
    struct Case {
        CControl* control;
        CPoint where;
        float value;
    };
    // Four positions give values 0, 1/3, 2/3 and 1. y 45 falls in part 45/20 = 2, giving 2/3. x
    // 125 is 25 into the horizontal switch, part 1, giving 1/3.
    const Case cases[] = {
        {vertical, {5, 5}, 0.0f},     {vertical, {5, 45}, 2.0f / 3},    {vertical, {5, 79}, 1.0f},
        {horizontal, {119, 5}, 0.0f}, {horizontal, {125, 5}, 1.0f / 3}, {horizontal, {179, 5}, 1.0f},
    };
    for (const Case& c : cases) {
        press(c.where);
        EXPECT_FLOAT_EQ(c.control->getValue(), c.value) << c.where.x << "," << c.where.y;
    }
    // A drag moves it along, beyond the ends it stays at the last part.
    CPoint start{5, 5};
    frame->onMouseDown(start, kLButton);
    CPoint below{5, 200};
    // Far below the switch the value stays at the last part.
    frame->onMouseMoved(below, kLButton);
    frame->onMouseUp(below, kLButton);
    EXPECT_FLOAT_EQ(vertical->getValue(), 1.0f);
    // The drag is one gesture, from b1 to e1.
    EXPECT_EQ(editor.entries().front(), "b1");
    EXPECT_EQ(editor.entries().back(), "e1");
}

TEST_F(ControlFixture, SwitchesShowTheImageOfTheirPosition)
{
    auto* strip = new TestBitmap(20, 60);
    // The plain form counts three images of the view's height in the strip.
    CVerticalSwitch control({0, 0, 20, 20}, nullptr, 0, strip);
    strip->forget();
    // 60 / 20 gives three images, so the values 0, 0.5 and 1 pick images 0, 1 and 2.
    EXPECT_EQ(control.getSubPixmaps(), 3);
    EXPECT_EQ(control.getMaxPositions(), 3);
    CRecordingContext context;
    for (float v : {0.0f, 0.5f, 1.0f}) {
        control.setValue(v);
        control.draw(&context);
    }
    EXPECT_EQ(stripOffsets(context), (std::vector<double>{0, 20, 40}));
}

TEST_F(ControlFixture, RockerSwitchReturnsToTheMiddleOnRelease)
{
    auto* across = add(new CRockerSwitch({0, 0, 40, 20}, &listener, 1, nullptr));
    // Same rocker laid upright: tag 2, 40 tall.
    auto* upright = add(new CRockerSwitch({100, 0, 120, 40}, &listener, 2, nullptr, {}, kVertical));
    EXPECT_FLOAT_EQ(across->getValue(), 0.5f);
    for (CPoint p : {CPoint{5, 5}, CPoint{35, 5}, CPoint{110, 5}, CPoint{110, 35}}) press(p);
    // For the horizontal rocker, the left half reports 0 and the right half 1. For the upright
    // one, the top reports 1 and the bottom 0. Each release reports 0.5, the middle.
    EXPECT_EQ(reportedValues(listener), (std::vector<float>{0, 0.5f, 1, 0.5f, 1, 0.5f, 0, 0.5f}));
    EXPECT_FLOAT_EQ(upright->getValue(), 0.5f);
    // Each press is its own begin/end pair.
    EXPECT_EQ(editor.entries(), (std::vector<std::string>{"b1", "e1", "b1", "e1", "b2", "e2", "b2", "e2"}));
}

TEST_F(ControlFixture, MovieBitmapShowsTheImageOfItsValueAndTakesNoInput)
{
    auto* strip = new TestBitmap(20, 100);
    auto* movie = add(new CMovieBitmap({0, 0, 20, 20}, &listener, 1, 5, 20, strip));
    strip->forget();
    press({5, 5});
    // The press reaches no listener.
    EXPECT_TRUE(listener.reports.empty());
    CRecordingContext context;
    for (float v : {0.0f, 0.5f, 1.0f}) {
        movie->setValue(v);
        movie->draw(&context);
    }
    // Five images give 4 steps: 0.5 × 4 = 2 lands at 40, and 1.0 lands at 80.
    EXPECT_EQ(stripOffsets(context), (std::vector<double>{0, 40, 80}));
}

TEST_F(ControlFixture, AutoAnimationStartsAndStopsOnPressesAndStepsAround)
{
    auto* strip = new TestBitmap(20, 60);
    auto* animation = add(new CAutoAnimation({0, 0, 20, 20}, &listener, 1, strip));
    strip->forget();
    CRecordingContext context;
    animation->draw(&context);
    // The 60-pixel strip holds three 20-pixel images.
    EXPECT_TRUE(stripOffsets(context).empty());  // nothing shows before the start

    press({5, 5});
    EXPECT_TRUE(animation->isRunning());
    for (int step = 0; step < 3; ++step) {
        animation->nextPixmap();
        animation->draw(&context);
    }
    animation->previousPixmap();
    animation->draw(&context);
    // Trace from image 0: next gives 20, next gives 40, next wraps to 0, and previous wraps back
    // to 40.
    EXPECT_EQ(stripOffsets(context), (std::vector<double>{20, 40, 0, 40}));

    press({5, 5});
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(listener.reports.size(), 2u);
    // Starting and stopping are each reported, each inside its own begin/end pair.
    EXPECT_EQ(editor.entries(), (std::vector<std::string>{"b1", "e1", "b1", "e1"}));
}

TEST_F(ControlFixture, SplashScreenShowsOverItsDisplayRectangleUntilTheNextPress)
{
    auto* picture = new TestBitmap(200, 100);
    auto* splash = add(new CSplashScreen({0, 0, 20, 20}, &listener, 1, picture, {100, 100, 300, 200}));
    picture->forget();
    press({5, 5});
    EXPECT_TRUE(splash->isShown());
    // While shown, the view takes the display rectangle as its size, so the next press can land
    // anywhere on the picture.
    EXPECT_EQ(splash->getViewSize(), (CRect{100, 100, 300, 200}));
    CRecordingContext context;
    splash->draw(&context);
    ASSERT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), 1u);

    // A press anywhere on the picture hides it again.
    press({250, 150});
    EXPECT_FALSE(splash->isShown());
    EXPECT_EQ(splash->getViewSize(), (CRect{0, 0, 20, 20}));
    // Showing reports 1 and hiding reports 0; the view returns to its 20-pixel size.
    EXPECT_EQ(reportedValues(listener), (std::vector<float>{1, 0}));
}

TEST_F(ControlFixture, VuMeterLightsTheShareOfItsSegmentsTheValueReaches)
{
    CVuMeter upright({0, 0, 10, 100}, nullptr, nullptr, 10);
    CVuMeter across({0, 0, 100, 10}, nullptr, nullptr, 4, kHorizontal);
    struct Case {
        CVuMeter* meter;
        float value;
        int lit;
        CRect rect;
    };
    // The upright meter has 10 segments of 10 pixels, lit from the bottom: 0.34 lights 3, y
    // 70..100, and 0 leaves an empty rect at the bottom edge. The horizontal meter has 4 segments
    // of 25: 0.5 lights 2, x 0..50.
    const Case cases[] = {
        {&upright, 0.0f, 0, {0, 100, 10, 100}},
        {&upright, 0.34f, 3, {0, 70, 10, 100}},
        {&upright, 1.0f, 10, {0, 0, 10, 100}},
        {&across, 0.5f, 2, {0, 0, 50, 10}},
    };
    for (const Case& c : cases) {
        c.meter->setValue(c.value);
        EXPECT_EQ(c.meter->litLeds(), c.lit) << c.value;
        EXPECT_EQ(c.meter->litRect(), c.rect) << c.value;
    }
    // The on bitmap is drawn from the same place of its picture.
    auto* on = new TestBitmap(10, 100);
    auto* off = new TestBitmap(10, 100);
    CVuMeter meter({0, 0, 10, 100}, on, off, 10);
    on->forget();
    off->forget();
    meter.setValue(0.5f);
    CRecordingContext context;
    meter.draw(&context);
    // 0.5 lights the lower 50 pixels; one bitmap is drawn from y 0 and one from y 50, where the
    // lit part starts in the view.
    EXPECT_EQ(stripOffsets(context), (std::vector<double>{0, 50}));
}

}  // namespace
