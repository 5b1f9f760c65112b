#include "KitFixtures.h"

#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/MenuOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A 400 x 300 frame with a menu at (10, 10): title, "one" (checked),
// "two" (disabled), a separator and "More" with "deep 0" and "deep 1".
struct MenuOverlayFixture : ::testing::Test {
    LoggingEditor editor;
    LoggingListener listener;
    CFrame* frame = new CFrame({0, 0, 400, 300}, nullptr, &editor);
    COptionMenu* menu = new COptionMenu({10, 10, 110, 30}, &listener, 9);
    COptionMenu* sub = new COptionMenu({}, nullptr, -1);

    MenuOverlayFixture()
    {
        setOptionMenuPresenter(&MenuOverlayPresenter::shared());
        frame->addView(menu);
        menu->addEntry("Title", -1, COptionMenu::kMenuTitle);
        menu->addEntry("one");
        menu->checkEntry(1, true);
        menu->addEntry("two", -1, COptionMenu::kMenuDisabled);
        menu->addSeparator();
        sub->addEntry("deep 0");
        sub->addEntry("deep 1");
        menu->addEntry(sub, "More");
        sub->forget();
    }
    ~MenuOverlayFixture() override
    {
        frame->forget();
        setOptionMenuPresenter(nullptr);
    }

