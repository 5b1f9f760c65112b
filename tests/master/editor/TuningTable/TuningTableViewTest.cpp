// The tuning table in the master's editor on the real engine, headless: its
// rows follow the active scale, value-cell edits (drag, wheel, typed, with
// several rows selected) reach the scale through the engine as one undo step
// each, the row menu posts its records, dragged rows carry their steps, and
// a saved selection that the table cannot have is passed over.
#include "master/editor/TuningTable/TuningTable.h"

#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CViewContainer.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/IdleRunLoop.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/TuningTable/TuningDragData.h"
#include "master/editor/TuningTable/TuningTableArea.h"
#include "master/editor/TuningTable/TuningTableRow.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "Platform/kit/CFrame.h"
#include "master/engine/RareriPreferences.h"
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/OpenMasterEditor.h"
#include "tests/master/editor/TuningTable/EveryRowShown.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct TableFixture : ::testing::Test, OpenMasterEditor {
    void SetUp() override
    {
        ASSERT_TRUE(openEditor());
        table = findView<TuningTable>(editor().getFrame());
        ASSERT_TRUE(table);
        area = dynamic_cast<TuningTableArea*>(&table->getHost());
        ASSERT_TRUE(area);
        showEveryRow(editor(), *table);
    }
    void TearDown() override { closeEditor(); }

    // Waits for the engine, then lets the editor take what it applied.
    void settle()
    {
        plug->waitUntilWorkApplied();
        editor().idle();
        table->rebuild(true, true);
    }
    double ratioOf(int step)
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        return scale->stepIndexRatio(step - 1).value();
    }
    void selectSteps(const std::vector<int>& steps)
    {
        table->selectOnly(-1);
        for (int s : steps)
            for (int r : table->rowsOfStep(s)) table->setRowSelected(r, true);
    }
    TuningTableRow* rowOf(int step)
    {
        for (nTableRow* row : table->getRowViews())
            if (row->isVisible() && table->stepOfRow(row->getRowNumber()) == step)
                return static_cast<TuningTableRow*>(row);
        return nullptr;
    }
    CTuningTTText* cellOf(int step, int tagBase)
    {
        TuningTableRow* row = rowOf(step);
        if (!row) return nullptr;
        for (size_t c = 0; c < row->getCellCount(); ++c)
            if (auto* cell = dynamic_cast<CTuningTTText*>(row->getCell(c)); cell && cell->getTag() == tagBase + step)
                return cell;
        return nullptr;
    }
    // A point of the table's parent in the middle of the row of step.
    CPoint rowPoint(int step)
    {
        const int row = table->rowsOfStep(step).front();
        const CRect& r = table->getViewSize();
        return CPoint(r.left + 30, r.top + 2 + row * TuningTable::kRowHeight + 12);
    }
    // A point of the table's parent on the middle of column c (1 key, 2
    // ratio, 3 measure, 4 frequency, 5 interval), where its centred text
    // stands, in the row of step.
    CPoint cellPoint(int step, size_t c)
    {
        CPoint p = rowPoint(step);
        const TableColumn& column = table->getColumns()[c];
        p.x = table->getViewSize().left + 18 + column.x + column.width / 2;
        return p;
    }
    // 200 pixels up from the middle of the cell's text.
    static void drag(CTuningTTText& cell, int32_t buttons)
    {
        const CRect& area = cell.getMouseableArea();
        CPoint p((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        cell.onMouseDown(p, buttons);
        p.y -= 200;
        cell.onMouseMoved(p, buttons);
        cell.onMouseUp(p, buttons);
    }
    // The table four rows high, its rows built anew; its new size.
    CRect showFourRows()
    {
        CRect small = table->getViewSize();
        small.bottom = small.top + 4 * TuningTable::kRowHeight + 4;
        table->setViewSize(small);
        table->setMouseableArea(small);
        table->rebuild(false, true);
        return small;
    }
    void capture()
    {
        area->poster = [this](EDLEntryPtr entry) { posted.push_back(std::move(entry)); };
    }

    TuningTable* table = nullptr;
    TuningTableArea* area = nullptr;
    std::vector<EDLEntryPtr> posted;
};

constexpr double kSemitone = 1.0594630943592953;

}  // namespace

TEST_F(TableFixture, LayoutSetsTheBottomsOfTheContainerAndTheTable)
{
    // The container's bottom in its frame, the table's in the container:
    // the tall table adds 176, the small tuning line's absence 24; in
    // keyboard-only mode, where the table hides, both are 154, or 178
    // without the line.
    struct Case {
        int layoutMode;
        int tableMode;
        bool line;
        CCoord container, table;
    };
    const Case cases[] = {
        {0, 0, true, 154, 129},  {0, 0, false, 178, 153}, {0, 1, true, 330, 305},
        {0, 1, false, 354, 329}, {1, 0, true, 154, 154},  {1, 1, false, 178, 178},
    };
    const CView* container = table->getParentView();
    ASSERT_TRUE(container);
    for (const Case& c : cases) {
        editor().uiLayoutMode = c.layoutMode;
        editor().tableMode = c.tableMode;
        editor().showSmallTuningLine = c.line;
        editor().relayout();
        editor().idle();
        const std::string name = "layout " + std::to_string(c.layoutMode) + ", table mode " +
                                 std::to_string(c.tableMode) + (c.line ? ", small line" : ", no small line");
        EXPECT_EQ(container->getViewSize().bottom, c.container) << name;
        EXPECT_EQ(table->getViewSize().bottom, c.table) << name;
    }
}

TEST_F(TableFixture, SelectedRowsAndSeparatorsHaveTheTablesGreenAndBlue)
{
    selectSteps({2});
    TuningTableRow* row = rowOf(2);
    ASSERT_TRUE(row);
    CRecordingContext context;
    row->drawRect(&context, row->getViewSize());
    const auto rects = context.ofKind(CRecordingContext::kRect);
    const auto lines = context.ofKind(CRecordingContext::kLine);
    ASSERT_FALSE(rects.empty());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(rects.front().fillColor, (CColor{22, 72, 19, 255}));
    EXPECT_EQ(lines.front().frameColor, (CColor{16, 28, 38, 255}));
}

TEST_F(TableFixture, RowsFollowTheActiveScale)
{
    ASSERT_EQ(table->getRowCount(), 13);
    EXPECT_EQ(table->stepOfRow(0), 0);
    EXPECT_EQ(table->stepOfRow(12), 12);
    ASSERT_TRUE(cellOf(12, kRatioTagBase));
    // The tonic's ratio, measure and interval cells never take edits; its
    // frequency cell does.
    EXPECT_TRUE(cellOf(0, kRatioTagBase)->isDisabled());
    EXPECT_TRUE(cellOf(0, kIntervalTagBase)->isDisabled());
    EXPECT_FALSE(cellOf(0, kFreqTagBase)->isDisabled());
    EXPECT_FALSE(cellOf(5, kMeasureTagBase)->isDisabled());

    plug->postEntry(std::make_unique<StepsEDLEntry>(0, 1));
    settle();
    ASSERT_EQ(table->getRowCount(), 2);
    EXPECT_EQ(table->stepOfRow(1), 1);
}

