// The table family headless: scroll box, table selection by mouse and keys,
// rows and cell tags, the lazy table's pool, the container's headings, and
// the registry's names.

#include <gtest/gtest.h>

#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/TableWidgets.h"
#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/AlertOverlay.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CRecordingContext.h"
#include "WidgetFixtures.h"

#include <functional>
#include <set>

namespace {

struct TableTest : ::testing::Test {
    TableTest() : frame(new CFrame(CRect(0, 0, 400, 600), nullptr, nullptr)) {}
    ~TableTest() override { frame->forget(); }
    TableTest(const TableTest&) = delete;
    TableTest& operator=(const TableTest&) = delete;

    // A table at (10, 20), 300 x 240, rows of 24.
    template <typename T = nTable>
    T* makeTable(int rows, int mode, bool marker = false, int maxRows = 2049, CViewContainer* parent = nullptr)
    {
        auto* t = new T(CRect(10, 20, 310, 260), frame, 1, &log, &editor, 24, 2, nullptr, maxRows, marker, mode,
                        0xffffffff, 0xff402010, 0xff303030);
        t->addRowNumberColumn(0, 0xffc0c0c0, 0, 0, 0, 40);
        t->addTextValueColumn(1, 8000, false, 0xffc0c0c0, 0xff808080, 40, 80, 0, true);
        (parent ? parent : frame)->addView(t);
        t->setRowCount(rows);
        t->rebuild(false, true);
        draw();
        return t;
    }
    void draw()
    {
        context.clear();
        frame->drawRect(&context, frame->getViewSize());
    }
    // A click in the middle of row r's first cell (frame coordinates).
    void click(nTable* t, int r, int32_t buttons = kLButton)
    {
        CPoint p(t->getViewSize().left + 20, t->getViewSize().top + 24 * r + 12);
        t->onMouseDown(p, buttons);
        t->onMouseUp(p, buttons);
    }
    std::set<int> selected(nTable* t)
    {
        std::set<int> s;
        for (int r = 0; r < t->getRowCount(); ++r)
            if (t->isRowSelected(r)) s.insert(r);
        return s;
    }
    int key(nTable* t, unsigned char virt, unsigned char modifier = 0, int32_t character = 0)
    {
        VstKeyCode k{character, virt, modifier};
        return t->onKeyDown(k);
    }

    CFrame* frame;
    FakeEditor editor;
    ReportLog log;
    CRecordingContext context;
};

}  // namespace

TEST_F(TableTest, ScrollRequestsAreClampedAndStopAtTheEnds)
{
    nTable* t = makeTable(40, 0);
    ASSERT_TRUE(t->isVerticalBarShown());
    struct Case {
        float request, applied;
        CCoord firstTop;
    } cases[] = {{1.5f, 1.0f, 240 - 40 * 24}, {-1.0f, 0.0f, 0}, {0.5f, 0.5f, -(40 * 24 - 240) / 2}};
    for (const Case& c : cases) {
        t->setScrollY(c.request);
        draw();
        EXPECT_FLOAT_EQ(t->getScrollY(), c.applied) << c.request;
        EXPECT_EQ(t->getRowViews().front()->getViewSize().top, c.firstTop) << c.request;
    }
}

TEST_F(TableTest, WheelStepsAreATenthOrAThousandthWithTheFineModifier)
{
    nTable* t = makeTable(60, 0);  // a tenth of its range is 5 rows, fewer than the 10 shown
    const CPoint p(100, 100);
    t->onWheel(p, -1.0f, 0);
    draw();
    EXPECT_NEAR(t->getScrollY(), 0.1f, 1e-4);
    t->onWheel(p, -1.0f, fineModifier);
    draw();
    EXPECT_NEAR(t->getScrollY(), 0.101f, 1e-4);
    // Steps that come before the next drawing pass add up.
    t->onWheel(p, -1.0f, 0);
    t->onWheel(p, -1.0f, 0);
    draw();
    EXPECT_NEAR(t->getScrollY(), 0.301f, 1e-4);
}

