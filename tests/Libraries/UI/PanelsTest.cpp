// Group panels, the listen selector, the logos and the track page.

#include "WidgetFixtures.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Panels/GlyphControls.h"
#include "Libraries/UI/Widgets/Panels/bandGroup.h"
#include "Platform/kit/CRecordingContext.h"

#include <gtest/gtest.h>

namespace {

using Reports = std::vector<std::pair<int, float>>;

// A control that takes left clicks only.
struct LeftClickChild : CControl {
    // Sits at (10, 40)-(60, 60) inside the group, so the presses at (20, 50) in the tests land on
    // it.
    LeftClickChild() : CControl(CRect(10, 40, 60, 60), nullptr, 9) {}
    void draw(CDrawContext* context) override
    {
        // This fill's blue component of 3 is what childFills looks for to tell whether the group
        // drew its child.
        context->setFillColor({1, 2, 3, 255});
        context->fillRect(size);
    }
    CMouseEventResult onMouseDown(CPoint&, int32_t buttons) override
    {
        ++clicks;
        // Every press is counted, but a double click is refused, so the group behind the child
        // gets to act on it.
        return (buttons & kDoubleClick) ? kMouseEventNotHandled : kMouseEventHandled;
    }
    int clicks = 0;
};

// The group is 200 x 237, reports to log under tag 42 and holds the one child.
struct BandGroupTest : testing::Test {
    BandGroupTest()
    {
        frame.frame->addView(group);
        group->addView(child);
    }
    HeadlessFrame frame;
    ReportLog log;
    bandGroup* group = new bandGroup(CRect(0, 0, 200, 237), &log, frame.frame, 42);
    LeftClickChild* child = new LeftClickChild;
    // Draws the whole group into a recording context and counts the rectangles filled with blue 3,
    // which are the child's fills: 0 while the group keeps its content hidden, 1 while it draws
    // it.
    size_t childFills()
    {
        CRecordingContext context;
        group->drawRect(&context, group->getViewSize());
        size_t fills = 0;
        for (const auto& op : context.ofKind(CRecordingContext::kRect)) fills += op.fillColor.blue == 3;
        return fills;
    }
    // Goes straight to the group's onMouseDown, not through the frame.
    CMouseEventResult click(CPoint at, int32_t buttons) { return group->onMouseDown(at, buttons); }
};

TEST_F(BandGroupTest, TitleBarHeightFollowsThePanelHeight)
{
    // At 237 pixels tall the title bar is 23 high; at 100 tall it is 9.
    EXPECT_EQ(group->titleHeight(), 23);
    group->setViewSize(CRect(0, 0, 200, 100));
    // The group is drawn between the resize and the checks, and the new height is expected only
    // after that draw.
    childFills();
    EXPECT_EQ(group->titleHeight(), 9);
    ASSERT_NE(group->titleBar(), nullptr);
    EXPECT_EQ(group->titleBar()->height, 9);
}

TEST_F(BandGroupTest, ADoubleClickCollapsesAndExpandsInOneGesture)
{
    // The group starts off: its child is not drawn and presses do not reach it.
    EXPECT_FALSE(group->isOn());
    EXPECT_EQ(childFills(), 0u);
    EXPECT_EQ(click({20, 50}, kLButton), kMouseEventNotHandled);  // off: the child hears nothing
    EXPECT_EQ(child->clicks, 0);
    // A double click while off turns the group on, though the child would have refused it.
    EXPECT_EQ(click({20, 50}, kLButton | kDoubleClick), kMouseEventHandled);
    EXPECT_TRUE(group->isOn());
    EXPECT_EQ(childFills(), 1u);
    EXPECT_EQ(click({20, 50}, kLButton), kMouseEventHandled);  // the child takes it
    EXPECT_EQ(child->clicks, 1);
    EXPECT_TRUE(group->isOn());
    // The child does not take the double click: the panel goes off.
    EXPECT_EQ(click({20, 50}, kLButton | kDoubleClick), kMouseEventHandled);
    EXPECT_EQ(child->clicks, 2);
    EXPECT_FALSE(group->isOn());
    // Each toggle reports tag 42 with 1 for on and 0 for off; the single click taken by the child
    // reported nothing.
    EXPECT_EQ(log.reports, (Reports{{42, 1}, {42, 0}}));
    // Once disabled, a double click is still answered as handled but leaves the group off.
    group->setDisabled(true);
    EXPECT_EQ(click({20, 50}, kLButton | kDoubleClick), kMouseEventHandled);
    EXPECT_FALSE(group->isOn());
}

TEST_F(BandGroupTest, TheTitleShowsItsColourOnlyWhenOn)
{
    auto titlePixel = [&] {
        // Reads the pixel at row 5, column 50 of the title bitmap, 4 bytes a pixel, packing byte 0
        // highest and byte 2 lowest so the result compares with colours as given to setColour.
        const unsigned char* p = group->titleBar()->pixels + group->titleBar()->rowBytes * 5 + 4 * 50;
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    };
    // While off, the title shows 0x202020 whatever colour is set.
    EXPECT_EQ(titlePixel(), 0x202020u);
    group->setOn(1);
    EXPECT_EQ(titlePixel(), bandGroup::kDefaultTitleColour);
    // Setting a colour while on shows it in the title at once.
    group->setColour(0x123456);
    EXPECT_EQ(titlePixel(), 0x123456u);
}

TEST(ListenSelector, ClicksStepAndWrap)
{
    ReportLog log;
    // Here the values run 0 to 2: a left click, with or without control, steps up; a right click
    // or control alone steps down; both wrap at the ends.
    nSCListenSelector selector(CRect(0, 0, 20, 20), &log, 5, nullptr);
    const struct {
        float from;
        int32_t buttons;
        float to;
    } cases[] = {
        {0, kLButton, 1}, {2, kLButton, 0}, {0, kRButton, 2}, {1, kRButton, 0}, {1, kLButton | kControl, 2},
        {1, kControl, 0},
    };
    for (const auto& c : cases) {
        selector.setValue(c.from);
        CPoint at{5, 5};
        EXPECT_EQ(selector.onMouseDown(at, c.buttons), kMouseEventHandled);
        EXPECT_EQ(selector.getValue(), c.to) << c.from << " " << c.buttons;
    }
    selector.setValue(1);
    CPoint at{5, 5};
    // A press with no button leaves the value and sends no report, so the log holds one report per
    // case, six in all.
    selector.onMouseDown(at, 0);
    EXPECT_EQ(selector.getValue(), 1);
    EXPECT_EQ(log.reports.size(), 6u);
    EXPECT_STREQ(nSCListenSelector::glyphFor(4), "\xC5\x86");
}

TEST(Logo, DrawsTheHighDensityPictureOnScaledDisplaysOrWhenTheOtherIsMissing)
{
    // Each call builds a separate 4 x 4 picture, so pictures can be told apart by address.
    auto picture = [] { return std::make_unique<CDIB>(4, 4, true); };
    // Built at -1 x -1, this picture is what the logo treats as a missing normal picture.
    auto missing = std::make_unique<CDIB>(-1, -1, true);
    nLogo both(CRect(0, 0, 4, 4), nullptr, 1, 2, picture(), picture());
    nLogo noNormal(CRect(0, 0, 4, 4), nullptr, 1, 2, std::move(missing), picture());
    // With both pictures, scales 1 and 2 get different ones; with the normal one missing, both
    // scales get the high-density picture, which has pixels.
    EXPECT_NE(both.pictureFor(1), both.pictureFor(2));
    EXPECT_EQ(noNormal.pictureFor(1), noNormal.pictureFor(2));
    EXPECT_NE(noNormal.pictureFor(1)->pixels, nullptr);
}

TEST(TrackPageFrame, BottomLineRunsBetweenTheCorners)
{
    TrackPage page(CRect(0, 0, 100, 50), nullptr, 1);
    CRecordingContext context;
    // Draws the whole page background, then searches the recorded operations for the bottom line:
    // one pixel tall at y 45, inset 8 from each side of the 100-wide page.
    page.drawBackgroundRect(&context, CRect(0, 0, 100, 50));
    bool found = false;
    for (const auto& op : context.operations)
        found |= op.rect == CRect(8, 45, 92, 46) && op.fillColor.red == 0x41;
    EXPECT_TRUE(found);
}

}  // namespace