TEST_F(TableFixture, ValueCellEditsMoveEverySelectedRowAsOneUndoStep)
{
    struct Case {
        const char* name;
        int step, tagBase;
        std::vector<int> selected;
        // Changes the cell; the expected new ratios of steps 2 and 4 follow.
        std::function<void(CTuningTTText&)> edit;
        double step2, step4;
    };
    const double s2 = std::pow(kSemitone, 2), s4 = std::pow(kSemitone, 4);
    const Case cases[] = {
        {"typed ratio moves the other row by the difference",
         2,
         kRatioTagBase,
         {2, 4},
         [&](CTuningTTText& cell) { table->cellTextTyped(cell, "9/8"); },
         1.125,
         s4 + 1.125 - s2},
        {"typed cents move the other row by as many cents",
         4,
         kMeasureTagBase,
         {2, 4},
         [&](CTuningTTText& cell) { table->cellTextTyped(cell, "500 cents"); },
         s2 * std::pow(2.0, 100 / 1200.0),
         std::pow(2.0, 500 / 1200.0)},
        {"typed interval keeps the other interval in proportion",
         2,
         kIntervalTagBase,
         {2},
         [&](CTuningTTText& cell) { table->cellTextTyped(cell, "10/9"); },
         kSemitone * 10 / 9,
         s4},
        {"a fine drag of 200 px up",
         2,
         kRatioTagBase,
         {2, 4},
         [&](CTuningTTText& cell) { drag(cell, kRButton); },
         s2 * std::pow(2.0, 0.01),
         s4 + s2 * (std::pow(2.0, 0.01) - 1)},
        {"a typed text that is no ratio changes nothing",
         2,
         kRatioTagBase,
         {2, 4},
         [&](CTuningTTText& cell) { table->cellTextTyped(cell, "abc"); },
         s2,
         s4},
    };
    for (const Case& c : cases) {
        selectSteps(c.selected);
        CTuningTTText* cell = cellOf(c.step, c.tagBase);
        ASSERT_TRUE(cell) << c.name;
        cell->beginEdit();
        c.edit(*cell);
        cell->endEdit();
        settle();
        EXPECT_NEAR(ratioOf(2), c.step2, 1e-6) << c.name;
        EXPECT_NEAR(ratioOf(4), c.step4, 1e-6) << c.name;
        // One undo step restores both rows.
        plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
        settle();
        EXPECT_NEAR(ratioOf(2), s2, 1e-9) << c.name;
        EXPECT_NEAR(ratioOf(4), s4, 1e-9) << c.name;
    }
}

TEST_F(TableFixture, WheelStepsReachTheScale)
{
    selectSteps({3});
    CTuningTTText* cell = cellOf(3, kRatioTagBase);
    ASSERT_TRUE(cell);
    const double before = ratioOf(3);
    cell->onWheel(CPoint(cell->getViewSize().left + 2, cell->getViewSize().top + 2), 1.0f, 0);
    settle();
    EXPECT_GT(ratioOf(3), before);
}

// The edit worker is in the middle of a record that needs the active scale
// while the editor holds the scale (as the row menu does): the row menu and
// its "Snap to ratio" finish without waiting for the worker, which goes on
// once the scale is let go.
TEST_F(TableFixture, TheRowMenuDoesNotWaitForAWorkerThatNeedsTheScale)
{
    capture();
    selectSteps({3});
    std::unique_lock<Scale> held(*plug->activeScale());
    plug->postEntry(std::make_unique<ScaleNameEDLEntry>(plug->activeIndex.load(), "renamed"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!plug->isApplying()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never started the rename";
        std::this_thread::yield();
    }
    CPoint row = rowPoint(3);
    table->onMouseDown(row, kRButton);
    COptionMenu* menu = table->getRowMenu();
    int snap = -1;
    for (int i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->title == "Snap to ratio") snap = i;
    ASSERT_GE(snap, 0);
    ASSERT_TRUE(menu->choose(snap));
    EXPECT_TRUE(plug->isApplying());  // still waiting for the scale: nothing waited for it
    held.unlock();
    settle();
    std::lock_guard<Scale> lock(*plug->activeScale());
    EXPECT_EQ(plug->activeScale()->definition.name, "renamed");
    EXPECT_FALSE(posted.empty());  // the snap of step 3 (2^(3/12) to 6/5)
}

TEST_F(TableFixture, RowMenuPostsItsRecords)
{
    capture();
    auto titles = [](const COptionMenu* menu) {
        std::vector<std::string> out;
        for (int i = 0; i < menu->getNbEntries(); ++i) out.push_back(menu->getEntry(i)->title);
        return out;
    };
    auto rightClick = [&](int step) {
        CPoint p = rowPoint(step);
        table->onMouseDown(p, kRButton);
    };
    rightClick(12);
    EXPECT_EQ(titles(table->getRowMenu()), (std::vector<std::string>{"Insert step", "Reset step", "Invert ratio",
                                                                     "Snap to ratio", "Set as ref freq", "Macro"}));
    EXPECT_EQ(titles(table->getRowMenu()->getSubMenu(0)), std::vector<std::string>{"Before"});
    table->getRowMenu()->dismiss();
    rightClick(0);
    EXPECT_EQ(titles(table->getRowMenu()), (std::vector<std::string>{"Insert step after", "Set as ref freq"}));
    table->getRowMenu()->dismiss();

    // "Invert ratio" on step 3 (three semitones) posts the notice and 2^(9/12).
    rightClick(3);
    COptionMenu* menu = table->getRowMenu();
    const auto items = titles(menu);
    const int invert = int(std::find(items.begin(), items.end(), "Invert ratio") - items.begin());
    ASSERT_TRUE(menu->choose(invert));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0]->kind, kEDLAdjusterUpdateRequest);
    ASSERT_EQ(posted[1]->kind, kEDLGroup);
    const auto& children = static_cast<EDLGroupEntry*>(posted[1].get())->children;
    ASSERT_EQ(children.size(), 1u);
    const auto* ratio = static_cast<const RatioEDLEntry*>(children.front().get());
    EXPECT_EQ(ratio->step, 2);
    EXPECT_NEAR(ratio->num / ratio->den, std::pow(2.0, 9 / 12.0), 1e-9);
    posted.clear();

    // Insert before step 3, halfway by the measure, after the notice that
    // brings the adjuster ratios up to date.
    rightClick(3);
    COptionMenu* before = menu->getSubMenu(0)->getSubMenu(0);
    ASSERT_TRUE(menu->choose(before, 1));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0]->kind, kEDLAdjusterUpdateRequest);
    const auto* insert = static_cast<const TuningTableEDLEntry*>(posted[1].get());
    EXPECT_EQ(insert->action, TuningTableEDLEntry::kInsertSingleTable);
    EXPECT_TRUE(insert->midLog);
    EXPECT_EQ(insert->selection, std::vector<int>{3});
    posted.clear();

    // "Delete steps" with the tonic, a step and the period: one removal.
    selectSteps({0, 5, 12});
    CPoint p = rowPoint(5);
    table->onMouseDown(p, kRButton);
    ASSERT_TRUE(menu->choose(0));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(static_cast<const TuningTableEDLEntry*>(posted[1].get())->ratios.size(), 1u);
    posted.clear();

    // A new bend macro for this step, in the global list, after the notice
    // that brings the adjuster ratios up to date.
    rightClick(7);
    COptionMenu* macro = menu->getSubMenu(menu->getNbEntries() - 1);
    ASSERT_TRUE(menu->choose(macro->getSubMenu(0), 0));
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0]->kind, kEDLAdjusterUpdateRequest);
    const auto& group = static_cast<EDLGroupEntry*>(posted[1].get())->children;
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(static_cast<const MacroListEDLEntry*>(group[0].get())->scale, -1);
    const auto* mods = static_cast<const MacroEDLEntry*>(group[1].get());
    ASSERT_EQ(mods->ratioMods.size(), 1u);
    EXPECT_EQ(mods->ratioMods[0]->steps, std::vector<int32_t>{6});
}

