// Shared widget bases: colours, pointer hiding, modifier settings, pages and
// the small layout controls.

#include "Libraries/UI/Bitmaps/ColourConversions.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Editor/PointerService.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(ColourConversions, HueSaturationValueTable)
{
    struct Case {
        float r, g, b;
        float hueMin, hueMax, saturation, value;
    };
    // For (1, 0.2, 0.6): max 1 and min 0.2 give saturation 0.8 and value 1. Red is the largest
    // channel, so hue is 60 x (0.2 - 0.6) / 0.8 = -30, wrapped to 330, inside the 300 to 360
    // bounds. Grey has saturation 0 and hue 0.
    for (const Case& c : {Case{0, 0, 0, 0, 0, 0, 0}, Case{0, 0, 1, 240, 240, 1, 1}, Case{1, 0, 0, 0, 0, 1, 1},
                          Case{1, 0.2f, 0.6f, 300.0001f, 359.9999f, 0.8f, 1}, Case{0.5f, 0.5f, 0.5f, 0, 0, 0, 0.5f},
                          Case{0, 1, 0, 120, 120, 1, 1}}) {
        HsvColour hsv = rgbToHsv(c.r, c.g, c.b);
        EXPECT_GE(hsv.hue, c.hueMin) << c.r << " " << c.g << " " << c.b;
        EXPECT_LE(hsv.hue, c.hueMax);
        EXPECT_FLOAT_EQ(hsv.saturation, c.saturation);
        EXPECT_FLOAT_EQ(hsv.value, c.value);
    }
    // Packed colours keep red in the low byte: hue 0 gives 0x0000ff, hue 240 (blue) gives
    // 0xff0000, and zero saturation gives white.
    EXPECT_EQ(hsvToPackedColour(0, 1, 1), 0x0000ffu);
    EXPECT_EQ(hsvToPackedColour(240, 1, 1), 0xff0000u);
    EXPECT_EQ(hsvToPackedColour(120, 0, 1), 0xffffffu);
    // Out of range or not a number: every byte stays its own, alpha 0.
    const struct {
        float h, s, v;
        uint32_t packed;
    } outside[] = {{0, 1, 2, 0x0000ffu},        {0, 2, 1, 0x0000ffu},   {0, -1, 1, 0xffffffu},
                   {0, 1, -1, 0},               {600, 1, 1, 0xff0000u}, {-120, 1, 1, 0xff0000u},
                   {std::nanf(""), 1, 1, 0},    {0, std::nanf(""), 1, 0}, {0, 1, std::nanf(""), 0},
                   {INFINITY, 1, 1, 0}};
    // Out-of-range values are held at the range's ends: value 2 or saturation 2 give full red,
    // saturation -1 gives white, and value -1 gives black. Hue wraps by 360, so 600 and -120 both
    // give 240, which is blue. NaN or infinity in any input gives 0.
    for (const auto& c : outside) EXPECT_EQ(hsvToPackedColour(c.h, c.s, c.v), c.packed) << c.h << " " << c.s << " " << c.v;
    // Unpacking reads the same byte order, so 0xff0000 comes back as hue 240.
    HsvColour blue = packedColourToHsv(0xff0000);
    EXPECT_FLOAT_EQ(blue.hue, 240);
    // Round trips through the six sectors.
    for (float hue : {10.0f, 70.0f, 130.0f, 190.0f, 250.0f, 310.0f}) {
        // There is one hue in each 60-degree sector, so every branch of both conversions runs.
        RgbColour rgb = hsvToRgb(hue, 0.5f, 0.8f);
        EXPECT_NEAR(rgbToHsv(rgb.red, rgb.green, rgb.blue).hue, hue, 1e-3);
    }
    float colour[4] = {1, 0.5f, 0.25f, 1};
    // Scaling by 0.5 halves the alpha in colour[3] as well.
    scaleColour(colour, 0.5f);
    EXPECT_FLOAT_EQ(colour[3], 0.5f);
}

// Replaces the platform pointer: getPosition counts each saved position, warpTo logs each move,
// and showCursor counts shows and hides.
class FakePointer : public PointerService {
public:
    void getPosition(double& px, double& py) override
    {
        ++saves;
        px = x;
        py = y;
    }
    void warpTo(double px, double py) override { warps.emplace_back(px, py); }
    void showCursor(bool show) override { (show ? shows : hides)++; }
    double x = 0, y = 0;
    int saves = 0, shows = 0, hides = 0;
    std::vector<std::pair<double, double>> warps;
};

