// Tile layouts for narrow and wide bitmaps, the tile split, labels and the
// tile controls' clicks.

#include "WidgetFixtures.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Tiles/TiledControls.h"
#include "Libraries/UI/Widgets/Tiles/TiledModeMenus.h"
#include "Libraries/UI/Widgets/Tiles/nLinkButton.h"
#include "Platform/kit/CViewContainer.h"
#include "Platform/kit/CRecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Reports = std::vector<std::pair<int, float>>;

// A tile bitmap: the top half rows of value 1, the bottom half value 2.
std::unique_ptr<CDIB> twoTiles(int64_t width, int64_t height)
{
    // Pixels are stored row by row, rowBytes apart, with 4 bytes per pixel; only the first byte of
    // each pixel is written here.
    auto tile = std::make_unique<CDIB>(width, height, true);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) tile->pixels[y * tile->rowBytes + 4 * x] = y < height / 2 ? 1 : 2;
    return tile;
}

TEST(TileLayout, PiecesForNarrowAndWideBitmaps)
{
    // Each case gives the target width, the bitmap width, the cap in bitmap pixels and the zoom,
    // with the expected pieces. In the software case (20, 10, 3, 1) the middle of the source is 10
    // − 2·3 = 4 wide. It repeats at 3, 7, 11 and 15, with the last piece cut to 2, and the right
    // cap from source 7 fills 17 to 20. At zoom 2 a 4-pixel cap is 2 units and the 22-pixel middle
    // is 11 units: eight full pieces plus one of 8 fill 2 to 98.
    const struct {
        float width;
        int bitmapWidth, cap;
        float zoom;
        std::vector<TilePiece> pieces;
    } cases[] = {
        // OpenGL at zoom 2: caps 2 units, middles of at most 22 pixels.
        {100, 30, 4, 2, {{0, 0, 2}, {4, 2, 11}, {4, 13, 11}, {4, 24, 11}, {4, 35, 11}, {4, 46, 11}, {4, 57, 11},
                          {4, 68, 11}, {4, 79, 11}, {4, 90, 8}, {26, 98, 2}}},
        // Software: 3-pixel caps.
        {20, 10, 3, 1, {{0, 0, 3}, {3, 3, 4}, {3, 7, 4}, {3, 11, 4}, {3, 15, 2}, {7, 17, 3}}},
        // No middle in the bitmap: the caps alone, at the two ends.
        {40, 8, 4, 1, {{0, 0, 4}, {4, 36, 4}}},
        {40, 6, 3, 1, {{0, 0, 3}, {3, 37, 3}}},
        {40, 2, 3, 1, {{0, 0, 3}, {0, 37, 3}}},
        // Narrower than its caps.
        {4, 30, 3, 1, {{0, 0, 3}, {27, 3, 3}}},
        {40, 0, 3, 1, {}},
        // A width that is no width.
        {INFINITY, 30, 4, 2, {}},
        {std::nanf(""), 30, 4, 2, {}},
    };
    // The expected data also fix the edge rules. Caps keep their full size even when the width is
    // smaller than both caps together. When the bitmap (2) is narrower than a cap (3), the right
    // cap's source is 0. An empty bitmap or a non-finite width gives no pieces.
    for (const auto& c : cases) {
        const auto pieces = tilePieces(c.width, c.bitmapWidth, c.cap, c.zoom);
        // The sizes are compared with ASSERT so that a case with the wrong count stops before the
        // loop reads past the end of c.pieces.
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.width << " " << c.bitmapWidth;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_FLOAT_EQ(pieces[i].sourceX, c.pieces[i].sourceX) << c.bitmapWidth << " piece " << i;
            EXPECT_FLOAT_EQ(pieces[i].destX, c.pieces[i].destX) << c.bitmapWidth << " piece " << i;
            EXPECT_FLOAT_EQ(pieces[i].width, c.pieces[i].width) << c.bitmapWidth << " piece " << i;
        }
    }
}