// Inverted into itself the period would be 1/1: the PERIOD row's "Invert
// ratio" is greyed, and several rows with the period invert the others only.
TEST_F(TableFixture, ThePeriodRowTakesNoInversion)
{
    capture();
    auto entryFlags = [&](const char* title) {
        const COptionMenu* menu = table->getRowMenu();
        for (int i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->title == title) return menu->getEntry(i)->flags;
        ADD_FAILURE() << "no " << title;
        return -1;
    };
    selectSteps({12});
    table->buildRowMenu();
    EXPECT_EQ(entryFlags("Invert ratio"), COptionMenu::kMenuDisabled);
    EXPECT_FALSE(table->getRowMenu()->choose(2));
    selectSteps({0, 12});
    table->buildRowMenu();
    EXPECT_EQ(entryFlags("Invert ratios"), COptionMenu::kMenuDisabled);
    selectSteps({3, 12});
    table->buildRowMenu();
    EXPECT_EQ(entryFlags("Invert ratios"), 0);
    EXPECT_TRUE(posted.empty());
}

// A scale of 2048 steps keeps its period at step index 2047, past the stored
// steps: at its saved ratio the PERIOD row is unedited like any other.
TEST_F(TableFixture, TheLargestScalesPeriodRowAtItsSavedRatioIsUnedited)
{
    // More steps, the saved period kept.
    plug->postEntry(std::make_unique<StepsEDLEntry>(0, 2048));
    settle();
    ASSERT_EQ(table->rowsOfStep(2048).size(), 1u);
    // A drawing pass shows the scroll bar the table scrolls with.
    CRecordingContext context;
    table->drawRect(&context, table->getViewSize());
    table->makeRowVisible(table->rowsOfStep(2048).front());
    table->drawRect(&context, table->getViewSize());
    TuningTableRow* row = rowOf(2048);
    ASSERT_NE(row, nullptr);
    auto* label = dynamic_cast<StepLabel*>(row->getCell(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->shownText(), "PERIOD");

    selectSteps({2048});
    table->buildRowMenu();
    const COptionMenu* menu = table->getRowMenu();
    int reset = -1;
    for (int i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->title == std::string("Reset step")) reset = i;
    ASSERT_GE(reset, 0);
    EXPECT_EQ(menu->getEntry(reset)->flags, COptionMenu::kMenuDisabled);
    // The macro entries offer no reset with the macro.
    for (int32_t m = 0; m < menu->getNbEntries(); ++m) {
        const COptionMenu* sub = menu->getSubMenu(m);
        if (!sub || menu->getEntry(m)->title != std::string("Macro")) continue;
        for (int i = 0; i < sub->getNbEntries(); ++i)
            EXPECT_EQ(std::string(sub->getEntry(i)->title).find("and reset"), std::string::npos);
    }

    // A reset click on the row's ratio cell posts nothing.
    capture();
    CTuningTTText* cell = cellOf(2048, kRatioTagBase);
    ASSERT_NE(cell, nullptr);
    const CRect& area = cell->getViewSize();
    CPoint p(row->getViewSize().left + area.left + 2, row->getViewSize().top + area.top + 4);
    EXPECT_EQ(row->onMouseDown(p, kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(posted.empty());
}

TEST_F(TableFixture, DraggedRowsCarryTheirSteps)
{
    selectSteps({12, 0, 3});
    auto* source = new CDropSource;
    ASSERT_TRUE(table->writeDragData(*source));
    ASSERT_EQ(source->getCount(), 1);
    const CDropEntry& entry = source->getEntries().front();
    EXPECT_EQ(entry.kind, uint32_t(CDropSource::kPrivate));
    EXPECT_EQ(readTuningTableDragData(*plug, entry.data.data(), entry.length), (std::vector<int>{0, 3, 12}));
    source->forget();
    // The picture under the pointer names them.
    EXPECT_EQ(table->dragPictureText(), "Steps Tonic, 3, Period");
    std::unique_ptr<CBitmap> picture(rowOf(3)->getDragBitmap());
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->getWidth(), picture->getHeight());

    selectSteps({});
    auto* empty = new CDropSource;
    EXPECT_FALSE(table->writeDragData(*empty));
    EXPECT_EQ(empty->getCount(), 0);
    empty->forget();
}

TEST_F(TableFixture, ASelectionChangeReachesTheEditorsIdleAsANotice)
{
    editor().idle();
    const uint64_t before = plug->editorObject()->receivedEntries.load();
    CPoint p = rowPoint(4);
    table->onMouseDown(p, kLButton);
    table->onMouseUp(p, kLButton);
    EXPECT_EQ(table->selectedSteps(), std::vector<int>{4});
    EXPECT_EQ(editor().tuningTableSelectedStep.load(), 4);
    editor().idle();
    EXPECT_GT(plug->editorObject()->receivedEntries.load(), before);
    // The graph tooltip follows the row selected last, above or below.
    for (const int step : {2, 7}) {
        CPoint q = rowPoint(step);
        table->onMouseDown(q, kLButton | kShift);
        table->onMouseUp(q, kLButton | kShift);
        EXPECT_EQ(editor().tuningTableSelectedStep.load(), step);
    }
}

TEST_F(TableFixture, SavedSelectionRowsOutOfRangeArePassedOver)
{
    cJSON* state = cJSON_Parse(R"({"TuningTable": {"selection": [-1, 3, 500, 2.5, "x", 12], "scroll": 0.5}})");
    table->readViewState(state);
    EXPECT_EQ(table->selectedSteps(), (std::vector<int>{3, 12}));
    cJSON* written = cJSON_CreateObject();
    table->writeViewState(written);
    char* text = cJSON_PrintUnformatted(cJSON_GetObjectItem(written, "TuningTable"));
    EXPECT_EQ(std::string(text).rfind(R"({"selection":[3,12])", 0), 0u) << text;
    cJSON_free(text);
    cJSON_Delete(written);
    cJSON_Delete(state);
}

// Another scale made active shows its rows from the top; a scroll position
// that a view state read asked for and that no such refresh showed yet stands.
TEST_F(TableFixture, AnotherScaleOpensAtTheTopUnlessAViewStateJustAskedForAPlace)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    plug->postEntry(std::move(insert));
    settle();
    showFourRows();
    CRecordingContext context;
    const auto draw = [&] { table->drawRect(&context, table->getViewSize()); };
    // The records reach the table at the idle step; its rows at the drawing.
    const auto activate = [&](int scale) {
        plug->postEntry(std::make_unique<ScaleEDLEntry>(scale, 0));
        plug->waitUntilWorkApplied();
        editor().idle();
        draw();
    };
    draw();
    table->setScrollY(1.0f);
    draw();
    ASSERT_GT(table->getScrollY(), 0.5f);
    activate(0);
    EXPECT_EQ(table->getScrollY(), 0.0f) << "another scale";

    cJSON* state = cJSON_Parse(R"({"TuningTable": {"scroll": 1}})");
    table->readViewState(state);
    cJSON_Delete(state);
    activate(1);
    EXPECT_GT(table->getScrollY(), 0.5f) << "the view state's place";
    activate(0);
    EXPECT_EQ(table->getScrollY(), 0.0f) << "once shown, the view state's place is not kept";

    // Read as the editor opens and drawn: another scale later opens at the top.
    state = cJSON_Parse(R"({"TuningTable": {"scroll": 1, "selection": [2]}})");
    table->readViewState(state);
    cJSON_Delete(state);
    draw();
    ASSERT_GT(table->getScrollY(), 0.5f);
    activate(1);
    EXPECT_EQ(table->getScrollY(), 0.0f) << "a view state already shown, then another scale";
    EXPECT_TRUE(table->selectedSteps().empty()) << "a view state already shown, then another scale";
}

// A settings read posts a notice that rebuilds the table without its
// selection at the next idle step; a frame drawn before that step leaves the
// read's place and selection standing for that rebuild.
TEST_F(TableFixture, ASettingsReadKeepsItsPlaceAndSelectionThroughAFrameBeforeTheReset)
{
    showFourRows();
    CRecordingContext context;
    const auto draw = [&] { table->drawRect(&context, table->getViewSize()); };
    draw();
    cJSON* state = cJSON_Parse(R"({"settings": {"uiState": {"TuningTable": {"selection": [9], "scroll": 1}}}})");
    editor().readSettings(state);
    cJSON_Delete(state);
    draw();
    ASSERT_GT(table->getScrollY(), 0.5f) << "the frame after the read";
    editor().idle();
    draw();
    EXPECT_GT(table->getScrollY(), 0.5f) << "the reset's refresh";
    EXPECT_EQ(table->selectedSteps(), std::vector<int>{9}) << "the reset's refresh";
}

TEST_F(TableFixture, FineDefaultAdjustSwapsTheDragSteps)
{
    rareriPreferences().setString("Default Tuning Adjust", "Fine");
    table->rebuild(true, true);
    selectSteps({2});
    CTuningTTText* cell = cellOf(2, kRatioTagBase);
    ASSERT_TRUE(cell);
    const double before = ratioOf(2);
    drag(*cell, kLButton);
    settle();
    rareriPreferences().setString("Default Tuning Adjust", "Coarse");
    // A plain drag moved by the fine step: 0.0005 of the ±20-octave axis per
    // 400 pixels.
    EXPECT_NEAR(ratioOf(2), before * std::pow(2.0, 0.01), 1e-6);
}

TEST_F(TableFixture, ResetButtonsLightAndPostOnlyWhileThereIsSomethingToReset)
{
    capture();
    auto button = [&](int tag) {
        const int index = editor().findNextIndexWithTag(tag, -1);
        return index >= 0 ? dynamic_cast<nTTKickButton*>(editor().getControl(index)) : nullptr;
    };
    auto press = [](nTTKickButton& b) {
        CPoint p((b.getViewSize().left + b.getViewSize().right) / 2, (b.getViewSize().top + b.getViewSize().bottom) / 2);
        b.onMouseDown(p, kLButton);
        b.onMouseUp(p, kLButton);
    };
    for (int tag : {kResetTable, kResetMapping, kResetScale}) {
        ASSERT_TRUE(button(tag)) << tag << " is in the layout";
        EXPECT_FALSE(button(tag)->isActive()) << tag;
        press(*button(tag));
    }
    EXPECT_TRUE(posted.empty()) << "nothing to reset";

    plug->postEntry(std::make_unique<RatioEDLEntry>(0, 9, 8, true, 1));
    settle();
    const struct {
        int tag;
        bool lit;
        int action;
    } cases[] = {{kResetTable, true, ResetEDLEntry::kTable},
                 {kResetMapping, false, 0},  // the mapping is as saved
                 {kResetScale, true, ResetEDLEntry::kAll}};
    for (const auto& c : cases) {
        EXPECT_EQ(button(c.tag)->isActive(), c.lit) << c.tag;
        posted.clear();
        press(*button(c.tag));
        if (!c.lit) {
            EXPECT_TRUE(posted.empty()) << c.tag;
            continue;
        }
        ASSERT_EQ(posted.size(), 2u) << c.tag;
        EXPECT_EQ(posted[0]->kind, kEDLAdjusterUpdateRequest);
        const auto& group = static_cast<EDLGroupEntry*>(posted[1].get())->children;
        ASSERT_EQ(group.size(), 1u);
        EXPECT_EQ(static_cast<const ResetEDLEntry*>(group.front().get())->action, c.action) << c.tag;
    }
}

// CENTS, FREQ and INTERVAL refuse what RATIO refuses, with its alert: text
// that is no number, no pitch, or a size beyond 20 octaves.
TEST_F(TableFixture, EveryTypedCellRefusesWhatRatioRefuses)
{
    capture();
    Alerts::getInstance().takeAll();
    const struct {
        int base;
        int valueDisplay;
        const char* text;
        bool taken;
    } cases[] = {
        {kMeasureTagBase, 0, "nan", false},   {kMeasureTagBase, 0, "1e400", false}, {kMeasureTagBase, 0, "inf", false},
        {kMeasureTagBase, 0, "30000", false}, {kMeasureTagBase, 0, "letters", false}, {kMeasureTagBase, 0, "700", true},
        {kFreqTagBase, 0, "nan", false},      {kFreqTagBase, 0, "0", false},       {kFreqTagBase, 0, "-440", false},
        {kFreqTagBase, 0, "1e400", false},    {kFreqTagBase, 0, "330", true},      {kIntervalTagBase, 0, "nan", false},
        {kIntervalTagBase, 0, "1e400", false}, {kIntervalTagBase, 1, "nan", false}, {kIntervalTagBase, 1, "1e400", false},
        {kIntervalTagBase, 1, "letters", false}, {kIntervalTagBase, 1, "30000", false},
        {kIntervalTagBase, 1, "150", true},
    };
    for (const auto& c : cases) {
        editor().valueDisplay = c.valueDisplay;
        posted.clear();
        EXPECT_TRUE(area->cellTextTyped(c.base + 2, c.text));
        const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
        EXPECT_EQ(posted.empty(), !c.taken) << c.base << " \"" << c.text << "\"";
        ASSERT_EQ(alerts.size(), c.taken ? 0u : 1u) << c.base << " \"" << c.text << "\"";
        if (!c.taken) {
            EXPECT_NE(alerts.front().message.find("Nothing was changed"), std::string::npos) << alerts.front().message;
        }
    }
    editor().valueDisplay = 0;
}

TEST_F(TableFixture, ARefusedTypedRatioSaysWhyAndChangesNothing)
{
    capture();
    Alerts::getInstance().takeAll();
    const struct {
        const char* text;
        const char* said;  // null: taken, nothing said
    } cases[] = {{"3/0", "denominator is zero"},
                 {"0:3", "denominator is zero"},
                 {"2*5/0", "denominator is zero"},
                 {"abc", "not a value"},
                 {"3/x", "not a value"},
                 {"0/5", "out of range"},
                 {"-5/4", "out of range"},
                 {"99999999999/1", "out of range"},
                 {"1/99999999999", "at least 1/1048576"},
                 {"9/8", nullptr}};
    for (const auto& c : cases) {
        posted.clear();
        EXPECT_TRUE(area->cellTextTyped(kRatioTagBase + 2, c.text));
        const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
        if (!c.said) {
            EXPECT_TRUE(alerts.empty()) << c.text;
            EXPECT_FALSE(posted.empty()) << c.text;
            continue;
        }
        EXPECT_TRUE(posted.empty()) << c.text;
        ASSERT_EQ(alerts.size(), 1u) << c.text;
        EXPECT_NE(alerts.front().message.find(c.said), std::string::npos) << alerts.front().message;
    }
}

TEST_F(TableFixture, TheMenuButtonOpensTheTableMenuWhoseActionsPostTheirRecords)
{
    // Steps 1 and 2 both 9/8: a duplicate.
    plug->postEntry(std::make_unique<RatioEDLEntry>(0, 9, 8, true, 0));
    plug->postEntry(std::make_unique<RatioEDLEntry>(0, 9, 8, true, 1));
    settle();
    capture();
    EXPECT_TRUE(area->controlChanged(kGUITableMenu, 1));
    COptionMenu* menu = editor().popupMenu(kTableMenu);
    ASSERT_TRUE(menu);
    auto indexOf = [&](const char* title) {
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->title == title) return i;
        return -1;
    };
    const struct {
        const char* title;
        bool enabled;
    } entries[] = {{"Rearrange scale in increasing pitch order", false},
                   {"Delete unmapped steps", false},
                   {"Delete duplicate steps", true},
                   {"Invert scale", true},
                   {"Approximate scale", false},  // no smaller scale in the list
                   {"Create subset from MIDI files...", true}};
    for (const auto& e : entries) {
        const int32_t i = indexOf(e.title);
        ASSERT_GE(i, 0) << e.title;
        EXPECT_EQ((menu->getEntry(i)->flags & COptionMenu::kMenuDisabled) == 0, e.enabled) << e.title;
    }
    ASSERT_TRUE(menu->choose(menu, indexOf("Delete duplicate steps")));
    ASSERT_EQ(posted.size(), 2u);
    ASSERT_EQ(posted[1]->kind, kEDLTuningTable);
    const auto* removal = static_cast<const TuningTableEDLEntry*>(posted[1].get());
    ASSERT_EQ(removal->ratios.size(), 1u);
    EXPECT_EQ(removal->ratios.front().index, 1) << "the later copy goes";

    // The macro section makes a macro of every edited step, selected or not.
    posted.clear();
    table->selectOnly(-1);
    EXPECT_TRUE(area->controlChanged(kGUITableMenu, 1));
    const int32_t macro = indexOf("Create new");
    ASSERT_GE(macro, 0);
    EXPECT_EQ(menu->getEntry(macro - 1)->title, "---MACRO---");
    EXPECT_EQ(menu->getSubMenu(macro)->getTag(), 90013);
    EXPECT_EQ(indexOf("Add to existing"), -1) << "no macro to add to";
    COptionMenu* create = menu->getSubMenu(macro) ? menu->getSubMenu(macro)->getSubMenu(0) : nullptr;
    ASSERT_TRUE(create);
    EXPECT_EQ(menu->getSubMenu(macro)->getEntry(0)->title, "Create new bend macro for all edited steps and reset");
    ASSERT_TRUE(menu->choose(create, 0));
    std::vector<int> edited;
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        for (int i = 0; i < scale->definition.octsize; ++i)
            if (!scale->isStepAtReference(i)) edited.push_back(i + 1);
    }
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ(table->selectedSteps(), edited) << "the macro is made of the edited steps, selected first";
    ASSERT_EQ(posted.size(), 2u);  // the adjuster notice, then the global macro
    ASSERT_EQ(posted[1]->kind, kEDLGroup);
    EXPECT_FALSE(static_cast<const EDLGroupEntry*>(posted[1].get())->children.empty());

    // Another view's command (dropped rows) makes a macro of the selected
    // steps only, and of nothing without a selection.
    posted.clear();
    table->selectOnly(-1);
    EXPECT_TRUE(area->controlChanged(kCreateBendTag, 0));
    EXPECT_TRUE(posted.empty());
    selectSteps({3});
    EXPECT_TRUE(area->controlChanged(kCreateBendTag, 0));
    EXPECT_EQ(posted.size(), 2u);

    // Without macros there are no adjustments to show either way.
    EXPECT_TRUE(area->controlChanged(kGUITableMenu, 1));
    COptionMenu* display = menu->getSubMenu(indexOf("Display macro adjustments as"));
    ASSERT_TRUE(display);
    EXPECT_FALSE(menu->choose(display, 1));
}