struct PointerFixture : ::testing::Test {
    FakePointer pointer;
    // The fake is installed for each test and removed in the destructor, so no other test sees it.
    PointerFixture() { setPointerService(&pointer); }
    ~PointerFixture() override { setPointerService(nullptr); }
};

TEST_F(PointerFixture, HidingTwiceSavesAndHidesOnceAndShowingWarpsBack)
{
    nControlMouse mouse;
    pointer.x = 120.7;
    pointer.y = 33.2;
    // The first hide saves the position (120.7, 33.2) and hides the pointer.
    mouse.setPointerVisible(false, true);
    pointer.x = 500;  // the pointer moves while hidden
    // A second hide while hidden neither saves the moved position of 500 nor hides again.
    mouse.setPointerVisible(false, true);
    EXPECT_EQ(pointer.saves, 1);
    EXPECT_EQ(pointer.hides, 1);
    mouse.setPointerVisible(true, true);
    // A second show does nothing.
    mouse.setPointerVisible(true, true);
    EXPECT_EQ(pointer.shows, 1);
    ASSERT_EQ(pointer.warps.size(), 1u);
    // The warp goes back to the saved position with the fractions dropped: 120.7 becomes 120 and
    // 33.2 becomes 33.
    EXPECT_EQ(pointer.warps[0], (std::pair<double, double>{120, 33}));
}

TEST_F(PointerFixture, ADisabledMixInNeitherHidesNorMovesThePointer)
{
    nControlMouse mouse;
    // With the mix-in disabled, no call reaches the pointer service at all.
    mouse.setEnabled(false);
    mouse.setPointerVisible(false, true);
    mouse.setPointerVisible(true, true);
    EXPECT_EQ(pointer.saves + pointer.hides + pointer.shows, 0);
    EXPECT_TRUE(pointer.warps.empty());
}

TEST(WidgetSettings, ProToolsPreferenceSwapsTheModifiers)
{
    struct Case {
        const char* value;
        int reset, fine, alt;
    };
    // Only "on", in any case, swaps the modifiers to reset 64, fine 32, alt 16. Anything else,
    // including the empty string and null, gives 32, 16, 64.
    for (const Case& c : {Case{"On", 64, 32, 16}, Case{"ON", 64, 32, 16}, Case{"on", 64, 32, 16},
                          Case{"Off", 32, 16, 64}, Case{"", 32, 16, 64}, Case{nullptr, 32, 16, 64}}) {
        applyModifierPreference(c.value);
        EXPECT_EQ(resetModifier, c.reset) << (c.value ? c.value : "null");
        EXPECT_EQ(fineModifier, c.fine);
        EXPECT_EQ(altModifier, c.alt);
    }
}

struct PageFixture : ::testing::Test {
    // Each test adds its views to this 800 x 600 frame, which forget releases when the fixture
    // ends.
    CFrame* frame = new CFrame({0, 0, 800, 600}, nullptr, nullptr);
    ~PageFixture() override { frame->forget(); }
};

TEST_F(PageFixture, APageShowsOnlyWhileTheCurrentPageIsItsNumber)
{
    // The page is hidden as built; setCurrentPage(3) shows it and 2 hides it again, so it shows
    // only on page 3.
    auto* page = new nPage({0, 0, 100, 100}, frame, 5, 3);
    frame->addView(page);
    EXPECT_TRUE(page->isHidden());
    EXPECT_FALSE(page->isVisible());
    CPoint p{10, 10};
    // A hidden page neither takes presses nor counts as hit.
    EXPECT_EQ(page->onMouseDown(p, kLButton), kMouseEventNotHandled);
    EXPECT_FALSE(page->hitTest(p));
    page->setCurrentPage(3);
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(page->hitTest(p));
    page->setCurrentPage(2);
    EXPECT_TRUE(page->isHidden());

    auto* other = new nPage({0, 0, 100, 100}, frame, 5, 0);
    frame->addView(other);
    other->setCurrentPage(1);
    EXPECT_TRUE(other->isHidden());
    // Changing the page's own number to match the current page 1 shows it, just as changing the
    // current page does.
    other->setPageNumber(1);
    EXPECT_FALSE(other->isHidden());
}

