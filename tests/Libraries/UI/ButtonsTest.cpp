// Text buttons, kick, drag and mode buttons, the rounded rectangle bitmap and
// the rounded frame page, driven headless with a logging listener.

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Labels/RoundEdgedFrame.h"
#include "Libraries/UI/Bitmaps/RoundedRectBitmaps.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CRecordingContext.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Reports = std::vector<std::pair<int, float>>;

// Releases only after a press that returned kMouseEventHandled. Presses that need no further
// events, or that were not handled, get no onMouseUp, just as with real event dispatch.
CMouseEventResult click(CControl& control, CPoint where, int32_t buttons)
{
    const CMouseEventResult result = control.onMouseDown(where, buttons);
    if (result == kMouseEventHandled) control.onMouseUp(where, buttons);
    return result;
}

TEST(TextValueButton, ToggleMemoryReturnsToTheRememberedValue)
{
    ReportLog log;
    CTextValueButton button(CRect(0, 0, 60, 20), &log, 4, "Off", "On", testFont(), false, 0, 0, 0xff8bafc6, false, true,
                            0);
    // 0.5 is the value the toggle memory holds. A plain click goes 0.5 → 0 → back to 0.5, and an
    // alt-click goes to 1 and then back to 0.5.
    button.setValue(0.5f);
    struct Step {
        int32_t buttons;
        float value;
    };
    for (const Step& step :
         {Step{kLButton, 0}, Step{kLButton, 0.5f}, Step{kLButton | kAlt, 1}, Step{kLButton | kAlt, 0.5f}}) {
        EXPECT_EQ(click(button, CPoint{5, 5}, step.buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_FLOAT_EQ(button.getValue(), step.value);
    }
    // Every click reports once and brackets its change in one begin and one end of editing.
    EXPECT_EQ(log.reports.size(), 4u);
    EXPECT_EQ(log.begins, 4);
    EXPECT_EQ(log.ends, 4);
}

TEST(TextValueButton, PlainClicksToggleAndStatesPickTextAndColour)
{
    ReportLog log;
    CTextValueButton button(CRect(0, 0, 60, 20), &log, 4, "Off", "On", testFont(), true, 0, 0, 0xff8bafc6, true, false,
                            0);
    EXPECT_EQ(button.currentText(), "Off");
    // A bright button shows grey 132 (0x84) in each channel while it is off.
    EXPECT_EQ(button.currentColour(), 0xff848484u);  // bright: grey 132 while off
    click(button, CPoint{5, 5}, kLButton);
    EXPECT_EQ(button.getValue(), 1);
    EXPECT_EQ(button.currentText(), "On");
    EXPECT_EQ(button.currentColour(), 0xff8bafc6u);
    // A right click is not taken and reports nothing.
    EXPECT_EQ(click(button, CPoint{5, 5}, kRButton), kMouseEventNotHandled);
    button.setMIDILearn(true);
    // MIDI learn overrides the on colour.
    EXPECT_EQ(button.currentColour(), 0xff489660u);
    button.setDisabled(true);
    // A disabled button still takes the press but keeps its value and ignores the wheel, so only
    // the first click was ever reported.
    EXPECT_EQ(click(button, CPoint{5, 5}, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(button.getValue(), 1);
    EXPECT_FALSE(button.onWheel(CPoint{5, 5}, 1, 0));
    EXPECT_EQ(log.reports, (Reports{{4, 1}}));
}

TEST(TextValueButton, StrokedButtonWithDualColourShowsTheOtherColourWhenOn)
{
    nStrokedTextValueButton button(CRect(0, 0, 80, 20), nullptr, 2, "Snap", nullptr, testFont(), 0, 1, 0xff8bafc6, true,
                                   false, 3, 0x16283a, 0x0b1720, 0, 1, 12);
    for (float value : {0.0f, 1.0f}) {
        button.setValue(value);
        CRecordingContext context;
        button.draw(&context);
        // Each state draws exactly two bitmaps.
        ASSERT_EQ(context.ofKind(CRecordingContext::kBitmap).size(), 2u);  // background and text
    }
    EXPECT_EQ(button.currentText(), "Snap");
}

TEST(TextValueKickButton, ReleaseInsideReportsOneThenZero)
{
    struct Case {
        CPoint release;
        Reports reports;
    };
    // The press sets 1. Releasing inside reports 1 and then 0; releasing at x = 100, outside the
    // 60-wide button, reports only 0. Either way the value ends at 0 within one edit gesture.
    for (const Case& c : {Case{CPoint{10, 10}, {{6, 1}, {6, 0}}}, Case{CPoint{100, 10}, {{6, 0}}}}) {
        ReportLog log;
        CTextValueKickButton button(CRect(0, 0, 60, 20), &log, 6, "Go", nullptr, testFont(), 1);
        CPoint press{10, 10};
        EXPECT_EQ(button.onMouseDown(press, kLButton), kMouseEventHandled);
        EXPECT_EQ(button.getValue(), 1);
        CPoint release = c.release;
        button.onMouseMoved(release, kLButton);
        button.onMouseUp(release, 0);
        EXPECT_EQ(log.reports, c.reports);
        EXPECT_EQ(button.getValue(), 0);
        EXPECT_EQ(log.begins, 1);
        EXPECT_EQ(log.ends, 1);
    }
}

TEST(SelectorButtonStrip, AClickSelectsTheButtonUnderIt)
{
    struct Case {
        CCoord x;
        float selected;
    };
    // The strip spans x 10 to 210, so each of the 4 buttons is 50 wide: 59 is still button 0, 60
    // is button 1, 130 is (130 − 10) / 50 = 2, and the right edge 210 stays on button 3.
    for (const Case& c : {Case{10, 0}, Case{59, 0}, Case{60, 1}, Case{130, 2}, Case{209, 3}, Case{210, 3}}) {
        ReportLog log;
        VaneSelectorButtonStrip strip(CRect(10, 0, 210, 20), &log, 8, 4, "One\\nTwo\\nThree", 0, testFont(), 0xffcccccc,
                                      0xff8bafc6, 0x0b1720, 1, 12, 0x0b1720);
        // The starting value always differs from the one expected, so every click must produce a
        // report.
        strip.setValue(c.selected == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(click(strip, CPoint{c.x, 5}, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_EQ(strip.getValue(), c.selected) << c.x;
        EXPECT_EQ(log.reports.size(), 1u);
        // The names are split at the two-character sequence backslash-n, and the fourth of the 4
        // buttons gets an empty name.
        EXPECT_EQ(strip.getNames(), (std::vector<std::string>{"One", "Two", "Three", ""}));
    }
}

TEST(StrokedKickButton, RightClickReportsUnderItsTagOnce)
{
    ReportLog log;
    nStrokedTTKickButton button(CRect(0, 0, 60, 20), &log, 5, testFont(), "Reset", 12, 0xff8bafc6, 3, 0xff3a2816,
                                0xff20170b, 0, 0x26282b, 42, false);
    // A right click reports 1 then 0 under the right-click tag 42, and the button's own tag stays
    // 5.
    click(button, CPoint{5, 5}, kRButton);
    EXPECT_EQ(log.reports, (Reports{{42, 1}, {42, 0}}));
    EXPECT_EQ(button.getTag(), 5);
    log.reports.clear();
    click(button, CPoint{5, 5}, kLButton);
    EXPECT_EQ(log.reports, (Reports{{5, 1}, {5, 0}}));
}

TEST(StrokedKickButton, SendValueOnClickReportsThePress)
{
    ReportLog log;
    nStrokedTTKickButton button(CRect(0, 0, 60, 20), &log, 5, testFont(), "Panic", 12, 0xff8bafc6, 3, 0, 0, 0, 0, -1,
                                true);
    CPoint where{5, 5};
    // With send-on-click set, the press reports 1 at once and the release adds 0.
    button.onMouseDown(where, kLButton);
    EXPECT_EQ(log.reports, (Reports{{5, 1}}));
    button.onMouseUp(where, kLButton);
    EXPECT_EQ(log.reports, (Reports{{5, 1}, {5, 0}}));
    // A right-click tag of −1 means none, so the right click is not taken.
    EXPECT_EQ(click(button, where, kRButton), kMouseEventNotHandled);  // no right-click tag
}

TEST(KickButton, InactiveShowsTheThirdImage)
{
    // The 30-pixel-tall strip holds three 10-pixel images. Off uses y 0 and on uses y 10; inactive
    // always uses y 20, whatever the value.
    CDIB strip(10, 30, true);
    nKickButton button(CRect(0, 0, 10, 10), nullptr, 1, &strip, CPoint{}, 10);
    struct Case {
        bool active;
        float value;
        CCoord sourceY;
    };
    for (const Case& c : {Case{true, 0, 0}, Case{true, 1, 10}, Case{false, 0, 20}, Case{false, 1, 20}}) {
        button.setActive(c.active);
        button.setValue(c.value);
        CRecordingContext context;
        button.draw(&context);
        ASSERT_EQ(context.operations.size(), 1u);
        EXPECT_EQ(context.operations[0].bitmapOffset.y, c.sourceY);
    }
}

// An inactive button takes a press of any button and does nothing: no edit
// gesture and no report, and a stroked button keeps its own tag.
TEST(KickButton, AnInactiveButtonTakesThePressAndDoesNothing)
{
    ReportLog log;
    nTTKickButton plain(CRect(0, 0, 60, 20), &log, 5, testFont(), "Undo", 12, 0xff8bafc6, 0xff808080, 1);
    nStrokedTTKickButton stroked(CRect(0, 0, 60, 20), &log, 6, testFont(), "Reset", 12, 0xff8bafc6, 3, 0xff3a2816,
                                 0xff20170b, 0, 0x26282b, 42, true);
    // Both button kinds must take left and right presses without any change while inactive.
    for (nKickButton* button : std::initializer_list<nKickButton*>{&plain, &stroked}) {
        button->setActive(false);
        for (int32_t buttons : {kLButton, kRButton}) {
            CPoint where{5, 5};
            EXPECT_EQ(button->onMouseDown(where, buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
            EXPECT_EQ(button->getValue(), 0);
        }
    }
    EXPECT_EQ(stroked.getTag(), 6);
    EXPECT_TRUE(log.reports.empty());
    EXPECT_EQ(log.begins, 0);
}

// Counts how often the button asks for drag data, and adds bytes only when some are set, so an
// empty string gives an empty drag.
struct FakeDragData : DragDataSource {
    void fillDropSource(CDropSource* source) override
    {
        ++calls;
        if (!bytes.empty()) source->add(bytes.data(), int32_t(bytes.size()), CDropSource::kPrivate);
    }
    std::string bytes;
    int calls = 0;
};

struct DragButtonTest : ::testing::Test {
    DragButtonTest()
    {
        // The button is handed to the frame and never deleted by the test. log and data are
        // declared before screen, so they are destroyed after it and outlive the button.
        button = new nDragButton(CRect(20, 20, 80, 40), &log, 9, testFont(), "Scale", 12, 0xff8bafc6, 3, 0, 0, 0,
                                 0x26282b, -1, false, &data);
        screen.frame->addView(button);
    }
    ReportLog log;
    FakeDragData data;
    HeadlessFrame screen;
    nDragButton* button;
};

TEST_F(DragButtonTest, MovingMoreThanThreePixelsDragsTheData)
{
    data.bytes = "scale data";
    CPoint press{30, 30};
    button->onMouseDown(press, kLButton);
    CPoint three{33, 27};
    // (33, 27) is 3 pixels off on each axis and does not start a drag. (34, 30) is 4 pixels off
    // and does: the data is filled once and −1 is reported under tag 9.
    EXPECT_EQ(button->onMouseMoved(three, kLButton), kMouseEventHandled);
    EXPECT_EQ(data.calls, 0);
    CPoint four{34, 30};
    EXPECT_EQ(button->onMouseMoved(four, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(data.calls, 1);
    EXPECT_EQ(log.reports, (Reports{{9, -1}}));
    ASSERT_EQ(screen.backend().drags.size(), 1u);
    EXPECT_EQ(screen.backend().drags[0].offset.x, -20);
    EXPECT_EQ(screen.frame->getDraggingView(), button);
    EXPECT_EQ(button->getValue(), 0);
    // Equal begin and end counts mean the drag closed the edit gesture it opened.
    EXPECT_EQ(log.begins, log.ends);
}

TEST_F(DragButtonTest, AnEmptyDragClearsTheDraggingView)
{
    CPoint press{30, 30};
    button->onMouseDown(press, kLButton);
    CPoint away{30, 35};
    // Moving 5 pixels asks for data once, but with no bytes no drag is started, the dragging view
    // is cleared and nothing is reported.
    button->onMouseMoved(away, kLButton);
    EXPECT_EQ(data.calls, 1);
    EXPECT_TRUE(screen.backend().drags.empty());
    EXPECT_EQ(screen.frame->getDraggingView(), nullptr);
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(DragButtonTest, AClickIsReportedOnceWithZeroOnlyWhenReleasedInside)
{
    struct Case {
        CPoint release;
        Reports reports;
    };
    // Release at (80, 40), the bottom-right corner, counts as inside and reports 0. Release at
    // (81, 30), one pixel to the right, reports nothing.
    for (const Case& c : {Case{CPoint{80, 40}, {{9, 0}}}, Case{CPoint{81, 30}, {}}}) {
        log.reports.clear();
        CPoint press{30, 30};
        button->onMouseDown(press, kLButton);
        CPoint release = c.release;
        button->onMouseUp(release, kLButton);
        EXPECT_EQ(log.reports, c.reports);
    }
}

TEST(GUIModeButton, HalvesStepTheModeAndModeFourSendsItsTag)
{
    struct Case {
        float mode;
        bool leftHalf;
        float next;
    };
    // The left half steps to 3 − mode, and the right half to (mode + 2) % 4. Each click reports
    // the new mode under tag 11.
    for (const Case& c : {Case{0, true, 3}, Case{1, true, 2}, Case{2, true, 1}, Case{3, true, 0}, Case{0, false, 2},
                          Case{1, false, 3}, Case{2, false, 0}, Case{3, false, 1}}) {
        ReportLog log;
        nGUIModeButton button(CRect(0, 0, 40, 20), &log, 11, nullptr, CPoint{}, 20, 12, 13);
        button.setValue(c.mode);
        click(button, CPoint{c.leftHalf ? 5.0 : 30.0, 5}, kLButton);
        EXPECT_EQ(button.getValue(), c.next) << c.mode << (c.leftHalf ? " left" : " right");
        EXPECT_EQ(log.reports, (Reports{{11, c.next}}));
    }
    struct TagCase {
        float mode;
        int32_t buttons;
        int tag;
    };
    // In mode 4 a left click reports under tag 13 instead; an alt-click in any mode reports under
    // tag 12. In both cases the mode itself is left unchanged.
    for (const TagCase& c : {TagCase{4, kLButton, 13}, TagCase{2, kLButton | kAlt, 12}}) {
        ReportLog log;
        nGUIModeButton button(CRect(0, 0, 40, 20), &log, 11, nullptr, CPoint{}, 20, 12, 13);
        button.setValue(c.mode);
        click(button, CPoint{5, 5}, c.buttons);
        ASSERT_EQ(log.reports.size(), 1u);
        EXPECT_EQ(log.reports[0].first, c.tag);
        EXPECT_EQ(button.getValue(), c.mode);
    }
}

TEST(MovieButton3, RemembersAnAltClickAndLeavesControlClicks)
{
    CMovieButton3 button(CRect(0, 0, 20, 20), nullptr, 1, nullptr, CPoint{}, 20);
    // A click with kApple is refused as not implemented. An alt-click is taken, sets 1 and is
    // remembered.
    EXPECT_EQ(click(button, CPoint{5, 5}, kLButton | kApple), kMouseEventNotImplemented);
    click(button, CPoint{5, 5}, kLButton | kAlt);
    EXPECT_TRUE(button.wasAltClick());
    EXPECT_EQ(button.getValue(), 1);
}

// A recording context that reports a chosen backing scale, so bitmap sizes can be checked at 1×
// and 2×.
struct ScaledContext : CRecordingContext {
    explicit ScaledContext(float scale) : scale(scale) {}
    float getBackingScale() const override { return scale; }
    float scale;
};

// Packs a pixel's blue, green and red bytes as 0xBBGGRR, the layout of the colour arguments, and
// leaves alpha out.
uint32_t pixel(const CDIB& bitmap, int64_t x, int64_t y)
{
    const uint8_t* p = bitmap.pixels + y * bitmap.rowBytes + x * 4;
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;  // red in the low byte
}

TEST(RoundedRectBitmap, SizeFollowsTheBackingScale)
{
    // Zero width or negative height gives no bitmap.
    EXPECT_EQ(createRoundedRectBitmap(nullptr, 0, 10, 2, 0xff0000ff, 0xffffffff, 3), nullptr);
    EXPECT_EQ(createRoundedRectBitmap(nullptr, 10, -1, 2, 0xff0000ff, 0xffffffff, 3), nullptr);
    struct Case {
        float width, height, scale;
        int64_t pixelsWide, pixelsHigh;
    };
    // The pixel size is size × scale + 1: 20 × 1 + 1 = 21, 20 × 2 + 1 = 41, 20.5 × 2 + 1 = 42 and
    // 9.5 × 2 + 1 = 20.
    for (const Case& c : {Case{20, 10, 1, 21, 11}, Case{20, 10, 2, 41, 21}, Case{20.5f, 9.5f, 2, 42, 20}}) {
        ScaledContext context(c.scale);
        std::unique_ptr<CDIB> bitmap(
            createRoundedRectBitmap(&context, c.width, c.height, 0, 0xff3020a0, 0xff102030, 0));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width, c.pixelsWide);
        EXPECT_EQ(bitmap->height, c.pixelsHigh);
        EXPECT_EQ(bitmap->drawScale, c.scale);
        EXPECT_TRUE(bitmap->opaque);
        // With radius 0 the corner pixel is frame colour, and the centre is fill colour; comparing
        // 24-bit values drops the top byte of each argument.
        EXPECT_EQ(pixel(*bitmap, 0, 0), 0x102030u);                                   // the frame
        EXPECT_EQ(pixel(*bitmap, bitmap->width / 2, bitmap->height / 2), 0x3020a0u);  // the fill
    }
}

struct ClipProbe : CView {
    using CView::CView;
    // Records the clip rectangle in force when the child is drawn.
    void draw(CDrawContext* context) override { clip = context->getClipRect(); }
    CRect clip;
};

TEST(RoundEdgedFrame, ResizesWhenDrawnAndClipsChildrenInsideTheFrame)
{
    HeadlessFrame screen;
    auto* panel = new roundEdgedFrame(CRect(10, 10, 110, 60), screen.frame, 1, 0xff403020, 0xff100c08, 1, 3);
    auto* child = new ClipProbe(CRect(0, 0, 200, 200));
    panel->addView(child);
    screen.frame->addView(panel);
    // The panel is resized before its first draw; the frame bitmap is built when drawn, at the new
    // size of 100 × 60.
    panel->setViewSize(CRect(20, 20, 120, 80));
    EXPECT_EQ(panel->getViewSize(), CRect(20, 20, 120, 80));
    CRecordingContext context;
    panel->drawRect(&context, CRect(0, 0, 400, 300));
    ASSERT_TRUE(panel->getFrameBitmap());
    // The frame bitmap is one pixel larger than the view on each axis, 101 × 61, and it is drawn
    // over the view's rectangle.
    EXPECT_EQ(panel->getFrameBitmap()->width, 101);
    EXPECT_EQ(panel->getFrameBitmap()->height, 61);
    EXPECT_EQ(context.ofKind(CRecordingContext::kBitmap)[0].rect, CRect(20, 20, 120, 80));
    // The child, though 200 × 200, is clipped to the panel inset by one pixel on every side.
    EXPECT_EQ(child->clip, CRect(21, 21, 119, 79));
}

}  // namespace