// A table out of the view tree still makes the new macro, without steps.
TEST_F(TableFixture, ADetachedTableStillCreatesTheMacro)
{
    capture();
    selectSteps({3});
    auto* parent = dynamic_cast<CViewContainer*>(table->getParentView());
    ASSERT_NE(parent, nullptr);
    parent->removeView(table, false);
    ASSERT_FALSE(table->isAttached());
    for (const auto& [tag, global] : {std::pair{kCreateBendTag, true}, std::pair{kCreateSwitchTag, false}}) {
        posted.clear();
        table->selectionMacroChosen(tag, global ? 0 : 1);
        ASSERT_EQ(posted.size(), global ? 2u : 1u) << tag;
        if (global) {
            EXPECT_EQ(posted[0]->kind, kEDLAdjusterUpdateRequest);
        }
        ASSERT_EQ(posted.back()->kind, kEDLGroup) << tag;
        const auto& children = static_cast<EDLGroupEntry*>(posted.back().get())->children;
        ASSERT_EQ(children.size(), 1u) << tag;
        EXPECT_EQ(children.front()->kind, kEDLMacroList) << tag;
    }
    parent->addView(table);
}

// A Bend macro without room for every selected step takes none: one alert
// says so and nothing is posted (no step reset either).
TEST_F(TableFixture, AddingToAFullBendMacroAlertsAndPostsNothing)
{
    auto macro = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    macro->type = kMacroTypeBend;
    plug->postEntry(std::move(macro));
    auto groups = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
    for (size_t k = 0; k + 1 < kMaxMacroDestinations; ++k)
        groups->ratioMods.push_back(std::make_unique<StepMod>(StepMod{Ratio{81, 80}, {1}}));
    plug->postEntry(std::move(groups));
    plug->postEntry(std::make_unique<RatioEDLEntry>(0, 6, 5, true, 2));
    settle();
    ASSERT_EQ(plug->macros.macroAt(0)->stepMods.size(), kMaxMacroDestinations - 1);
    capture();
    Alerts::getInstance().takeAll();
    selectSteps({3, 4});
    table->selectionMacroChosen(kGlobalBendTag, 0);
    EXPECT_TRUE(std::none_of(posted.begin(), posted.end(), [](const EDLEntryPtr& e) { return e->kind == kEDLGroup; }));
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Macro 1 holds at most 2048 step groups: the 2 selected steps were not added.");
    // One step still fits.
    selectSteps({3});
    table->selectionMacroChosen(kGlobalBendTag, 0);
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back()->kind, kEDLGroup);
}