TEST(TileFace, ABitmapSplitsIntoNormalOverActive)
{
    // With an odd height of 41 each tile is 41 / 2 = 20 rows high. Row 19, the last row of the
    // normal tile, must still hold 1, and the active tile must start on rows holding 2.
    auto tile = twoTiles(30, 41);
    tiledButton button(CRect(0, 0, 60, 20), nullptr, 1, tile.get(), "a", nullptr, false, nullptr, nullptr);
    ASSERT_NE(button.getNormalTile(), nullptr);
    EXPECT_EQ(button.getNormalTile()->height, 20);
    EXPECT_EQ(button.getActiveTile()->height, 20);
    EXPECT_EQ(button.getNormalTile()->pixels[0], 1);
    EXPECT_EQ(button.getNormalTile()->pixels[19 * button.getNormalTile()->rowBytes], 1);
    EXPECT_EQ(button.getActiveTile()->pixels[0], 2);
    EXPECT_EQ(nTiledButton::labelSize("\xC4\x92"), 16);
    EXPECT_EQ(nTiledButton::labelSize("ON"), 9);
}

TEST(TiledButtons, ClicksToggleAndLabelsFollowTheValue)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    tiledButton button(CRect(0, 0, 60, 20), &log, 4, tile.get(), "OFF", nullptr, false, "ON", nullptr);
    EXPECT_STREQ(button.currentLabel(), "OFF");
    CPoint at{5, 5};
    // Only the plain left button toggles. A right press is not handled at all, and a left press
    // with kApple is reported as not implemented rather than toggling.
    EXPECT_EQ(button.onMouseDown(at, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(button.onMouseDown(at, kLButton | kApple), kMouseEventNotImplemented);
    EXPECT_EQ(button.onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The toggle moves the value to 1, which selects the second label and the active tile.
    EXPECT_STREQ(button.currentLabel(), "ON");
    EXPECT_EQ(button.currentTile(), button.getActiveTile());
    EXPECT_EQ(button.labelColour(button.labelOn()), 0xffccccccu);
    // Once disabled, a left press leaves the value at 1 and sends nothing, so the log holds only
    // the report from the enabled click.
    button.setDisabled(true);
    button.onMouseDown(at, kLButton);
    EXPECT_EQ(button.getValue(), 1);
    EXPECT_EQ(log.reports, (Reports{{4, 1}}));

    // With the invert flag set, value 0 already shows the second label.
    tiledButton inverted(CRect(0, 0, 60, 20), nullptr, 4, tile.get(), "OFF", nullptr, true, "ON", nullptr);
    EXPECT_STREQ(inverted.currentLabel(), "ON");
    tiledMSButton ms(CRect(0, 0, 60, 20), nullptr, 5, tile.get(), nullptr);
    ms.setValue(1);
    EXPECT_STREQ(ms.currentLabel(), "MS");
    // At value 1 this button shows "MS" but keeps its normal tile, unlike tiledButton, which
    // switches to the active tile.
    EXPECT_EQ(ms.currentTile(), ms.getNormalTile());
}

TEST(TiledMenus, EntriesLabelsAndRightClicks)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    // The C string holds a backslash followed by n, not a newline; that two-character pair splits
    // the text into two entries.
    tiledMenu menu(CRect(0, 0, 60, 20), &log, 6, tile.get(), nullptr, "Fast\\nsl\xC3\xa9w", false);
    ASSERT_EQ(menu.getNbEntries(), 2);
    EXPECT_EQ(menu.getEntry(1)->title, "sl\xC3\xa9w");
    // Before any choice the label is the first entry's title in upper case.
    EXPECT_EQ(menu.currentLabel(), "FAST");  // nothing chosen: the first
    menu.setCurrent(1);
    // Upper-casing changes only ASCII letters, so the bytes of a multi-byte character pass through
    // untouched.
    EXPECT_EQ(menu.currentLabel(), "SL\xC3\xa9W");  // only ASCII letters change
    CPoint at{5, 5};
    // A right press is taken by the plain tile menu but does not open it.
    EXPECT_EQ(menu.onMouseDown(at, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(menu.isOpen());
    // An empty text still yields one entry, and its label is empty.
    tiledMenu single(CRect(0, 0, 60, 20), nullptr, 6, tile.get(), nullptr, "", false);
    EXPECT_EQ(single.getNbEntries(), 1);
    EXPECT_EQ(single.currentLabel(), "");

    // The argument 9 is the alternate tag. A right press reports the current value under that tag
    // (here {9, 1}) without opening the menu, while getTag still returns 7.
    tiledSOptionMenu slots(CRect(0, 0, 60, 20), &log, 7, tile.get(), nullptr, 9, nullptr);
    slots.addEntry("First");
    slots.addEntry("Second");
    slots.setValue(1);
    // The label at value 1 is "B", not the title of the second entry.
    EXPECT_EQ(slots.currentLabel(), "B");
    EXPECT_EQ(slots.onMouseDown(at, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(slots.getTag(), 7);
    EXPECT_EQ(log.reports, (Reports{{9, 1}}));

    tiledSCMenu sidechain(CRect(0, 0, 60, 20), nullptr, 8, tile.get(), nullptr, false);
    EXPECT_EQ(sidechain.getNbEntries(), 2);
    EXPECT_EQ(sidechain.currentLabel(), "INT");
    CRecordingContext context;
    sidechain.draw(&context);
    // Drawing with no entry chosen sets the current entry to 0, the "Int" entry.
    EXPECT_EQ(sidechain.getCurrent(), 0);  // nothing chosen: drawn, it takes "Int"
    sidechain.setCurrent(1);
    EXPECT_EQ(sidechain.currentLabel(), "EXT");

    // Without an alternate tag, and for the side-chain and graph menus, a
    // right click opens the menu as a left click does.
    tiledSOptionMenu plainSlots(CRect(0, 0, 60, 20), &log, 7, tile.get(), nullptr, 0, nullptr);
    plainSlots.addEntry("First");
    tiledGraphMenu graph(CRect(0, 0, 60, 20), &log, 10, tile.get(), nullptr);
    // Each of the three menus is opened with left, right and Control (kApple) clicks. Each is
    // dismissed before the next click so that isOpen reflects that click alone.
    for (COptionMenu* opens : std::initializer_list<COptionMenu*>{&plainSlots, &sidechain, &graph})
        for (int32_t button : std::initializer_list<int32_t>{kLButton, kRButton, kLButton | kApple}) {
            EXPECT_EQ(opens->onMouseDown(at, button), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << button;
            EXPECT_TRUE(opens->isOpen()) << button;
            opens->dismiss();
        }
    // Opening the menus reported nothing, so the log still holds only the earlier {9, 1}.
    EXPECT_EQ(log.reports, (Reports{{9, 1}}));
}

TEST(TiledMenus, LockChoicesFlipBitsAndClicksFlipTheValue)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    tiledLockMenuButton lock(CRect(0, 0, 60, 20), &log, 9, tile.get(), nullptr);
    // The mask starts with bit 0 set, and that bit checks entry 0.
    EXPECT_EQ(lock.getLockMask(), 1u);
    EXPECT_TRUE(lock.isCheckEntry(0));
    // choose(2) toggles bit 2, which is worth 4, so the mask goes 1 → 5 → 1. Entry 2 is checked
    // only while the bit is set, and the value stays 0; each choice reports {9, 0}.
    for (uint32_t expected : {5u, 1u}) {
        ASSERT_TRUE(lock.choose(2));  // "ISP"
        EXPECT_EQ(lock.getLockMask(), expected);
        EXPECT_EQ(lock.isCheckEntry(2), expected == 5u);
        EXPECT_EQ(lock.getValue(), 0);
    }
    CPoint at{5, 5};
    // A left press flips the value from 0 to 1 and leaves the mask alone; this makes the third
    // report, {9, 1}.
    EXPECT_EQ(lock.onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(lock.getValue(), 1);
    EXPECT_EQ(lock.getLockMask(), 1u);
    EXPECT_EQ(lock.currentLabel(), "\xC4\x93");
    EXPECT_EQ(log.reports, (Reports{{9, 0}, {9, 0}, {9, 1}}));
    // Any other button opens the menu, where a choice leaves the value on.
    EXPECT_EQ(lock.onMouseDown(at, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    ASSERT_TRUE(lock.isOpen());
    ASSERT_TRUE(lock.choose(3));  // "Dither"
    // choose(3) sets bit 3, worth 8, so the mask becomes 1 | 8 = 9, and the value stays 1.
    EXPECT_EQ(lock.getLockMask(), 9u);
    EXPECT_EQ(lock.getValue(), 1);
}

TEST(TiledMenus, GraphWheelStopsAtBothEnds)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    tiledGraphMenu graph(CRect(0, 0, 60, 20), &log, 10, tile.get(), nullptr);
    // The steps below trace a value clamped to 0..2. From 0, −1 stays 0; +1 and +1 reach 2; +3
    // stays 2; 0 stays 2; −1 gives 1.
    graph.setValue(0);
    const struct {
        float distance;
        float value;
    } steps[] = {{-1, 0}, {1, 1}, {1, 2}, {3, 2}, {0, 2}, {-1, 1}};
    for (const auto& step : steps) {
        EXPECT_TRUE(graph.onWheel(CPoint{5, 5}, step.distance, 0));
        EXPECT_EQ(graph.getValue(), step.value) << step.distance;
    }
    EXPECT_EQ(graph.currentLabel(), "TIME");
    // Every non-zero step reports, including the two that the clamp left at the same value, so the
    // count is 5.
    EXPECT_EQ(log.reports.size(), 5u);  // not for the zero step
}

TEST(TiledMenus, OversamplingMenuHandsItsOfflineSubmenuToItsContainer)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    auto* container = new CViewContainer(CRect(0, 0, 200, 100));
    auto* factors = new tiledOSMenu(CRect(0, 0, 60, 20), &log, 11, tile.get(), nullptr, 12);
    COptionMenu* offline = factors->offlineMenu();
    // The offline submenu hangs off entry 6 of the factors menu and has 6 entries of its own.
    ASSERT_EQ(factors->getNbEntries(), 7);  // five factors, a separator, "Offline"
    EXPECT_EQ(factors->getEntry(6)->subMenu, offline);
    ASSERT_EQ(offline->getNbEntries(), 6);
    EXPECT_EQ(offline->getEntry(0)->title, "As Realtime");
    // Adding the menu to the container also adds its offline submenu, so the container now has two
    // children.
    container->addView(factors);
    // The submenu joined the container; a choice in it reaches the listener
    // under its own tag with its value.
    EXPECT_EQ(container->getChildren().size(), 2u);
    ASSERT_TRUE(factors->popup());
    // A choice in the submenu reports {12, 3}: the submenu's tag with its chosen index. The
    // factors menu's current entry stays 0.
    ASSERT_TRUE(factors->choose(offline, 3));
    EXPECT_EQ(log.reports, (Reports{{12, 3}}));
    EXPECT_EQ(offline->getCurrent(), 3);
    EXPECT_EQ(factors->getCurrent(), 0);

    factors->setCurrent(4);
    EXPECT_EQ(factors->currentLabel(), "x16");
    CPoint at{5, 5};
    // A right press is taken without opening the menu, and afterwards only entry 3 of the offline
    // submenu is checked.
    EXPECT_EQ(factors->onMouseDown(at, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(factors->isOpen());
    for (int32_t i = 0; i < offline->getNbEntries(); ++i) EXPECT_EQ(offline->isCheckEntry(i), i == 3) << i;
    // Releasing the container also ends the two views it now holds.
    container->forget();

    // Never placed: the menu frees its submenu itself.
    tiledOSMenu alone(CRect(0, 0, 60, 20), nullptr, 11, tile.get(), nullptr, 12);
}

TEST(TiledMenus, ListenMenuReportsItsRightClickUnderItsOwnTag)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    tiledListenMenu listen(CRect(0, 0, 80, 20), &log, 13, tile.get(), nullptr, 14);
    // Before any choice the label is "S/C EQ"; at entry 3 it is "PASS".
    EXPECT_EQ(listen.currentLabel(), "S/C EQ");
    listen.setCurrent(3);
    EXPECT_EQ(listen.currentLabel(), "PASS");
    CPoint at{5, 5};
    // A right press does not open the menu. It reports value 0 under the alternate tag 14, and the
    // menu's own tag stays 13.
    EXPECT_EQ(listen.onMouseDown(at, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(listen.isOpen());
    EXPECT_EQ(log.reports, (Reports{{14, 0}}));
    EXPECT_EQ(listen.getTag(), 13);
}

// The tile kick buttons are momentary and report at the release: a press
// dragged off reports only 0, a click 1 then 0, each inside one edit.
TEST(TiledButtons, KickButtonsReportAtTheRelease)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    tiledKickButton kick(CRect(0, 0, 60, 20), &log, 16, tile.get(), "GO", nullptr, nullptr);
    tiledUndoRedoButton undo(CRect(0, 0, 60, 20), &log, 17, tile.get(), "UNDO", nullptr, nullptr);
    // Both buttons run the same two gestures: a press dragged outside, then a click released
    // inside.
    for (tiledKickButton* button : std::initializer_list<tiledKickButton*>{&kick, &undo}) {
        const int tag = int(button->getTag());
        CPoint inside{5, 5}, outside{100, 5};
        log.reports.clear();
        button->onMouseDown(inside, kLButton);
        EXPECT_EQ(button->getValue(), 1);
        // Dragging outside the 60-wide rect drops the value to 0, so the release reports only that
        // 0.
        button->onMouseMoved(outside, kLButton);
        EXPECT_EQ(button->getValue(), 0);
        button->onMouseUp(outside, 0);
        EXPECT_EQ(log.reports, (Reports{{tag, 0}}));

        log.reports.clear();
        button->onMouseDown(inside, kLButton);
        // Nothing is reported at the press; the release reports 1 and then 0.
        EXPECT_TRUE(log.reports.empty());
        button->onMouseUp(inside, 0);
        EXPECT_EQ(log.reports, (Reports{{tag, 1}, {tag, 0}}));
    }
    // There are two gestures per button and two buttons, so the log counts four begins and four
    // ends.
    EXPECT_EQ(log.begins, 4);
    EXPECT_EQ(log.ends, 4);
}

TEST(TiledButtons, UndoRedoTextDimsWhileDisabled)
{
    auto tile = twoTiles(30, 40);
    tiledUndoRedoButton undo(CRect(0, 0, 60, 20), nullptr, 15, tile.get(), "UNDO", nullptr, nullptr);
    // The text colour differs at value 0, at value 1 and while disabled; the disabled colour
    // applies even though the value is 1.
    EXPECT_EQ(undo.textColourNow(), 0xFF87A7BFu);
    undo.setValue(1);
    EXPECT_EQ(undo.textColourNow(), 0xFFCCCCCCu);
    undo.setDisabled(true);
    EXPECT_EQ(undo.textColourNow(), 0xC854626Cu);
}

TEST(TiledButtons, LinkClicksAlternateUnderTheLinkTagAndTheMenuWaitsForALink)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    // 21 is the tag that clicks report under, and 20 is the button's own tag, which getTag
    // returns. The text's "L" and "R" parts become the titles of the copy entries.
    nLinkButton link(CRect(0, 0, 60, 20), &log, 21, tile.get(), nullptr, 20, "LINK\\nL\\nR");
    ASSERT_EQ(link.getNbEntries(), 3);
    EXPECT_EQ(link.getEntry(1)->title, "Copy L->R");
    EXPECT_EQ(link.getEntry(2)->title, "Copy R->L");
    EXPECT_EQ(link.currentLabel(), "LINK");
    CPoint at{5, 5};
    // Unlinked, a right click opens nothing.
    EXPECT_EQ(link.onMouseDown(at, kRButton), kMouseEventNotHandled);
    EXPECT_FALSE(link.isOpen());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(link.onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // Starting from 0, left clicks give 1 and then 2, and after that alternate between 2 and 1.
    // The label then shows "L", the title of entry 1.
    EXPECT_EQ(log.reports, (Reports{{21, 1}, {21, 2}, {21, 1}}));
    EXPECT_EQ(link.getTag(), 20);
    EXPECT_EQ(link.currentLabel(), "L");
    // Linked, a right or Control click opens the menu; a choice is reported
    // under the button's own tag.
    for (int32_t buttons : {int32_t(kRButton), kLButton | kApple}) {
        EXPECT_EQ(link.onMouseDown(at, buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << buttons;
        EXPECT_TRUE(link.isOpen()) << buttons;
        link.dismiss();
    }
    // After these clicks the button is linked, so the right press opens the menu. The choice is
    // then reported under tag 20 with the chosen index, 2.
    link.onMouseDown(at, kRButton);
    ASSERT_TRUE(link.choose(2));
    EXPECT_EQ(log.reports.back(), (std::pair<int, float>{20, 2}));
}

// The copy menu opens on any click; an open tile menu shows its active tile
// as it does while it holds the focus.
TEST(TiledMenus, CopyToOpensOnAnyClickAndAnOpenMenuShowsItsActiveTile)
{
    auto tile = twoTiles(30, 40);
    ReportLog log;
    tiledCopyToMenu copy(CRect(0, 0, 60, 20), &log, 22, tile.get(), nullptr, nullptr);
    copy.addEntry("A");
    // The lambda draws into a fresh recording context and returns the first bitmap drawn, which is
    // the tile shown.
    const auto drawnTile = [&copy] {
        CRecordingContext context;
        copy.draw(&context);
        const auto bitmaps = context.ofKind(CRecordingContext::kBitmap);
        return bitmaps.empty() ? nullptr : bitmaps.front().bitmap;
    };
    EXPECT_EQ(drawnTile(), copy.getNormalTile());
    CPoint at{5, 5};
    // Every button opens the copy menu. While it is open the menu is dirty and draws its active
    // tile, and it draws the normal tile again once dismissed.
    for (int32_t buttons : {int32_t(kLButton), int32_t(kRButton), kLButton | kApple}) {
        EXPECT_EQ(copy.onMouseDown(at, buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents) << buttons;
        EXPECT_TRUE(copy.isOpen()) << buttons;
        EXPECT_TRUE(copy.isDirty()) << buttons;
        EXPECT_EQ(drawnTile(), copy.getActiveTile()) << buttons;
        copy.dismiss();
        EXPECT_EQ(drawnTile(), copy.getNormalTile()) << buttons;
    }
}

TEST(TiledStrip, RepeatsItsBitmapAndLetsClicksThroughWhenAsked)
{
    auto bitmap = std::make_unique<CDIB>(30, 10, true);
    // The strip covers 5 to 100, 95 units, so the 30-wide bitmap is copied at 5, 35, 65 and 95,
    // and the last copy is cut short by the rect.
    nTiled strip(CRect(5, 0, 100, 10), 1, bitmap.get(), false);
    CRecordingContext context;
    strip.draw(&context);
    const auto copies = context.ofKind(CRecordingContext::kBitmap);
    ASSERT_EQ(copies.size(), 4u);  // 5, 35, 65, 95
    EXPECT_EQ(copies.back().rect.left, 95);
    // With the last argument true, the strip takes no mouse and has an empty mouseable area, so
    // clicks reach whatever lies under it.
    nTiled through(CRect(5, 0, 100, 10), 1, bitmap.get(), true);
    EXPECT_FALSE(through.getMouseEnabled());
    EXPECT_TRUE(through.getMouseableArea().isEmpty());
}

}  // namespace