// On a long list a notch moves at most the rows shown less one, so every
// row comes wholly into view on the way down.
TEST_F(TableTest, ANotchOnALongListNeverMovesPastTheRowsShown)
{
    auto wheelThrough = [&](nTable* t, int shown) {
        const CPoint p(100, 100);
        std::set<int> seen;
        // Where row 0 stands (above the table once scrolled); the rows shown
        // wholly are noted.
        auto look = [&] {
            CCoord origin = 1e9;
            for (nTableRow* row : t->getRowViews()) {
                const CRect& r = row->getViewSize();
                if (r.top >= 0 && r.bottom <= t->getHeight()) seen.insert(row->getRowNumber());
                origin = std::min(origin, r.top - 24 * row->getRowNumber());
            }
            return origin;
        };
        CCoord origin = look();
        for (int notch = 0; notch < 400 && t->getScrollY() < 1.0f; ++notch) {
            t->onWheel(p, -1.0f, 0);
            draw();
            const CCoord movedTo = look();
            EXPECT_LE(origin - movedTo, (shown - 1) * 24) << "notch " << notch;
            origin = movedTo;
        }
        EXPECT_FLOAT_EQ(t->getScrollY(), 1.0f);
        return seen.size();
    };
    // An 88-step scale with 4 rows shown: a tenth of its range is 8.4 rows.
    nTable* scale = makeTable(88, 0);
    scale->setViewSize(CRect(10, 20, 310, 20 + 4 * 24));
    scale->setMouseableArea(scale->getViewSize());
    draw();
    EXPECT_EQ(wheelThrough(scale, 4), 88u);
    frame->removeView(scale);
    EXPECT_EQ(wheelThrough(makeTable<nLazyTable>(2049, 0), 10), 2049u);
}

TEST_F(TableTest, TheBarHitTestUsesTheEdgesWhereverTheBoxLies)
{
    nTable* t = makeTable(40, 0);
    const CRect& r = t->getViewSize();
    EXPECT_EQ(t->nScrollBox::getViewAt(CPoint(r.right - 1, r.top + 5)), t);
    // Exactly on the line right - 13 is not on the bar.
    EXPECT_NE(t->nScrollBox::getViewAt(CPoint(r.right - 13, r.top + 5)), t);
    EXPECT_EQ(t->barAt(CPoint(r.right - 13, r.top + 5)), nScrollBox::Bar::none);
    // The thumb drag: a press at the bottom of the bar scrolls to the end.
    CPoint p(r.right - 2, r.bottom - 4);
    t->onMouseDown(p, kLButton);
    t->onMouseUp(p, kLButton);
    draw();
    EXPECT_FLOAT_EQ(t->getScrollY(), 1.0f);
    EXPECT_TRUE(t->hasChild(t->getRowViews().back()));
    EXPECT_FALSE(t->hasChild(nullptr));
    EXPECT_FALSE(t->hasChild(t->getRowViews().back()->getCell(0)));
}

TEST_F(TableTest, ColumnIndicesAndCellTagsFollowTheRules)
{
    nTable* t = makeTable(5, 0);
    t->addTextValueColumn(4, 9000, false, 0, 0, 0, 10, 0, false);  // count 2: index 4 is ignored
    EXPECT_EQ(t->getColumns().size(), 2u);
    t->addTextValueColumn(3, 9000, false, 0, 0, 120, 10, 0, false);  // count + 1 appends
    t->addOnOffColumn(3, -1, false, 0, 0, 130, 10, true);
    t->addLinkColumn(9, 7000, false, 0, 0, 140, 0, true);  // ignored
    t->removeColumn(4);                                    // the count: nothing
    ASSERT_EQ(t->getColumns().size(), 4u);
    t->rebuild(false, true);
    auto tagOf = [&](int row, size_t column) {
        return static_cast<CControl*>(t->getRowViews()[row]->getCell(column))->getTag();
    };
    EXPECT_EQ(tagOf(3, 1), 8003);
    EXPECT_EQ(tagOf(3, 2), 9000);
    EXPECT_EQ(tagOf(3, 3), -1);
    EXPECT_EQ(t->getColumnWidth(3), 10.0f);
    EXPECT_EQ(t->getColumnWidth(7), 0.0f);
}

TEST_F(TableTest, SelectionModesByMouse)
{
    struct Click {
        int row;
        int32_t buttons;
    };
    struct Case {
        int mode;
        std::vector<Click> clicks;
        std::set<int> expected;
    } cases[] = {
        {0, {{1, kLButton}}, {}},
        {1, {{1, kLButton}, {3, kLButton}}, {3}},
        {1, {{1, kLButton}, {8, kLButton}}, {}},  // row 8 is empty space
        {2, {{8, kLButton}}, {0}},                // never empty
        {2, {{2, kLButton}, {8, kLButton}}, {2}},
        {3, {{1, kLButton}, {3, kLButton | resetModifier}}, {1, 3}},
        {3, {{1, kLButton}, {4, kLButton | fineModifier}}, {1, 2, 3, 4}},
        {3, {{4, kLButton}, {1, kLButton | fineModifier}, {3, kLButton | resetModifier}}, {1, 2, 4}},
        {3, {{1, kLButton}, {3, kLButton | fineModifier}, {2, kLButton}}, {2}},
        {4, {{2, kLButton}, {2, kLButton | resetModifier}}, {2}},  // the last row cannot be toggled off
        {4, {{8, kLButton}}, {0}},
    };
    for (const Case& c : cases) {
        nTable* t = makeTable(6, c.mode);
        for (const Click& k : c.clicks) click(t, k.row, k.buttons);
        EXPECT_EQ(selected(t), c.expected) << "mode " << c.mode;
        frame->removeView(t, true);
    }
}