TEST_F(TableFixture, TheTableMenuApproximatesTheScaleByASmallerOne)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    plug->postEntry(std::move(insert));
    plug->postEntry(std::make_unique<StepsEDLEntry>(1, 7));
    plug->postEntry(std::make_unique<ScaleEDLEntry>(0, 0));
    settle();
    ASSERT_EQ(plug->scaleCount(), 2);
    ASSERT_EQ(plug->activeIndex.load(), 0);
    capture();
    EXPECT_TRUE(area->controlChanged(kGUITableMenu, 1));
    COptionMenu* menu = editor().popupMenu(kTableMenu);
    ASSERT_TRUE(menu);
    COptionMenu* approximate = nullptr;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->title == "Approximate scale") approximate = menu->getSubMenu(i);
    ASSERT_TRUE(approximate);
    ASSERT_EQ(approximate->getNbEntries(), 1);
    EXPECT_EQ(approximate->getEntry(0)->title.rfind("2 : ", 0), 0u) << approximate->getEntry(0)->title;
    ASSERT_TRUE(menu->choose(approximate, 0));
    ASSERT_EQ(posted.size(), 2u);
    ASSERT_EQ(posted[1]->kind, kEDLTuningTable);
    const auto& removed = static_cast<const TuningTableEDLEntry*>(posted[1].get())->ratios;
    // Twelve steps kept by six target positions: five go, never the period.
    EXPECT_EQ(removed.size(), 5u);
    for (const IndexedRatio& r : removed) EXPECT_LT(r.index, 11);
}

