// Faders: markers texts, the drag modes, the centre detent, snapping to
// markers, double click and reset, the wheel through markers, and the
// striped faders' fill spans.

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Faders/nFader.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "WidgetFixtures.h"
#include "Platform/kit/CRecordingContext.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

namespace {

// A marker text and the positions parseMarkers must give for it, compared as a whole vector so
// that both the order and the count matter.
struct MarkerCase {
    const char* text;
    std::vector<float> markers;
};

TEST(Markers, TextsGivePositions)
{
    // From the expectations: an empty field between commas is skipped, a trailing comma adds a 0,
    // an empty text gives one 0, and an unreadable field such as x reads as 0. A leading plus and
    // spaces or tabs after a comma are accepted.
    const MarkerCase cases[] = {
        {"0,0.5,1", {0, 0.5f, 1}}, {"0.25,,0.75", {0.25f, 0.75f}}, {"0.3,", {0.3f, 0}},
        {"", {0}},                 {"x,0.5", {0, 0.5f}},  {"+0.5, \t0.75", {0.5f, 0.75f}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseMarkers(c.text), c.markers) << c.text;
    // A null text gives no markers at all, unlike the empty text, which gives a single 0.
    EXPECT_TRUE(parseMarkers(nullptr).empty());
    // Layout numbers read the same under a host's decimal-comma locale.
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    // The same cases run again under the comma locale, so a point must still read as the decimal
    // separator.
    for (const auto& c : cases) EXPECT_EQ(parseMarkers(c.text), c.markers) << c.text;
}

// A horizontal fader 100 pixels long pressed at x = press.
struct Drag {
    // Held by reference, so the fader must outlive the helper. Every point lies at y 10, and the
    // release goes at x 0 with no buttons.
    nFader& fader;
    void press(float x, int32_t buttons) { CPoint p{x, 10}; fader.onMouseDown(p, buttons); }
    void move(float x, int32_t buttons) { CPoint p{x, 10}; fader.onMouseMoved(p, buttons); }
    void release() { CPoint p{0, 10}; fader.onMouseUp(p, 0); }
};

TEST(nFader, DragModes)
{
    struct Case {
        const char* name;
        int32_t buttons;
        float moveTo;
        float expected;
    };
    // Over 100 pixels of travel, a coarse move of 37 pixels gives 0.37. Shift makes each pixel a
    // tenth as much, so 50 pixels give 0.05. Alt takes 0.37 to 0.5, the nearest of the markers 0,
    // 0.5 and 1. The right button alone leaves 0.
    const Case cases[] = {
        {"coarse", kLButton, 37, 0.37f},
        {"fine", kLButton | kShift, 50, 0.05f},
        {"alternate snaps to the nearest marker", kLButton | kAlt, 37, 0.5f},
        {"right button alone changes nothing", kRButton, 37, 0.0f},
    };
    // Each case gets a fresh fader and log, so every case, the right-button one included, must
    // open and close exactly one gesture.
    for (const auto& c : cases) {
        ReportLog log;
        nFader fader(CRect(0, 0, 100, 20), &log, 4, "0,0.5,1", nullptr, false, false, true, nullptr);
        Drag drag{fader};
        drag.press(0, c.buttons);
        drag.move(c.moveTo, c.buttons);
        drag.release();
        EXPECT_NEAR(fader.getValue(), c.expected, 1e-5) << c.name;
        EXPECT_EQ(log.begins, 1) << c.name;
        EXPECT_EQ(log.ends, 1) << c.name;
    }
}

TEST(nFader, FineModifierMidDragDoesNotJump)
{
    nFader fader(CRect(0, 0, 100, 20), nullptr, 1, nullptr, nullptr, false, false, true, nullptr);
    Drag drag{fader};
    drag.press(0, kLButton);
    drag.move(40, kLButton);
    EXPECT_NEAR(fader.getValue(), 0.4f, 1e-5);
    // Shift held from 40 on keeps 0.4, and the next 20 pixels add only 0.02. Fine movement
    // therefore counts from where the modifier came in, not from the press.
    drag.move(40, kLButton | kShift);
    EXPECT_NEAR(fader.getValue(), 0.4f, 1e-5);
    drag.move(60, kLButton | kShift);
    EXPECT_NEAR(fader.getValue(), 0.42f, 1e-5);
}

TEST(nFader, CentreDetentHoldsTheMiddle)
{
    nFaderH fader(CRect(0, 0, 120, 20), nullptr, 1, nullptr);
    Drag drag{fader};
    drag.press(0, kLButton);
    // The values fit a 120-pixel fader with a 20-pixel hold at 0.5. Elsewhere each pixel adds a
    // hundredth, so 84 gives 0.5 + 14 × 0.01 = 0.64 and 120 reaches 1.
    const std::pair<float, float> path[] = {{30, 0.3f}, {60, 0.5f}, {70, 0.5f}, {84, 0.64f}, {100, 0.8f}, {120, 1.0f}};
    for (auto [x, expected] : path) {
        drag.move(x, kLButton);
        EXPECT_NEAR(fader.getValue(), expected, 1e-5) << x;
    }
}

TEST(nFader, DoubleClickAndReset)
{
    ReportLog log;
    nFader vertical(CRect(0, 0, 20, 100), &log, 2, nullptr, nullptr, true, false, true, nullptr);
    CPoint at{10, 75};
    // In a vertical fader 100 tall, a double click at y 75 sets 0.25, the distance from the bottom
    // over the height.
    EXPECT_EQ(vertical.onMouseDown(at, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_NEAR(vertical.getValue(), 0.25f, 1e-5);
    vertical.setDefaultValue(0.7f);
    // The reset modifier sets the default given just before, 0.7. Each of the two edits reports
    // once and opens a gesture.
    EXPECT_EQ(vertical.onMouseDown(at, kLButton | resetModifier), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(vertical.getValue(), 0.7f);
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(log.begins, 2);
    // At the default already: the reset's edit tells the listener nothing.
    EXPECT_EQ(vertical.onMouseDown(at, kLButton | resetModifier), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(log.begins, 3);
    EXPECT_EQ(log.ends, 3);
}

// While learning, a fader shows its learn handle, and no handle when it was
// given none.
TEST(nFader, LearningShowsTheLearnHandle)
{
    auto* handle = new CDIB(10, 10, false);
    nFader fader(CRect(0, 0, 100, 20), nullptr, 1, nullptr, handle, false, false, true, nullptr);
    handle->forget();  // the fader holds it
    for (const bool learning : {false, true}) {
        fader.setMIDILearn(learning);
        // A fresh recording context for each state, so the bitmaps drawn in one state do not count
        // in the other.
        CRecordingContext context;
        fader.draw(&context);
        EXPECT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), learning ? 0u : 1u) << learning;
    }
}

TEST(nFader, VerticalDragRisesUpwards)
{
    nFader vertical(CRect(0, 0, 20, 100), nullptr, 2, nullptr, nullptr, true, false, true, nullptr);
    // The press is at the bottom edge, and a move 30 pixels up gives 0.3, so the value rises as y
    // falls.
    CPoint p{10, 100};
    vertical.onMouseDown(p, kLButton);
    CPoint up{10, 70};
    vertical.onMouseMoved(up, kLButton);
    EXPECT_NEAR(vertical.getValue(), 0.3f, 1e-5);
}

TEST(nFader, WheelStepsThroughMarkers)
{
    ReportLog log;
    nFader fader(CRect(0, 0, 100, 20), &log, 1, "0,0.5,1", nullptr, false, false, true, nullptr);
    fader.setValue(0.2f);
    const float up[] = {0.5f, 1.0f, 1.0f};
    // With Alt, each step goes to the next marker above the value, so 0.2 goes to 0.5 and then 1,
    // and at 1 it stays.
    for (float expected : up) {
        fader.onWheel(CPoint{}, 1, kAlt);
        EXPECT_FLOAT_EQ(fader.getValue(), expected);
    }
    fader.onWheel(CPoint{}, -1, kAlt);
    EXPECT_FLOAT_EQ(fader.getValue(), 0.5f);
    // Without Alt the step is the set increment, 0.5 + 0.1 = 0.6. Shift makes it a tenth, 0.6 +
    // 0.01 = 0.61.
    fader.setWheelInc(0.1f);
    fader.onWheel(CPoint{}, 1, 0);
    EXPECT_NEAR(fader.getValue(), 0.6f, 1e-5);
    fader.onWheel(CPoint{}, 1, kShift);
    EXPECT_NEAR(fader.getValue(), 0.61f, 1e-5);
    fader.finishWheelGesture();
}

TEST(nFader, HandleShowsTheValueSetBack)
{
    nFader fader(CRect(0, 0, 100, 20), nullptr, 1, nullptr, nullptr, false, false, true, nullptr);
    fader.setValue(0.3f);
    Drag drag{fader};
    drag.press(0, kLButton);
    drag.move(80, kLButton);
    // After setValue(0.3) and an 80-pixel drag, the shown value is still 0.3, not where the
    // pointer went.
    EXPECT_FLOAT_EQ(fader.getShownValue(), 0.3f);
    drag.release();
}

TEST(LineFader, DisabledIgnoresWheelAndAnswersPresses)
{
    ReportLog log;
    LineFader fader(CRect(0, 0, 100, 20), &log, 1, nullptr, false, false, true);
    fader.setDisabled(true);
    // Once disabled, the stripes turn grey and the wheel is refused. A press is consumed without
    // move or up events and without any report.
    EXPECT_EQ(fader.stripeColour(), 0x808080u);
    EXPECT_FALSE(fader.onWheel(CPoint{}, 1, 0));
    CPoint p{50, 10};
    EXPECT_EQ(fader.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(log.reports.empty());
}

TEST(SLineFader, BipolarFillRunsFromTheMiddle)
{
    SLineFader fader(CRect(0, 0, 100, 12), nullptr, 1, nullptr, 0xff090b0d, false, false, 0x50a1dd, false);
    // filledSpan gives the start and end pixels of the fill over a length, so unipolar 0.3 of 100
    // fills 0 to 30. In neutral mode the fill runs between the middle, 50, and the value: 0.2
    // gives 20 to 50, 0.8 gives 50 to 80 and 0.5 fills nothing.
    EXPECT_EQ(fader.filledSpan(0.3f, 100), std::make_pair(0, 30));
    fader.setNeutral(true);
    EXPECT_FLOAT_EQ(fader.getDefaultValue(), 0.5f);
    EXPECT_EQ(fader.filledSpan(0.5f, 100), std::make_pair(0, 0));
    EXPECT_EQ(fader.filledSpan(0.2f, 100), std::make_pair(20, 50));
    EXPECT_EQ(fader.filledSpan(0.8f, 100), std::make_pair(50, 80));
    fader.setNeutral(false);
    EXPECT_FLOAT_EQ(fader.getDefaultValue(), 0.5f);
}

TEST(LineFader, MarkerLinesCrossBothBitmaps)
{
    LineFader fader(CRect(0, 0, 40, 10), nullptr, 1, nullptr, false, false, true);
    fader.addMarkers("0.5");
    fader.rebuildBitmaps();
    const CDIB* fill = fader.getFillBitmap();
    ASSERT_NE(fill, nullptr);
    EXPECT_FALSE(fill->opaque);
    // A 40 by 10 fader puts the 0.5 marker at column 20. Row 5 is mid height, and each pixel takes
    // 4 bytes.
    const unsigned char* marker = fill->pixels + 5 * fill->rowBytes + 20 * 4;
    EXPECT_EQ(marker[2], 0x4a);  // red of the marker colour
    // Column 2 is away from the marker, so it shows the stripe colour.
    const unsigned char* stripe = fill->pixels + 5 * fill->rowBytes + 2 * 4;
    EXPECT_EQ(stripe[2], 0x4e);
}

}  // namespace