// A menu cell's second colour (shown while it is disabled) is grey, and
// both follow the selection.
TEST_F(TableTest, MenuCellsTakeAGreySecondColourAndFollowTheSelection)
{
    nTable* t = makeTable(3, 1);
    t->addMenuColumn(2, 9000, "Calm\\nWild", 0xffc0c0c0, 0, 120, 80, true);
    t->markColumnsChanged();
    t->rebuild(false, true);
    draw();
    auto* menu = dynamic_cast<nOptionMenu*>(t->getRowViews()[1]->getCell(2));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNbEntries(), 2);
    EXPECT_EQ(menu->shownTextColour(), 0xffc0c0c0u);
    menu->setDisabled(true);
    EXPECT_EQ(menu->shownTextColour(), 0xff808080u);
    click(t, 1);
    draw();
    EXPECT_EQ(menu->shownTextColour(), t->getSelectedTextColour());
    menu->setDisabled(false);
    EXPECT_EQ(menu->shownTextColour(), t->getSelectedTextColour());
}

// A row a click selected is drawn once and is clean again: a row that stayed
// dirty would keep the editor redrawing for as long as it is open.
TEST_F(TableTest, ARowIsCleanAfterItIsDrawn)
{
    nTable* t = makeTable(6, 1);
    click(t, 2);
    ASSERT_TRUE(t->isDirty());
    draw();
    for (nTableRow* row : t->getRowViews()) EXPECT_FALSE(row->isDirty()) << row->getRowNumber();
    EXPECT_FALSE(t->isDirty());
}

// A rebuild left for the next pass asks for that pass; rows rebuilt by a
// pass that reached only part of the table are drawn whole by the next one.
TEST_F(TableTest, RebuiltRowsAreDrawnWhole)
{
    nTable* t = makeTable(6, 1);
    draw();
    ASSERT_FALSE(t->isDirty());
    t->setRowCount(3);
    t->rebuild(false, false);
    EXPECT_TRUE(t->isDirty()) << "a deferred rebuild is drawn";
    context.clear();
    frame->drawRect(&context, CRect(10, 20, 310, 44));  // the first row only
    EXPECT_EQ(t->getRowViews().size(), 3u);
    EXPECT_TRUE(t->isDirty()) << "the rest of the table is drawn next";
    draw();
    EXPECT_FALSE(t->isDirty());
}

TEST_F(TableTest, APlainClickOnASelectedRowDecidesAtTheRelease)
{
    nTable* t = makeTable(6, 3);
    click(t, 1);
    click(t, 3, kLButton | fineModifier);
    CPoint p(30, 20 + 24 * 2 + 12);
    t->onMouseDown(p, kLButton);
    EXPECT_EQ(selected(t), (std::set<int>{1, 2, 3}));
    t->onMouseUp(p, kLButton);
    EXPECT_EQ(selected(t), (std::set<int>{2}));
    click(t, 1, kLButton | fineModifier);
    t->onMouseDown(p, kLButton);
    t->clearPendingClick();
    t->onMouseUp(p, kLButton);
    EXPECT_EQ(selected(t), (std::set<int>{1, 2}));
}

// A press on a selected row released over the scroll bar selects nothing;
// the next plain click selects its own row alone.
TEST_F(TableTest, APendingClickReleasedOverTheBarIsForgotten)
{
    nTable* t = makeTable(40, 3);
    ASSERT_TRUE(t->isVerticalBarShown());
    click(t, 1);
    click(t, 3, kLButton | fineModifier);
    CPoint row(30, 20 + 24 * 2 + 12);
    t->onMouseDown(row, kLButton);
    CPoint bar(t->getViewSize().right - 2, row.y);
    ASSERT_NE(t->barAt(bar), nScrollBox::Bar::none);
    t->onMouseUp(bar, kLButton);
    EXPECT_EQ(selected(t), (std::set<int>{1, 2, 3}));
    click(t, 5);
    EXPECT_EQ(selected(t), (std::set<int>{5}));
}