TEST_F(TableFixture, SortHeadingsOrderTheRowsAndTurnThemRound)
{
    // Step 2 at 7/4 sits between steps 9 and 10 by pitch.
    plug->postEntry(std::make_unique<RatioEDLEntry>(0, 7, 4, true, 1));
    settle();
    auto* container = dynamic_cast<nTableContainer*>(table->getParentView());
    ASSERT_TRUE(container);
    auto press = [&](int tag) {
        nTableHeading* heading = container->findHeading(tag);
        ASSERT_TRUE(heading) << tag;
        heading->setValue(1);
        editor().valueChanged(heading);
        table->rebuild(true, true);
    };
    auto order = [&] {
        std::vector<int> steps;
        for (int r = 0; r < table->getRowCount(); ++r) steps.push_back(table->stepOfRow(r));
        return steps;
    };
    const std::vector<int> byPitch{0, 1, 3, 4, 5, 6, 7, 8, 9, 2, 10, 11, 12};
    press(kSortPitchTag);
    EXPECT_EQ(order(), byPitch);
    EXPECT_TRUE(container->getHeadings()[2]->isSortIndicatorShown());
    EXPECT_FALSE(container->getHeadings()[2]->isSortDescending());
    press(kSortPitchTag);
    EXPECT_EQ(order(), std::vector<int>(byPitch.rbegin(), byPitch.rend()));
    EXPECT_TRUE(container->getHeadings()[2]->isSortDescending());
    press(kSortKeyTag);
    EXPECT_TRUE(container->getHeadings()[1]->isSortIndicatorShown());
    EXPECT_EQ(order().front(), 0);

    // While the worker applies a record the order waits for the next idle
    // step: it is the worker's to change then.
    press(kSortPitchTag);
    EXPECT_EQ(order(), byPitch);
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        plug->postEntry(std::make_unique<RatioEDLEntry>(0, 7, 4, true, 1));
        while (!plug->isApplying()) std::this_thread::yield();
        press(kSortStepTag);
        EXPECT_EQ(order(), byPitch);
    }
    plug->waitUntilWorkApplied();
    // The idle step that reflects the retuning also hands the engine the held
    // chord's notice, which may still be applying when the table asks; the
    // next idle step, once that work is done, sorts.
    editor().idle();
    plug->waitUntilWorkApplied();
    editor().idle();
    table->rebuild(true, true);
    std::vector<int> bySteps(13);
    std::iota(bySteps.begin(), bySteps.end(), 0);
    EXPECT_EQ(order(), bySteps);
    EXPECT_TRUE(container->getHeadings()[0]->isSortIndicatorShown());
}

// Ordered by mapping, a step that two keys play has a row for each, and
// each row names its own key.
TEST_F(TableFixture, ByMappingEachRowOfAStepNamesItsOwnKey)
{
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        scale->setMappingEntry(5, 4, true);  // F3 plays step 4, as E3 does
    }
    settle();
    auto* container = dynamic_cast<nTableContainer*>(table->getParentView());
    ASSERT_TRUE(container);
    nTableHeading* heading = container->findHeading(kSortKeyTag);
    ASSERT_TRUE(heading);
    const auto press = [&] {
        heading->setValue(1);
        editor().valueChanged(heading);
        table->rebuild(true, true);
    };
    const auto keysOfStepFour = [&] {
        std::map<int, std::string> keys;  // by row
        for (nTableRow* row : table->getRowViews()) {
            if (!row->isVisible() || table->stepOfRow(row->getRowNumber()) != 4) continue;
            for (size_t c = 0; c < row->getCellCount(); ++c)
                if (auto* cell = dynamic_cast<CTextEdit*>(row->getCell(c)); cell && cell->getTag() == 14000 + 4)
                    keys[row->getRowNumber()] = cell->getText();
        }
        return keys;
    };
    press();
    EXPECT_EQ(keysOfStepFour(), (std::map<int, std::string>{{4, "E3"}, {5, "F3"}}));
    // Turned round, the rows still name their own keys.
    press();
    const int last = table->getRowCount() - 1;
    EXPECT_EQ(keysOfStepFour(), (std::map<int, std::string>{{last - 4, "E3"}, {last - 5, "F3"}}));
}

TEST_F(TableFixture, TabMovesDownAColumnThenOnToTheNextColumn)
{
    struct Case {
        int step, tagBase;
        bool backwards;
        int wantStep, wantTagBase;  // wantStep -1: the order ends, nothing opens
    };
    const Case cases[] = {
        {3, kRatioTagBase, false, 4, kRatioTagBase},
        {12, kRatioTagBase, false, 1, kMeasureTagBase},  // the tonic's measure is fixed
        {12, kMeasureTagBase, false, 0, kFreqTagBase},
        {12, kFreqTagBase, false, 1, kIntervalTagBase},
        {12, kIntervalTagBase, false, -1, 0},
        {1, kRatioTagBase, true, -1, 0},
        {1, kMeasureTagBase, true, 12, kRatioTagBase},
        {0, kFreqTagBase, true, 12, kMeasureTagBase},
    };
    for (const Case& c : cases) {
        CTuningTTText* cell = cellOf(c.step, c.tagBase);
        ASSERT_TRUE(cell && cell->openTextEntry()) << c.step << "/" << c.tagBase;
        VstKeyCode tab{};
        tab.virt = VKEY_TAB;
        tab.modifier = c.backwards ? MODIFIER_SHIFT : 0;
        EXPECT_EQ(editor().getFrame()->onKeyDown(tab), 1);
        EXPECT_FALSE(cell->isTextEntryOpen());
        if (c.wantStep < 0) continue;
        CTuningTTText* next = cellOf(c.wantStep, c.wantTagBase);
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->isTextEntryOpen()) << c.step << "/" << c.tagBase;
        EXPECT_EQ(table->selectedSteps(), std::vector<int>{c.wantStep});
        VstKeyCode escape{};
        escape.virt = VKEY_ESCAPE;
        next->onKeyDown(escape);
    }
    settle();
}

TEST_F(TableFixture, TabIntoARowOutOfViewScrollsItInFirst)
{
    const CRect small = showFourRows();
    // A drawing pass shows the scroll bar the move scrolls with.
    CRecordingContext context;
    table->drawRect(&context, table->getViewSize());
    CTuningTTText* cell = cellOf(3, kRatioTagBase);
    ASSERT_TRUE(cell && cell->openTextEntry());
    auto inView = [&](int step) {
        TuningTableRow* row = rowOf(step);
        return row && row->getViewSize().top >= 0 && row->getViewSize().bottom <= small.height();
    };
    EXPECT_FALSE(inView(4));
    VstKeyCode tab{};
    tab.virt = VKEY_TAB;
    editor().getFrame()->onKeyDown(tab);
    EXPECT_TRUE(inView(4));
    CTuningTTText* next = cellOf(4, kRatioTagBase);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->isTextEntryOpen());
    VstKeyCode escape{};
    escape.virt = VKEY_ESCAPE;
    next->onKeyDown(escape);
    settle();
}