    MenuOverlay* overlay() const { return dynamic_cast<MenuOverlay*>(frame->getModalView()); }
    void press(CPoint p)
    {
        frame->onMouseDown(p, kLButton);
        frame->onMouseUp(p, kLButton);
    }
    void move(CPoint p) { frame->onMouseMoved(p, 0); }
    CPoint centre(size_t panel, int32_t index) const
    {
        CRect r = overlay()->entryRect(panel, index);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void key(unsigned char virt)
    {
        VstKeyCode code{0, virt, 0};
        frame->onKeyDown(code);
    }
};

TEST_F(MenuOverlayFixture, APressOpensAPanelBelowTheMenuAndAPressOnAnEntryChoosesIt)
{
    press({20, 20});
    ASSERT_NE(overlay(), nullptr);
    ASSERT_EQ(overlay()->getPanels().size(), 1u);
    const CRect panel = overlay()->getPanels()[0].rect;
    EXPECT_EQ(panel.left, 10);
    EXPECT_EQ(panel.top, 30);
    EXPECT_GE(panel.width(), 100);
    EXPECT_TRUE(listener.reports.empty());

    CRecordingContext context;
    frame->drawRect(&context, frame->getViewSize());
    std::vector<std::string> texts = context.texts();
    for (const char* shown : {"Title", "one", "two", "More"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;

    // Titles, disabled entries and separators are not chosen; the menu stays open.
    for (int32_t index : {0, 2, 3}) {
        press(centre(0, index));
        EXPECT_NE(overlay(), nullptr) << index;
    }
    EXPECT_TRUE(listener.reports.empty());
    press(centre(0, 1));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(menu->isOpen());
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(menu->getCurrent(), 1);
}

TEST_F(MenuOverlayFixture, PointingAtASubMenuOpensItBesideItsEntryWhereAChoiceLands)
{
    press({20, 20});
    move(centre(0, 4));
    ASSERT_EQ(overlay()->getPanels().size(), 2u);
    const CRect first = overlay()->getPanels()[0].rect, second = overlay()->getPanels()[1].rect;
    EXPECT_EQ(second.left, first.right);
    EXPECT_EQ(second.top, overlay()->entryRect(0, 4).top - 1);
    move(centre(0, 1));  // away from "More": its panel closes
    EXPECT_EQ(overlay()->getPanels().size(), 1u);
    move(centre(0, 4));
    press(centre(1, 1));
    EXPECT_EQ(overlay(), nullptr);
    int32_t index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), sub);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(listener.reports.size(), 1u);
}

TEST_F(MenuOverlayFixture, APressOutsideOrEscapeClosesWithoutAChoice)
{
    press({20, 20});
    press({390, 290});
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(menu->isOpen());
    press({20, 20});
    key(VKEY_ESCAPE);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(MenuOverlayFixture, TheKeyboardMovesOverSelectableEntriesOpensSubMenusAndChooses)
{
    menu->setCurrent(1);
    press({20, 20});
    key(VKEY_DOWN);  // from "one" (current) past "two" (disabled) and the separator to "More"
    EXPECT_EQ(overlay()->getPanels()[0].highlighted, 4);
    key(VKEY_RIGHT);
    ASSERT_EQ(overlay()->getPanels().size(), 2u);
    key(VKEY_LEFT);
    EXPECT_EQ(overlay()->getPanels().size(), 1u);
    key(VKEY_DOWN);  // wraps to "one"
    key(VKEY_RETURN);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(menu->getCurrent(), 1);
    EXPECT_EQ(listener.reports.size(), 1u);
}

// Typed characters highlight the first selectable entry their text begins;
// Return chooses it. A character that the text so far cannot go on with
// starts a new one. In a menu of numbers the digits typed so far name the
// entry equal to them, else the nearest ("1" is nearest to 2).
TEST_F(MenuOverlayFixture, TypedTextHighlightsTheEntryItBeginsAndReturnChoosesIt)
{
    COptionMenu* sizes = new COptionMenu({10, 40, 110, 60}, &listener, 10);
    frame->addView(sizes);
    for (const char* n : {"2", "3", "5", "7", "12", "17"}) sizes->addEntry(n);
    const auto type = [&](char c) {
        VstKeyCode code{c, 0, 0};
        frame->onKeyDown(code);
    };
    const struct {
        char typed;
        int32_t highlighted;
    } steps[] = {{'1', 0}, {'7', 5}, {'7', 3}, {'9', 3}};
    sizes->popup();
    for (const auto& s : steps) {
        type(s.typed);
        EXPECT_EQ(overlay()->getPanels().back().highlighted, s.highlighted) << s.typed;
    }
    key(VKEY_RETURN);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(sizes->getCurrent(), 3);  // "7"

    // Titles, disabled entries and separators are passed over; case does not matter.
    press({20, 20});
    type('T');
    EXPECT_EQ(overlay()->getPanels().back().highlighted, -1);
    type('m');
    EXPECT_EQ(overlay()->getPanels().back().highlighted, 4);  // "More"
    type('O');
    type('o');  // "moo" matches nothing, "o" begins "one"
    EXPECT_EQ(overlay()->getPanels().back().highlighted, 1);
    key(VKEY_ESCAPE);
}

// A MOS size menu: "6" is no entry and no longer the start of 665's, but
// the nearest size, 5 (a tie goes to the smaller); "66" is nearest to 53,
// "665" is 665 itself.
TEST_F(MenuOverlayFixture, TypedNumbersChooseTheEqualOrNearestEntryOfAMenuOfNumbers)
{
    COptionMenu* sizes = new COptionMenu({10, 40, 110, 60}, &listener, 10);
    frame->addView(sizes);
    const std::vector<const char*> titles{"2", "5", "7", "12", "41", "53", "94", "665"};
    for (const char* n : titles) sizes->addEntry(n);
    const auto type = [&](char c) {
        VstKeyCode code{c, 0, 0};
        frame->onKeyDown(code);
    };
    const struct {
        const char* typed;
        const char* highlighted;
    } cases[] = {{"6", "5"}, {"66", "53"}, {"665", "665"}, {"7", "7"}, {"12", "12"}, {"9", "7"}, {"70", "53"}};
    for (const auto& c : cases) {
        sizes->popup();
        for (const char* k = c.typed; *k; ++k) type(*k);
        const int32_t at = overlay()->getPanels().back().highlighted;
        ASSERT_GE(at, 0) << c.typed;
        EXPECT_STREQ(titles[size_t(at)], c.highlighted) << c.typed;
        key(VKEY_RETURN);
        EXPECT_STREQ(titles[size_t(sizes->getCurrent())], c.highlighted) << c.typed;
    }
}

TEST_F(MenuOverlayFixture, PanelsStayInsideTheFrame)
{
    menu->setViewSize({330, 270, 390, 290});
    menu->setMouseableArea(menu->getViewSize());
    press({340, 280});
    ASSERT_NE(overlay(), nullptr);
    move(centre(0, 4));
    ASSERT_EQ(overlay()->getPanels().size(), 2u);
    for (const MenuOverlay::Panel& p : overlay()->getPanels()) {
        EXPECT_GE(p.rect.left, 0);
        EXPECT_LE(p.rect.right, 400);
        EXPECT_GE(p.rect.top, 0);
        EXPECT_LE(p.rect.bottom, 300);
    }
    // The sub-menu opens to the left where the right has no room.
    EXPECT_LE(overlay()->getPanels()[1].rect.right, overlay()->getPanels()[0].rect.left);
}

TEST(MenuOverlayPlacement, AMenuOpensAtThePointerAndEachSubMenuBesideItsEntry)
{
    LoggingEditor editor;
    LoggingListener listener;
    setOptionMenuPresenter(&MenuOverlayPresenter::shared());
    CFrame* frame = new CFrame({0, 0, 800, 300}, nullptr, &editor);
    // Popped up at the pointer near the right edge, three levels deep.
    COptionMenu* menu = new COptionMenu({778, 10, 782, 14}, &listener, 9);
    frame->addView(menu);
    COptionMenu* second = new COptionMenu({}, nullptr, -1);
    COptionMenu* third = new COptionMenu({}, nullptr, -1);
    third->addEntry("Global");
    third->addEntry("Scale");
    second->addEntry("Create a new macro");
    second->addEntry(third, "Add to an existing macro");
    third->forget();
    menu->addEntry("Delete duplicate steps");
    menu->addEntry(second, "Macro");
    second->forget();
    CPoint pointer(780, 12);
    frame->onMouseDown(pointer, kLButton);
    frame->onMouseUp(pointer, kLButton);
    auto* overlay = dynamic_cast<MenuOverlay*>(frame->getModalView());
    ASSERT_NE(overlay, nullptr);
    const auto centre = [&](size_t panel, int32_t index) {
        const CRect r = overlay->entryRect(panel, index);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const auto apart = [](const CRect& a, const CRect& b) { return a.right <= b.left || b.right <= a.left; };
    CPoint at = centre(0, 1);
    frame->onMouseMoved(at, 0);
    at = centre(1, 1);
    frame->onMouseMoved(at, 0);
    const std::vector<MenuOverlay::Panel>& panels = overlay->getPanels();
    ASSERT_EQ(panels.size(), 3u);
    // Under the pointer, moved in from the right edge as far as needed.
    EXPECT_LE(panels[0].rect.left, pointer.x);
    EXPECT_GE(panels[0].rect.right, pointer.x);
    for (const MenuOverlay::Panel& p : panels) {
        EXPECT_GE(p.rect.left, 0);
        EXPECT_LE(p.rect.right, 800);
    }
    // Each sub-menu beside its parent, never over the entry it opened from.
    const CRect macroRow = overlay->entryRect(0, 1), addRow = overlay->entryRect(1, 1);
    EXPECT_TRUE(apart(panels[1].rect, panels[0].rect));
    EXPECT_TRUE(apart(panels[2].rect, panels[1].rect));
    EXPECT_TRUE(apart(panels[2].rect, macroRow));
    EXPECT_TRUE(apart(panels[2].rect, addRow));
    EXPECT_EQ(panels[2].rect.top, addRow.top - 1);
    frame->forget();
    setOptionMenuPresenter(nullptr);
}

// Menus of n entries in the 300 pixels high frame: one taller than the
// frame fills it and scrolls; its ends are reached by the wheel, by presses
// on its arrow strips and by the keys, and what is in sight is chosen.
TEST(MenuOverlayScrolling, ATallMenuFitsTheFrameAndReachesBothEndsByPointerAndKeys)
{
    struct Case {
        int32_t entries;
        bool scrolls;
    };
    // 16 entries and the border fit in 300 pixels; 17 do not.
    for (const Case c : {Case{3, false}, Case{16, false}, Case{17, true}, Case{128, true}}) {
        SCOPED_TRACE(c.entries);
        LoggingEditor editor;
        LoggingListener listener;
        setOptionMenuPresenter(&MenuOverlayPresenter::shared());
        auto* frame = new CFrame({0, 0, 400, 300}, nullptr, &editor);
        auto* menu = new COptionMenu({10, 100, 110, 120}, &listener, 9);
        frame->addView(menu);
        for (int32_t i = 0; i < c.entries; ++i) menu->addEntry(std::to_string(i).c_str());
        CPoint at{20, 110};
        frame->onMouseDown(at, kLButton);
        auto* overlay = dynamic_cast<MenuOverlay*>(frame->getModalView());
        ASSERT_NE(overlay, nullptr);
        const CRect panel = overlay->getPanels()[0].rect, area = overlay->entryArea(0);
        EXPECT_GE(panel.top, 0);
        EXPECT_LE(panel.bottom, 300);
        EXPECT_EQ(overlay->scrolls(0), c.scrolls);
        auto inSight = [&](int32_t i) {
            const CRect r = overlay->entryRect(0, i);
            return r.top >= area.top && r.bottom <= area.bottom;
        };
        CPoint middle{(panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2};
        auto wheel = [&](float distance, int turns) {
            for (int t = 0; t < turns; ++t) frame->onWheel(middle, kMouseWheelAxisY, distance, 0);
        };
        EXPECT_TRUE(inSight(0));
        wheel(-1, 50);  // down
        EXPECT_TRUE(inSight(c.entries - 1));
        EXPECT_EQ(inSight(0), !c.scrolls);
        wheel(1, 50);
        EXPECT_TRUE(inSight(0));
        EXPECT_EQ(inSight(c.entries - 1), !c.scrolls);
        if (c.scrolls) {
            // Presses on the lower strip, page by page, to the end.
            CPoint down{middle.x, area.bottom + MenuOverlay::kItemHeight / 2};
            for (int32_t pages = 0; pages < 20 && !inSight(c.entries - 1); ++pages) {
                frame->onMouseDown(down, kLButton);
                ASSERT_NE(frame->getModalView(), nullptr);  // a strip chooses nothing
            }
            EXPECT_TRUE(inSight(c.entries - 1));
            CPoint up{middle.x, area.top - MenuOverlay::kItemHeight / 2};
            for (int32_t pages = 0; pages < 20 && !inSight(0); ++pages) frame->onMouseDown(up, kLButton);
            EXPECT_TRUE(inSight(0));
            // Up from nothing highlighted wraps to the last entry, in sight.
            VstKeyCode key{0, VKEY_UP, 0};
            frame->onKeyDown(key);
            EXPECT_EQ(overlay->getPanels()[0].highlighted, c.entries - 1);
            EXPECT_TRUE(inSight(c.entries - 1));
        }
        // A press on the last entry, in sight, chooses it.
        const int32_t last = c.entries - 1;
        const CRect r = overlay->entryRect(0, last);
        CPoint on{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        frame->onMouseDown(on, kLButton);
        EXPECT_EQ(frame->getModalView(), nullptr);
        EXPECT_EQ(menu->getCurrent(), last);
        frame->forget();
        setOptionMenuPresenter(nullptr);
    }
}

TEST_F(MenuOverlayFixture, AFrameClosedWithItsMenuOpenLeavesNothingBehind)
{
    press({20, 20});
    ASSERT_NE(overlay(), nullptr);
    EXPECT_NE(MenuOverlayPresenter::shared().overlayOf(menu), nullptr);
    frame->forget();
    frame = new CFrame({0, 0, 10, 10}, nullptr, &editor);
    EXPECT_EQ(MenuOverlayPresenter::shared().overlayOf(menu), nullptr);
}

}  // namespace

// Three levels in a frame too narrow for all three in a row: the third
// opens beyond the row of open panels, covering none of them, instead of
// over the first.
TEST(MenuOverlayPlacement, ADeepSubMenuCoversNoOpenPanel)
{
    LoggingEditor editor;
    LoggingListener listener;
    setOptionMenuPresenter(&MenuOverlayPresenter::shared());
    // The three panels' widths, then a frame with room for the three plus a
    // little, the menu opened as far in as the third is wide.
    std::vector<CCoord> widths;
    for (int pass = 0; pass < 2; ++pass) {
        const CCoord frameWidth = pass == 0 ? 2000 : widths[0] + widths[1] + widths[2] + 10;
        const CCoord x = pass == 0 ? 10 : widths[2] + 5;
        CFrame* frame = new CFrame({0, 0, frameWidth, 300}, nullptr, &editor);
        COptionMenu* menu = new COptionMenu({x, 10, x + 4, 14}, &listener, 9);
        frame->addView(menu);
        COptionMenu* insert = new COptionMenu({}, nullptr, -1);
        COptionMenu* below = new COptionMenu({}, nullptr, -1);
        for (const char* entry : {"New scale", "Copy of the scale", "Scale from a file..."}) below->addEntry(entry);
        insert->addEntry("Above");
        insert->addEntry(below, "Below");
        below->forget();
        menu->addEntry("Rename");
        menu->addEntry(insert, "Insert");
        insert->forget();
        CPoint pointer(x + 2, 12);
        frame->onMouseDown(pointer, kLButton);
        frame->onMouseUp(pointer, kLButton);
        auto* overlay = dynamic_cast<MenuOverlay*>(frame->getModalView());
        ASSERT_NE(overlay, nullptr);
        const auto centre = [&](size_t panel, int32_t index) {
            const CRect r = overlay->entryRect(panel, index);
            return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        };
        CPoint at = centre(0, 1);
        frame->onMouseMoved(at, 0);
        at = centre(1, 1);
        frame->onMouseMoved(at, 0);
        const std::vector<MenuOverlay::Panel>& panels = overlay->getPanels();
        ASSERT_EQ(panels.size(), 3u) << pass;
        if (pass == 0) {
            for (const MenuOverlay::Panel& p : panels) widths.push_back(p.rect.width());
        } else {
            for (size_t a = 0; a < panels.size(); ++a) {
                EXPECT_GE(panels[a].rect.left, 0) << a;
                EXPECT_LE(panels[a].rect.right, frameWidth) << a;
                for (size_t b = a + 1; b < panels.size(); ++b)
                    EXPECT_FALSE(panels[a].rect.rectOverlap(panels[b].rect)) << a << " over " << b;
            }
        }
        frame->forget();
    }
    setOptionMenuPresenter(nullptr);
}