TEST_F(TableTest, SelectionByKeys)
{
    struct Step {
        unsigned char virt, modifier;
        int32_t character;
        int answer;
    };
    struct Case {
        int mode;
        int start;
        std::vector<Step> steps;
        std::set<int> expected;
    } cases[] = {
        {1, 2, {{VKEY_DOWN, 0, 0, 1}}, {3}},
        {1, 2, {{VKEY_UP, 0, 0, 1}, {VKEY_UP, 0, 0, 1}, {VKEY_UP, 0, 0, -1}}, {0}},
        {1, 5, {{VKEY_DOWN, 0, 0, -1}}, {5}},
        {3, 2, {{VKEY_END, MODIFIER_SHIFT, 0, 1}}, {2, 3, 4, 5}},
        {3, 2, {{VKEY_HOME, MODIFIER_SHIFT, 0, 1}}, {0, 1, 2}},
        {3, 2, {{VKEY_HOME, 0, 0, 1}}, {0}},
        {3, 2, {{VKEY_END, 0, 0, 1}}, {5}},
        {3, 2, {{VKEY_DOWN, MODIFIER_SHIFT, 0, 1}, {VKEY_DOWN, MODIFIER_SHIFT, 0, 1}}, {2, 3, 4}},
        {3, 2, {{VKEY_DOWN, MODIFIER_SHIFT, 0, 1}, {VKEY_UP, MODIFIER_SHIFT, 0, 1}}, {2}},
        {3, 2, {{VKEY_UP, MODIFIER_SHIFT, 0, 1}, {VKEY_DOWN, MODIFIER_SHIFT, 0, 1}}, {2}},
        {3, 2, {{0, MODIFIER_CONTROL, 'a', 1}}, {0, 1, 2, 3, 4, 5}},
        {1, 2, {{0, MODIFIER_CONTROL, 'a', -1}}, {2}},
        {4, 2, {{VKEY_UP, MODIFIER_SHIFT, 0, 1}, {VKEY_DOWN, MODIFIER_SHIFT, 0, 1}}, {2}},
    };
    for (const Case& c : cases) {
        nTable* t = makeTable(6, c.mode);
        t->setKeyboardEnabled(true);
        click(t, c.start);
        for (const Step& s : c.steps) EXPECT_EQ(key(t, s.virt, s.modifier, s.character), s.answer);
        EXPECT_EQ(selected(t), c.expected) << "mode " << c.mode << " start " << c.start;
        frame->removeView(t, true);
    }
    nTable* off = makeTable(6, 3);
    EXPECT_EQ(key(off, VKEY_DOWN), -1);  // keyboard not enabled
    // Without rows End and Home clear the selection and are handled.
    nTable* empty = makeTable(0, 3);
    empty->setKeyboardEnabled(true);
    for (unsigned char virt : {VKEY_END, VKEY_HOME}) {
        EXPECT_EQ(key(empty, virt), 1) << int(virt);
        EXPECT_TRUE(selected(empty).empty());
    }
}

TEST_F(TableTest, TheInsertMarkerSitsBelowTheLastRowUnlessTheTableIsFull)
{
    nTable* t = makeTable(3, 1, true, 4);
    const CRect& m = t->getMouseableArea();
    (void)m;
    ASSERT_TRUE(t->hasChild(reinterpret_cast<CView*>(t->getInsertMarker())));
    const CRect& r = reinterpret_cast<CView*>(t->getInsertMarker())->getViewSize();
    EXPECT_EQ(r.top, 72);
    EXPECT_EQ(r.width(), 40);
    EXPECT_EQ(r.left, 130);
    EXPECT_FALSE(t->getRowViews()[2]->getShowSeparator() == false);
    t->setRowCount(4);
    t->rebuild(false, true);
    EXPECT_FALSE(t->hasChild(reinterpret_cast<CView*>(t->getInsertMarker())));
    EXPECT_FALSE(t->getRowViews()[3]->getShowSeparator());
}

TEST_F(TableTest, ARebuildWaitsForTheReleaseOfAPressACellTook)
{
    nTable* t = makeTable(4, 1);
    auto* field = static_cast<CTTText*>(t->getRowViews()[1]->getCell(1));
    CPoint p(10 + 60, 20 + 24 + 10);
    EXPECT_EQ(t->onMouseDown(p, kLButton), kMouseEventHandled);
    ASSERT_TRUE(t->isPressHeld());
    t->setRowCount(2);
    t->rebuild(false, false);
    draw();
    EXPECT_EQ(t->getRowViews().size(), 4u);  // not yet
    t->onMouseUp(p, kLButton);
    draw();
    EXPECT_EQ(t->getRowViews().size(), 2u);
    (void)field;
}