TEST_F(TableFixture, APressReachesTheCellBeforeTheSelectionTakesItsModifiers)
{
    capture();
    Ratio saved;
    {
        // Step 2 differs from its saved ratio, so its reset click has work.
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        saved = scale->savedDefinition.steps[1].ratio;
        scale->definition.steps[1].ratio = {9.0, 8.0};
    }
    table->rebuild(true, true);
    constexpr size_t kLabelColumn = 0, kRatioColumn = 2;
    struct Case {
        const char* name;
        std::vector<int> selectedBefore;
        size_t column;
        int32_t buttons;
        std::vector<int> selectedAfterPress;
        bool cellDrags;   // the press started the cell's drag
        bool postsReset;  // a record bringing step 2 back to its saved ratio
    };
    const Case cases[] = {
        {"fine drag on a value cell selects its row alone", {4}, kRatioColumn, kLButton | kShift, {2}, true, false},
        {"reset click on a value cell resets and toggles the row", {4}, kRatioColumn, kLButton | kControl, {2, 4}, false,
         true},
        {"Shift on the label extends the selection", {4}, kLabelColumn, kLButton | kShift, {2, 3, 4}, false, false},
        {"Cmd on the label toggles the row", {2, 4}, kLabelColumn, kLButton | kControl, {4}, false, false},
        {"a plain press on a selected row keeps the selection", {2, 4}, kLabelColumn, kLButton, {2, 4}, false, false},
    };
    for (const Case& c : cases) {
        selectSteps(c.selectedBefore);
        posted.clear();
        CPoint p = c.column == kLabelColumn ? rowPoint(2) : cellPoint(2, c.column);
        table->onMouseDown(p, c.buttons);
        std::vector<int> selected = table->selectedSteps();
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.selectedAfterPress) << c.name;
        EXPECT_EQ(cellOf(2, kRatioTagBase)->isDragging(), c.cellDrags) << c.name;
        const auto* reset = posted.size() == 1 && posted[0]->kind == kEDLRatio
                                ? static_cast<const RatioEDLEntry*>(posted[0].get())
                                : nullptr;
        EXPECT_EQ(reset != nullptr, c.postsReset) << c.name;
        if (reset) {
            EXPECT_EQ(reset->step, 1) << c.name;
            EXPECT_EQ(reset->num / reset->den, saved.num / saved.den) << c.name;
        }
        table->onMouseUp(p, c.buttons);
    }
}

TEST_F(TableFixture, ADoubleClickKeepsTheSelectionSoATypedValueMovesEveryRow)
{
    selectSteps({2, 4});
    CPoint p = cellPoint(2, 2);
    table->onMouseDown(p, kLButton);
    table->onMouseUp(p, kLButton);
    EXPECT_EQ(table->selectedSteps(), std::vector<int>{2});
    table->onMouseDown(p, kLButton | kDoubleClick);
    EXPECT_EQ(table->selectedSteps(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(cellOf(2, kRatioTagBase)->isTextEntryOpen());
    cellOf(2, kRatioTagBase)->looseFocus();
}

TEST_F(TableFixture, MarkedRowsShowANewValueWithoutARebuild)
{
    const float moved = float(ratioToSliderValue(Ratio{9.0, 8.0}));
    std::string intervalBefore;
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        scale->definition.steps[1].ratio = {9.0, 8.0};
    }
    intervalBefore = cellOf(3, kIntervalTagBase)->getText();
    table->markStepRows(1, moved);
    EXPECT_EQ(cellOf(2, kRatioTagBase)->getValue(), moved);
    EXPECT_EQ(cellOf(2, kMeasureTagBase)->getValue(), moved);
    EXPECT_NE(cellOf(3, kIntervalTagBase)->getText(), intervalBefore);
    EXPECT_EQ(static_cast<StepLabel*>(rowOf(2)->getCell(0))->shownText(), "2*");

    const float tonicRatio = cellOf(0, kRatioTagBase)->getValue();
    table->markHeaderRow(0.25f);
    EXPECT_EQ(cellOf(0, kFreqTagBase)->getValue(), 0.25f);
    EXPECT_EQ(cellOf(0, kRatioTagBase)->getValue(), tonicRatio);
}

// A Priority adjuster moved by automation writes its step without a record
// and reports the step's ratio parameter: the step's rows show it at the next
// idle step, though the lazily built rows carry no tag the framework knows.
TEST_F(TableFixture, AStepMovedByAnAdjustersParameterShowsInItsRows)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypePriorityAdjuster;
    post(*plug, std::move(insert));
    post(*plug, std::make_unique<MacroIntervalParamEDLEntry>(-1, 0, kMacroPAdjRange, 9, 8));
    // A held key gives the adjuster its step (one whose row the table built
    // when the fixture made it taller); selecting the scale again takes the
    // ratios the adjusters hold.
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, 0, 70));
    auto select = std::make_unique<ScaleEDLEntry>(0, 0);
    select->force = true;
    post(*plug, std::move(select));
    settle();
    const int step = plug->macros.macros[0]->adjusterStep.load();
    ASSERT_GE(step, 0);
    ASSERT_LE(step + 2, 12);
    // The preferences read as the editor opened have every row read again
    // at an idle step: that one is over before the step moves.
    editor().idle();
    const std::string intervalBefore = cellOf(step + 2, kIntervalTagBase)->getText();
    const float before = cellOf(step + 1, kRatioTagBase)->getValue();

    // At 0 the adjuster's takeover ends; then it moves its step.
    plug->setParameter(kGlobalMacroParamOffset, 0.0f);
    plug->setParameter(kGlobalMacroParamOffset, 0.9f);
    plug->waitUntilWorkApplied();
    editor().idle();
    editor().applyPendingValues();  // the values reported since the tick, as its next one hands them on
    float moved = 0.0f;
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        moved = float(scale->stepSliderValue(step));
    }
    ASSERT_NE(moved, before) << "the adjuster moved its step";
    for (int base : {kRatioTagBase, kMeasureTagBase, kFreqTagBase})
        EXPECT_EQ(cellOf(step + 1, base)->getValue(), moved) << base;
    EXPECT_NE(cellOf(step + 2, kIntervalTagBase)->getText(), intervalBefore);
    EXPECT_EQ(static_cast<StepLabel*>(rowOf(step + 1)->getCell(0))->shownText(), std::to_string(step + 1) + "*");
}

// The table draws a dot beside each sounding step's row, in its margin left
// of the row's cells.
TEST_F(TableFixture, ASoundingStepsRowShowsADot)
{
    auto dots = [&] {
        CRecordingContext context;
        table->drawRect(&context, table->getViewSize());
        return context.ofKind(CRecordingContext::kEllipse);
    };
    EXPECT_TRUE(dots().empty());
    plug->heldStepCounts[3] = 1;
    const auto shown = dots();
    plug->heldStepCounts[3] = 0;
    ASSERT_EQ(shown.size(), 1u);
    const CColor dotColour{139, 175, 198, 255};
    EXPECT_EQ(shown.front().fillColor, dotColour);
    EXPECT_EQ(shown.front().frameColor, dotColour);
    CRect row = rowOf(3)->getViewSize();
    row.offset(table->getViewSize().left, table->getViewSize().top);
    const CRect dot = shown.front().rect;
    EXPECT_LE(dot.right, row.left);
    EXPECT_GE(dot.left, table->getViewSize().left);
    EXPECT_GT((dot.top + dot.bottom) / 2, row.top);
    EXPECT_LT((dot.top + dot.bottom) / 2, row.bottom);
}