TEST_F(PageFixture, APageFillsItsColourOnlyWhenItHasOne)
{
    // A transparent frame paints no background, so the only rectangle recorded is the coloured
    // page's fill.
    frame->setTransparency(true);
    frame->addView(new nPage({10, 10, 60, 60}, frame, 1, 0));
    frame->addView(new nPage({100, 10, 150, 60}, frame, 1, 0, nullptr, 0xff332211));
    CRecordingContext context;
    frame->draw(&context);
    auto rects = context.ofKind(CRecordingContext::kRect);
    ASSERT_EQ(rects.size(), 1u);
    // 0xff332211 unpacks with red in the low byte: red 0x11, green 0x22, blue 0x33, alpha 0xff.
    EXPECT_EQ(rects[0].rect, (CRect{100, 10, 150, 60}));
    EXPECT_EQ(rects[0].fillColor, (CColor{0x11, 0x22, 0x33, 0xff}));
}

TEST_F(PageFixture, ADraggedPageStaysPartlyInsideTheFrame)
{
    auto* page = new nDraggablePageTiled({100, 100, 400, 300}, frame, 1, 0, nullptr);
    frame->addView(page);
    CPoint p{150, 150};
    // The press at (150,150) lands inside the 300 x 200 page, and the moves that follow drag it by
    // the pointer's offset.
    frame->onMouseDown(p, kLButton);
    CPoint right{1150, 150};
    frame->onMouseMoved(right, kLButton);
    // A 1000-pixel move right would put the left edge at 1100; it stops at 700, leaving 100 pixels
    // inside the 800-wide frame.
    EXPECT_EQ(page->getViewSize(), (CRect{700, 100, 1000, 300}));
    CPoint up{1150, -500};
    frame->onMouseMoved(up, kLButton);
    // The top cannot go above 0, so the 650-pixel move up ends with the top at 0.
    EXPECT_EQ(page->getViewSize(), (CRect{700, 0, 1000, 200}));
    CPoint left{-2000, -500};
    frame->onMouseMoved(left, kLButton);
    // Far to the left, the page stops at -200, so its right edge at 100 keeps 100 pixels inside.
    EXPECT_EQ(page->getViewSize(), (CRect{-200, 0, 100, 200}));
    frame->onMouseUp(left, kLButton);
    EXPECT_FALSE(page->isDragging());
}

// A view that counts presses.
struct PressCounter : CView {
    explicit PressCounter(const CRect& r) : CView(r) {}
    CMouseEventResult onMouseDown(CPoint&, int32_t) override
    {
        ++presses;
        // The press is handled without asking for moves or a release, so the frame sends this view
        // nothing more for it.
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    int presses = 0;
};

TEST_F(PageFixture, ASectionSpreadsItsChildrenAndADimmedOneKeepsOnlyItsHeadingLive)
{
    // The section spans y 100 to 218 on the frame; its children are placed in the section's own
    // coordinates.
    auto* section = new nSection({0, 100, 200, 218}, frame, 0x102030, 1, true);
    frame->addView(section);
    auto* heading = new PressCounter({0, 0, 200, 24});
    section->addView(heading);
    std::vector<PressCounter*> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(new PressCounter({0, 0, 200, 20}));
        section->addView(rows.back());
    }
    // Setting the size lays out the children: the heading at 0, then the rows every 30 pixels from
    // 30, each keeping its 20-pixel height.
    section->setViewSize({0, 100, 200, 218});
    EXPECT_EQ(rows[0]->getViewSize().top, 30);
    EXPECT_EQ(rows[1]->getViewSize().top, 60);
    EXPECT_EQ(rows[2]->getViewSize().top, 90);
    EXPECT_EQ(rows[2]->getViewSize().height(), 20);
    EXPECT_EQ(heading->getViewSize().top, 0);