// A press whose release will not come: an alert raised while a cell is
// dragged takes the release, and so does the page around the table switched
// away (a record showing another settings page). The cell's drag ends there
// (the pointer shows again), and the rebuild the press held back runs at the
// table's next pass. The alert comes last: it stays over the frame.
TEST_F(TableTest, APressWhoseReleaseWillNotComeEndsAndLetsTheRebuildRun)
{
    const struct {
        const char* name;
        std::function<void(nPage*)> takeRelease;
    } cases[] = {
        {"the page switched away", [](nPage* page) { page->setCurrentPage(0); }},
        {"an alert", [this](nPage*) { showAlertInFrame(frame, "Alert", "raised during the drag"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* page = new nPage(CRect(0, 0, 400, 600), frame, 2, 1);
        page->setCurrentPage(1);
        frame->addView(page);
        nTable* t = makeTable(4, 1, false, 2049, page);
        auto* field = static_cast<CTTText*>(t->getRowViews()[1]->getCell(1));
        CPoint p(10 + 60, 20 + 24 + 10);
        frame->onMouseDown(p, kLButton);
        CPoint q(10 + 60, 20 + 24 + 30);
        frame->onMouseMoved(q, kLButton);
        ASSERT_TRUE(field->isDragging());
        t->setRowCount(2);
        t->rebuild(false, false);
        c.takeRelease(page);
        EXPECT_FALSE(field->isDragging());
        EXPECT_FALSE(field->isPointerHidden());
        EXPECT_FALSE(t->isPressHeld());
        page->setCurrentPage(1);
        draw();
        EXPECT_EQ(t->getRowViews().size(), 2u);
        frame->removeView(page, true);
    }
}

// A press in the cell being typed into stays there and keeps the typed
// text; a press anywhere else takes the text as Return does.
TEST_F(TableTest, APressInTheOpenCellKeepsItsTextAndOneElsewhereTakesIt)
{
    nTable* t = makeTable(4, 1);
    auto* field = static_cast<CTTText*>(t->getRowViews()[1]->getCell(1));
    ASSERT_TRUE(field->openTextEntry());
    for (char c : std::string("12")) {
        VstKeyCode k{c, 0, 0};
        frame->onKeyDown(k);
    }
    const CRect cell = field->frameRect();
    CPoint inside(cell.left + cell.width() / 2, cell.top + cell.height() / 2);
    EXPECT_EQ(frame->onMouseDown(inside, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    frame->onMouseUp(inside, kLButton);
    EXPECT_TRUE(field->isTextEntryOpen());
    EXPECT_EQ(field->getEditText(), "12");
    EXPECT_FALSE(field->isDragging());
    EXPECT_TRUE(editor.typed.empty());

    CPoint nextRow = inside;
    nextRow.y += 24;
    frame->onMouseDown(nextRow, kLButton);
    frame->onMouseUp(nextRow, kLButton);
    EXPECT_FALSE(field->isTextEntryOpen());
    EXPECT_EQ(editor.typed, (std::vector<std::pair<int, std::string>>{{8001, "12"}}));
    EXPECT_EQ(selected(t), std::set<int>{2});  // the press went on to the row under it
}

TEST_F(TableTest, AnAbandonedDragEndsItsGestureAndShowsThePointer)
{
    nTable* t = makeTable(4, 1);
    auto* field = static_cast<CTTText*>(t->getRowViews()[1]->getCell(1));
    CPoint p(10 + 60, 20 + 24 + 10);
    t->onMouseDown(p, kLButton);
    CPoint q(10 + 60, 20 + 24 + 30);
    t->onMouseMoved(q, kLButton);
    ASSERT_TRUE(field->isDragging());
    t->rebuild(false, true);  // forced now: the press is given up
    EXPECT_FALSE(field->isDragging());
    EXPECT_FALSE(field->isPointerHidden());
    EXPECT_FALSE(t->isPressHeld());
}

TEST_F(TableTest, TheLazyTableKeepsAPoolBoundedByItsHeight)
{
    for (int rows : {2049, 12, 5}) {
        nLazyTable* t = makeTable<nLazyTable>(rows, 0);
        EXPECT_EQ(t->getRowViews().size(), 11u) << rows;
        int shown = 0;
        for (nTableRow* r : t->getRowViews()) shown += r->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, std::min(rows, 11)) << rows;
        frame->removeView(t, true);
    }
}

TEST_F(TableTest, TheLazyTableRenumbersItsRowsAsItScrolls)
{
    nLazyTable* t = makeTable<nLazyTable>(2049, 0);
    const float range = 2049 * 24 - 240;
    t->setScrollY(24 / range);
    draw();
    const nTableRow* first = t->getRowViews().front();
    EXPECT_EQ(first->getRowNumber(), 1);
    EXPECT_EQ(first->getViewSize().top, 0);
    auto* label = static_cast<nCellLabel*>(first->getCell(0));
    draw();
    EXPECT_EQ(label->getText(), "2");
    EXPECT_EQ(static_cast<CControl*>(first->getCell(1))->getTag(), 8001);
    t->setScrollY(1.0f);
    draw();
    EXPECT_EQ(t->getRowViews().back()->getViewSize().bottom <= 240 + 24, true);
    EXPECT_EQ(t->isRowVisible(2048), true);
    t->setScrollY(0.0f);
    draw();
    EXPECT_EQ(t->getRowViews().front()->getRowNumber(), 0);
    EXPECT_EQ(t->getRowViews().front()->getViewSize().top, 0);
    // A row outside the pool is not touched; its cells fetch the value when
    // they come into view.
    t->setCellValue(1500, 9500, 0.5f);
    EXPECT_FALSE(t->isRowVisible(1500));
}

TEST_F(TableTest, TabMovesThroughTheTextCellsAndKeepsTheFocusRowAtTheEnds)
{
    nTable* t = makeTable(3, 1);
    t->addTextValueColumn(2, 9000, false, 0xffc0c0c0, 0xff808080, 120, 80, 0, true);
    t->addTextValueColumn(3, 9500, true, 0xffc0c0c0, 0xff808080, 200, 80, 0, true);  // read-only: passed over
    t->rebuild(false, true);
    draw();
    auto cell = [&](int row, size_t column) { return static_cast<CTTText*>(t->getRowViews()[size_t(row)]->getCell(column)); };
    struct Case {
        int row;
        size_t column;
        bool reverse;
        int wantRow;
        size_t wantColumn;
        bool opens;  // false: the order ends, the focus stays
    } cases[] = {
        {0, 1, false, 0, 2, true}, {0, 2, false, 1, 1, true}, {1, 1, true, 0, 2, true},
        {2, 2, false, 2, 2, false}, {0, 1, true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "/" << c.column << (c.reverse ? " back" : ""));
        t->selectOnly(-1);
        ASSERT_TRUE(cell(c.row, c.column)->openTextEntry());
        VstKeyCode tab{0, VKEY_TAB, static_cast<unsigned char>(c.reverse ? MODIFIER_SHIFT : 0)};
        EXPECT_EQ(frame->onKeyDown(tab), 1);
        EXPECT_TRUE(!c.opens || !cell(c.row, c.column)->isTextEntryOpen());  // applied and closed
        EXPECT_EQ(cell(c.wantRow, c.wantColumn)->isTextEntryOpen(), c.opens);
        EXPECT_EQ(selected(t), std::set<int>{c.wantRow});
        frame->setFocusView(nullptr);
    }
}

TEST_F(TableTest, TabOnTheLazyTableScrollsTheNextRowInAndFocusesIt)
{
    nLazyTable* t = makeTable<nLazyTable>(2049, 1);
    nTableRow* last = t->getRowViews()[9];  // the last fully visible row
    auto* field = last->getCell(1);
    frame->setFocusView(field);
    VstKeyCode tab{0, VKEY_TAB, 0};
    ASSERT_EQ(frame->onKeyDown(tab), 1);
    EXPECT_TRUE(t->isRowSelected(10));
    CView* focus = frame->getFocusView();
    ASSERT_NE(focus, nullptr);
    auto* row = dynamic_cast<nTableRow*>(focus->getParentView());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getRowNumber(), 10);
    // The last row of the list does nothing.
    t->setScrollY(1.0f);
    draw();
    nTableRow* end = nullptr;
    for (nTableRow* r : t->getRowViews())
        if (r->getRowNumber() == 2048) end = r;
    ASSERT_NE(end, nullptr);
    frame->setFocusView(end->getCell(1));
    EXPECT_EQ(frame->onKeyDown(tab), 1);
    EXPECT_FALSE(t->isRowSelected(2048));
}

TEST_F(TableTest, HeadingsLineUpWithTheColumnsAndLeaveWithThem)
{
    auto* box = new nTableContainer(CRect(0, 300, 400, 600), frame, 2, &log, nullptr, 24, 2, 0xff202020);
    auto* t = new nTable(CRect(0, 26, 400, 300), frame, 3, &log, &editor, 24, 2, nullptr, 100, false, 1, 0, 0, 0);
    t->setMargins(4, 0, 0, 0);
    box->setTable(t);
    box->addView(t);
    frame->addView(box);
    for (int i = 0; i < 5; ++i)
        box->addTextValueColumn("H", i, 100 * i, false, true, 50 + i, 0, 0, 100.0f * float(i), 60, 0, false);
    box->addTextValueColumn("N", 2, 999, false, true, 77, 0, 0, 10, 60, 0, false);
    ASSERT_EQ(box->getHeadings().size(), 6u);
    EXPECT_EQ(box->getHeadings()[2]->getTag(), 77);
    EXPECT_EQ(t->getColumns()[2].tag, 999);
    EXPECT_EQ(box->getHeadings()[2]->getViewSize().left, 14);
    EXPECT_EQ(box->getHeadings()[2]->getViewSize().right, 74);
    // A column moves with its heading; a heading alone moves only where it
    // is drawn.
    box->setHeadingPosition(3, 250, 40);
    EXPECT_EQ(box->getHeadings()[3]->getViewSize().left, 254);
    EXPECT_EQ(box->getHeadings()[3]->getMouseableArea().left, 204);
    EXPECT_EQ(t->getColumns()[3].x, 200);
    box->setColumnPosition(3, 300, 40);
    EXPECT_EQ(t->getColumns()[3].x, 300);
    EXPECT_EQ(box->getHeadings()[3]->getViewSize().right, 344);
    EXPECT_EQ(box->getHeadings()[3]->getMouseableArea().left, 304);
    box->setSortColumn(1, true);
    EXPECT_TRUE(box->getHeadings()[1]->isSortIndicatorShown());
    EXPECT_TRUE(box->getHeadings()[1]->isSortDescending());
    EXPECT_FALSE(box->getHeadings()[0]->isSortIndicatorShown());
    box->setSortColumn(-1, false);
    for (auto* h : box->getHeadings()) EXPECT_FALSE(h->isSortIndicatorShown());
    const int children = box->getNbViews();
    box->removeColumn(2);
    EXPECT_EQ(box->getNbViews(), children - 1);
    EXPECT_EQ(box->findHeading(77), nullptr);
    EXPECT_EQ(box->getColumnCount(), 5);
    nTableHeading* locked = box->getHeadings()[0];
    locked->setLocked(true);
    CPoint p(locked->getViewSize().left + 2, locked->getViewSize().top + 2);
    const size_t reports = log.reports.size();
    EXPECT_EQ(locked->onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(log.reports.size(), reports);
}

TEST_F(TableTest, TheSelectorStepsBothWaysAndWraps)
{
    nSelector s(CRect(0, 0, 40, 20), &log, 5, &editor, 2, nullptr, 10, 0, 0xffffffff);
    CPoint p(5, 5);
    std::vector<float> seen;
    for (int32_t b : {kLButton, kLButton, kRButton, kRButton}) {
        s.onMouseDown(p, b);
        seen.push_back(s.getValue());
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 1, 0}));
    s.setDisabled(true);
    EXPECT_EQ(s.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(s.getValue(), 0);
}

// From state 0 of three: the left button steps forwards whatever else is
// held; a press with neither button nor Control is answered and changes
// nothing.
TEST_F(TableTest, TheSelectorsPressesByButtons)
{
    const struct {
        int32_t buttons;
        CMouseEventResult result;
        float value;
    } cases[] = {
        {kLButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 1},
        {kLButton | kApple, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 1},
        {kRButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 2},
        {kApple, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 2},
        {kMButton, kMouseEventHandled, 0},
    };
    for (const auto& c : cases) {
        nSelector s(CRect(0, 0, 40, 20), &log, 5, &editor, 3, nullptr, 10, 0, 0xffffffff);
        CPoint p(5, 5);
        const size_t reports = log.reports.size();
        EXPECT_EQ(s.onMouseDown(p, c.buttons), c.result) << c.buttons;
        EXPECT_EQ(s.getValue(), c.value) << c.buttons;
        EXPECT_EQ(log.reports.size(), reports + (c.value != 0 ? 1 : 0)) << c.buttons;
    }
}

TEST_F(TableTest, ASelectedRowLeavesItsSelectorsColourAlone)
{
    nTable* t = makeTable(3, 1);
    t->addSelectorColumn(2, 9000, false, 0xff406080, 120, 40, 0, true);
    t->markColumnsChanged();
    t->rebuild(false, true);
    draw();
    auto* selector = dynamic_cast<nSelector*>(t->getRowViews()[1]->getCell(2));
    ASSERT_NE(selector, nullptr);
    click(t, 1);
    ASSERT_TRUE(t->getRowViews()[1]->isSelected());
    EXPECT_EQ(selector->getColour(), 0xff406080u);
}

TEST_F(TableTest, TheRowPassesATooltipValueForItsOwnRow)
{
    nTable* t = makeTable(4, 0);
    struct Probe : CControl {
        Probe(nTable* t) : CControl(CRect()), table(t) {}
        void setValue(float v) override
        {
            CControl::setValue(v);
            rows.push_back(table->getBuildingRow());
        }
        nTable* table;
        std::vector<int> rows;
    } probe(t);
    t->getRowViews()[2]->setControlValueForTag(&probe, 8002, 0.25f);
    t->getRowViews()[2]->setControlValueForTag(&probe, 8003, 0.5f);  // not a cell of row 2
    EXPECT_EQ(probe.rows, (std::vector<int>{2}));
    EXPECT_EQ(probe.getValue(), 0.25f);
    EXPECT_EQ(t->getBuildingRow(), -1);
}

TEST(TableWidgets, RegistersItsLayoutNames)
{
    WidgetRegistry registry;
    registerTableWidgets(registry);
    for (const char* name : {"TableContainer", "nBypassButton", "nLinkButton", "tablecontainer"})
        EXPECT_NE(registry.find(name), nullptr) << name;
}

namespace {

// A table whose menu choices note the row they were made for and ask for a
// rebuild, as the editor's tables do.
class MenuTable : public nTable {
public:
    using nTable::nTable;
    void valueChanged(CControl* control) override
    {
        choices.push_back(getContextRow());
        rebuild(false, false);
        nTable::valueChanged(control);
    }
    std::vector<int> choices;
};

COptionMenu* menuWith(CControlListener* listener, std::initializer_list<const char*> entries)
{
    auto* menu = new COptionMenu(CRect(), listener, -1);
    for (const char* e : entries) menu->addEntry(e);
    return menu;
}

}  // namespace

TEST_F(TableTest, MenusOpenForTheirRowAndTheChoiceRebuildsAtTheNextPass)
{
    auto* t = new MenuTable(CRect(10, 20, 310, 260), frame, 1, &log, &editor, 24, 2, nullptr, 10, true, 3, 0, 0, 0);
    t->addRowNumberColumn(0, 0xffc0c0c0, 0, 0, 0, 40);
    frame->addView(t);
    COptionMenu* rowMenu = menuWith(t, {"Delete", "Duplicate"});
    COptionMenu* addMenu = menuWith(t, {"Add one"});
    t->setRowMenu(rowMenu);
    t->setAddRowMenu(addMenu);
    t->setRowCount(4);
    t->rebuild(false, true);
    draw();

    // A right click on row 2: the row becomes the selection and the menu
    // opens for it; the choice is made for row 2.
    CPoint p(30, 20 + 24 * 2 + 12);
    t->onMouseDown(p, kRButton);
    EXPECT_TRUE(rowMenu->isOpen());
    EXPECT_EQ(t->getContextRow(), 2);
    EXPECT_EQ(selected(t), (std::set<int>{2}));
    rowMenu->choose(1);
    EXPECT_EQ(t->choices, (std::vector<int>{2}));
    t->setRowCount(5);
    draw();
    EXPECT_EQ(t->getContextRow(), -1);
    EXPECT_EQ(t->getRowViews().size(), 5u);

    // The marker one row below the last opens the add-row menu for the row
    // count.
    CPoint marker(160, 20 + 24 * 5 + 12);
    t->onMouseDown(marker, kLButton);
    EXPECT_TRUE(addMenu->isOpen());
    EXPECT_EQ(t->getContextRow(), 5);
    addMenu->choose(0);
    EXPECT_EQ(t->choices, (std::vector<int>{2, 5}));

    // A closed menu without a choice forgets its row too.
    t->onMouseDown(p, kRButton);
    rowMenu->dismiss();
    draw();
    EXPECT_EQ(t->getContextRow(), -1);
    EXPECT_FALSE(t->hasChild(rowMenu));
}

// A rebuild while a row's menu is open keeps the scroll position: the open
// menu, last in the child list, is no row to clamp the content against.
TEST_F(TableTest, ARebuildUnderAnOpenMenuKeepsTheScroll)
{
    auto* t = new MenuTable(CRect(10, 20, 310, 260), frame, 1, &log, &editor, 24, 2, nullptr, 60, true, 3, 0, 0, 0);
    t->addRowNumberColumn(0, 0xffc0c0c0, 0, 0, 0, 40);
    frame->addView(t);
    COptionMenu* rowMenu = menuWith(t, {"Delete", "Duplicate"});
    t->setRowMenu(rowMenu);
    t->setRowCount(40);
    t->rebuild(false, true);
    draw();
    for (float fraction : {0.5f, 1.0f}) {
        t->setScrollY(fraction);
        draw();
        const CCoord firstTop = t->getRowViews().front()->getViewSize().top;
        CPoint p(30, 20 + 12);  // the first row shown
        t->onMouseDown(p, kRButton);
        ASSERT_TRUE(rowMenu->isOpen()) << fraction;
        t->rebuild(true, true);
        draw();
        EXPECT_FLOAT_EQ(t->getScrollY(), fraction);
        EXPECT_EQ(t->getRowViews().front()->getViewSize().top, firstTop) << fraction;
        rowMenu->dismiss();
        draw();
    }
}