TEST_F(TableFixture, AForcedCellCommitsAnUnchangedText)
{
    struct Owner : TuningCellOwner {
        std::vector<std::string> typed;
        bool cellTextTyped(CTuningTTText&, const std::string& text) override
        {
            typed.push_back(text);
            return true;
        }
        void cellGesture(bool) override {}
    } owner;
    auto* cell = new CTuningTTText(CRect(0, 0, 80, 20), nullptr, kRatioTagBase + 1, nullptr, nullptr, 0.05, 0.0005, 0,
                                   12, 0xff8bafc6, 0xff4ca0df, &owner);
    cell->setText("3/2");
    editor().getFrame()->addView(cell);
    auto commitUntouched = [&] {
        ASSERT_TRUE(cell->openTextEntry());
        VstKeyCode confirm{};
        confirm.virt = VKEY_RETURN;
        cell->onKeyDown(confirm);
    };
    commitUntouched();
    EXPECT_TRUE(owner.typed.empty());
    cell->setForceCommit(true);
    commitUntouched();
    EXPECT_EQ(owner.typed, std::vector<std::string>{"3/2"});
    editor().getFrame()->removeView(cell, true);
}

TEST_F(TableFixture, TheMacroAdjustmentColumnShowsOnlyWhileMacrosCanAdjustTheTuning)
{
    const auto macroCell = [this] {
        TuningTableRow* row = rowOf(1);
        for (size_t c = 0; row && c < row->getCellCount(); ++c)
            if (auto* cell = dynamic_cast<CTuningTTText*>(row->getCell(c));
                cell && cell->getTag() == kMacroAdjustmentTag && cell->isVisible())
                return true;
        return false;
    };
    const auto columns = [this] { return table->getColumns(); };
    editor().idle();
    ASSERT_EQ(columns().size(), 7u);
    EXPECT_EQ(columns()[6].width, 0);
    const float wideRatio = columns()[2].width;
    // The value columns end where the hidden column would: nothing overlaps.
    for (size_t c = 1; c < 6; ++c) EXPECT_GE(columns()[c].x, columns()[c - 1].x + columns()[c - 1].width) << c;

    // A macro of the global list or of the active scale makes room for the
    // column; an undo takes it away again.
    for (const int list : {-1, 0}) {
        post(*plug, std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, list, 0));
        settle();
        EXPECT_GT(columns()[6].width, 0) << list;
        EXPECT_LT(columns()[2].width, wideRatio) << list;
        EXPECT_LE(columns()[6].x + columns()[6].width, table->getWidth() - 2 * 18 + 0.01) << list;
        EXPECT_TRUE(macroCell()) << list;
        post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
        settle();
        EXPECT_EQ(columns()[6].width, 0) << list;
        EXPECT_EQ(columns()[2].width, wideRatio) << list;
        EXPECT_FALSE(macroCell()) << list;
    }
}

// "Display macro adjustments as": "Absolute" shows each adjusted step's
// value, "Difference" the macros' adjustment alone.
TEST_F(TableFixture, MacroAdjustmentsShowAsTheAdjustedValueOrTheAdjustmentAlone)
{
    // A global Bend macro that moves step 1 by 81/80 at full value.
    post(*plug, std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0));
    auto bend = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
    auto group = std::make_unique<StepMod>();
    group->amount = Ratio{81, 80};
    group->steps = {0};
    bend->ratioMods.push_back(std::move(group));
    post(*plug, std::move(bend));
    plug->setParameterAutomated(8, 1.0f);
    settle();
    const auto shown = [this] {
        TuningTableRow* row = rowOf(1);
        for (size_t c = 0; row && c < row->getCellCount(); ++c)
            if (auto* cell = dynamic_cast<CTuningTTText*>(row->getCell(c)); cell && cell->getTag() == kMacroAdjustmentTag)
                return cell->getText();
        return std::string("(no cell)");
    };
    const auto choose = [&](float value) {
        EXPECT_TRUE(area->controlChanged(591, value));
        settle();
        return shown();
    };
    const std::string absolute = shown();
    const std::string difference = choose(1);
    EXPECT_TRUE(editor().macroAdjustmentDisplayDifference);
    EXPECT_NE(difference, absolute);
    EXPECT_NEAR(std::stod(difference), 1200 * std::log2(81.0 / 80.0), 0.01) << "the adjustment alone, in cents";
    EXPECT_NEAR(std::stod(absolute), 100 + 1200 * std::log2(81.0 / 80.0), 0.01) << "the adjusted step";
    EXPECT_EQ(choose(0), absolute);
}

TEST_F(TableFixture, AcceptKeyboardInputReachesTheTuningTableAndTheScaleList)
{
    auto* scales = findView<ScaleList>(editor().getFrame());
    ASSERT_TRUE(scales);
    VaneGlobalPreferences& preferences = rareriPreferences();
    // Ctrl+A selects every row, but only while the table takes keys.
    const auto keysTaken = [](nTable& t) {
        VstKeyCode selectAll{};
        selectAll.character = 'a';
        selectAll.modifier = MODIFIER_CONTROL;
        return t.onKeyDown(selectAll) != -1;
    };
    for (const char* accept : {"Off", "On"}) {
        preferences.setString("Accept Keyboard Input", accept);
        editor().applyPreferences();
        editor().idle();
        const bool on = std::string(accept) == "On";
        EXPECT_EQ(keysTaken(*table), on) << accept;
        EXPECT_EQ(keysTaken(*scales), on) << accept;
    }
}

TEST_F(TableFixture, AStepInsertedFromTheTuningLineIsSelectedAndARemovalClearsTheSelection)
{
    selectSteps({5});
    auto insert = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleLine, 0, true);
    insert->ratios.push_back({3, 1.2, 1.0});
    insert->selection.push_back(4);
    insert->refKey = -1;
    post(*plug, std::move(insert));
    settle();
    EXPECT_EQ(table->selectedSteps(), std::vector<int>{4});

    // Steps move down after a removal: no row stays selected under a step
    // that was not chosen.
    auto remove = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kRemove, 0);
    remove->ratios = {{2, 1, 1}};
    post(*plug, std::move(remove));
    settle();
    EXPECT_TRUE(table->selectedSteps().empty());
    EXPECT_EQ(editor().tuningTableSelectedStep.load(), -1);
}

// A step inserted from the tuning line is where Shift+Down extends the
// selection from; one inserted from the table's row menu leaves no such
// anchor, so Shift+Down only moves the selection down.
TEST_F(TableFixture, AStepInsertedFromTheTuningLineAnchorsShiftArrowKeys)
{
    rareriPreferences().setString("Accept Keyboard Input", "On");
    editor().applyPreferences();
    const struct {
        int32_t action;
        std::vector<int> extended;
    } cases[] = {
        {TuningTableEDLEntry::kInsertSingleLine, {4, 5}},
        {TuningTableEDLEntry::kInsertSingleTable, {5}},
    };
    // The row chosen before, in the inserted step's place or elsewhere,
    // leaves no anchor of its own behind.
    for (const auto& c : cases)
        for (const int before : {4, 7}) {
            selectSteps({before});
            auto insert = std::make_unique<TuningTableEDLEntry>(c.action, 0, true);
            insert->ratios.push_back({3, 1.2, 1.0});
            insert->selection.push_back(4);
            insert->refKey = -1;
            post(*plug, std::move(insert));
            settle();
            ASSERT_EQ(table->selectedSteps(), std::vector<int>{4}) << c.action << " after " << before;
            VstKeyCode shiftDown{};
            shiftDown.virt = VKEY_DOWN;
            shiftDown.modifier = MODIFIER_SHIFT;
            EXPECT_EQ(table->onKeyDown(shiftDown), 1) << c.action;
            EXPECT_EQ(table->selectedSteps(), c.extended) << c.action << " after " << before;
        }
}