    // Once dimmed, a press at y 130 (30 inside the section, on row 0) is refused, while y 110 (10
    // inside, on the heading) still reaches the heading.
    section->setDimmed(true);
    CPoint below{50, 130};
    EXPECT_EQ(frame->onMouseDown(below, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(rows[0]->presses, 0);
    CPoint top{50, 110};
    EXPECT_EQ(frame->onMouseDown(top, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(heading->presses, 1);

    // The overlay starts 24 pixels below the top.
    CRecordingContext context;
    frame->draw(&context);
    auto bitmaps = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    // 100 + 24 = 124: the dimming bitmap covers the section from below the heading down to 218.
    EXPECT_EQ(bitmaps[0].rect, (CRect{0, 124, 200, 218}));
}

struct Reports : CControlListener {
    void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

TEST_F(PageFixture, ADarkenOverlayClosesOnAClickAndTellsTheListener)
{
    Reports listener;
    // The overlay is hidden and takes no hits until its value is 1.
    auto* darken = new nDarken({0, 0, 100, 100}, 9, &listener, 204, 0, true);
    frame->addView(darken);
    EXPECT_FALSE(darken->isVisible());
    EXPECT_FALSE(darken->hitTest({50, 50}));
    darken->setValue(1);
    EXPECT_TRUE(darken->hitTest({100, 100}));  // edges count
    CPoint p{50, 50};
    // A press closes it: the value goes to 0, the listener receives that 0, and the overlay stops
    // hitting.
    EXPECT_EQ(frame->onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(listener.values, (std::vector<float>{0}));
    EXPECT_FALSE(darken->hitTest(p));
    CRecordingContext context;
    darken->draw(&context);
    // Once closed, it draws nothing.
    EXPECT_TRUE(context.operations.empty());

    // With false as the last argument, it takes no hits even while open.
    auto* still = new nDarken({0, 0, 100, 100}, 9, &listener, 128, 128, false);
    frame->addView(still);
    still->setValue(1);
    EXPECT_FALSE(still->hitTest(p));
}

TEST_F(PageFixture, APageSelectReportsItsPageOrTheValueBeforeThePress)
{
    Reports listener;
    auto* select = new nPageSelect({0, 0, 50, 50}, &listener, 4, 2);
    frame->addView(select);
    select->setValue(1);
    // Two rounds, each pressed at (10,10). Released outside, the select reports 1, its value
    // before the press. Released inside, it reports 2, its own page.
    for (CPoint release : {CPoint{300, 300}, CPoint{10, 10}}) {
        CPoint p{10, 10};
        frame->onMouseDown(p, kLButton);
        frame->onMouseMoved(release, kLButton);
        frame->onMouseUp(release, 0);
        select->setValue(1);
    }
    EXPECT_EQ(listener.values, (std::vector<float>{1, 2}));
}

// A press whose release a modal view takes chooses no page: the value is
// the one found at the press, and the next release outside reports it.
TEST_F(PageFixture, APageSelectWhoseReleaseAModalViewTakesKeepsItsValue)
{
    Reports listener;
    auto* select = new nPageSelect({0, 0, 50, 50}, &listener, 4, 2);
    frame->addView(select);
    select->setValue(1);
    CPoint p{10, 10};
    frame->onMouseDown(p, kLButton);
    // A modal view that appears during the press takes the release away from the select.
    frame->setModalView(new CView(CRect(200, 200, 220, 220)));
    EXPECT_EQ(select->getValue(), 1);
    frame->setModalView(nullptr);
    frame->onMouseDown(p, kLButton);
    CPoint outside{300, 300};
    frame->onMouseMoved(outside, kLButton);
    frame->onMouseUp(outside, 0);
    // Only one report, 1, comes from the second press; the first press, which lost its release,
    // reported nothing.
    EXPECT_EQ(listener.values, (std::vector<float>{1}));
}

TEST(LayoutControls, SeparatorAndMarkerDrawTheirLines)
{
    nSeparator separator({10, 20, 110, 22}, 0x112233);
    CRecordingContext context;
    // Both draws are recorded in order: the separator's line first, the marker's second.
    separator.draw(&context);
    nVerticalMarker marker({5, 0, 6, 50}, 0xff4a210c);
    marker.draw(&context);
    auto lines = context.ofKind(CRecordingContext::kLine);
    ASSERT_EQ(lines.size(), 2u);
    // The separator draws a line along its middle row, y 21 of 20 to 22. Its 0x112233 reads red
    // 0x11, green 0x22, blue 0x33 with full alpha.
    EXPECT_EQ(lines[0].rect, (CRect{10, 21, 110, 21}));
    EXPECT_EQ(lines[0].frameColor, (CColor{0x11, 0x22, 0x33, 255}));
    EXPECT_EQ(lines[1].rect, (CRect{5, 0, 5, 50}));
    // The marker runs down its left edge at x 5, and 0xff4a210c reads with red in the low byte:
    // red 0x0c, green 0x21, blue 0x4a.
    EXPECT_EQ(lines[1].frameColor, (CColor{0x0c, 0x21, 0x4a, 0xff}));
    // A separator carries no tag of its own: -1.
    EXPECT_EQ(separator.getTag(), -1);
}

}  // namespace
