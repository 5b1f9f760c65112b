// The Setup's prime table in the opened master editor: its rows show the
// engine's snap settings, and an exponent typed on one row of a selection
// moves every selected row by the same step.
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PrimeTables/PrimeTable.h"
#include "master/editor/PrimeTables/PrimeTablesArea.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "tests/master/editor/HeadlessMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Registered during static initialisation, so gtest sets up the PrivateHome environment before any
// test in this program runs.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// The fixture joins gtest with HeadlessMasterEditor, which supplies editor(), window, plug and
// post used below.
struct SetupPrimes : ::testing::Test, HeadlessMasterEditor {
    // The Setup's settings are kept in the preferences: each test starts
    // from, and leaves, the defaults.
    SetupPrimes()
    {
        // The reset is posted before opening, so the table is first built from default settings.
        reset();
        EXPECT_TRUE(editor().open(&window));
    }
    ~SetupPrimes() override
    {
        editor().close();
        // Resetting again after the editor closes leaves the Setup's preferences at their defaults
        // for the next test.
        reset();
    }
    void reset() { post(*plug, std::make_unique<ResetPrimeTableEDLEntry>(kGUISetupPrimeTable, -1, -1, false)); }
    PrimeTable* table() { return dynamic_cast<PrimeTable*>(editor().views.table(TableBox::setupPrimeTable)); }
    // All row changes travel in one record, each as a {row, value} pair with the exponent
    // converted to double.
    void setMinimums(std::initializer_list<std::pair<int, int>> rows)
    {
        auto entry = std::make_unique<PrimeTableParamEDLEntry>(kGUISetupPrimeTable, kSetupPrimeTableMinExp, -1, -1);
        for (const auto& [row, value] : rows) entry->paramChanges.push_back({row, double(value)});
        post(*plug, std::move(entry));
    }
    // Only rows that have a view can be read; for any other row the test fails and gets -1.
    float cellValue(int row, size_t column)
    {
        for (nTableRow* view : table()->getRowViews())
            if (view && view->getRowNumber() == row) return static_cast<CControl*>(view->getCell(column))->getValue();
        ADD_FAILURE() << "no view of row " << row;
        return -1;
    }
    // The press lands 100 pixels into the row, on the PRIME column, and sends down then up so the
    // table sees a whole click; buttons carries any modifiers.
    void pressRow(int row, int32_t buttons)
    {
        for (nTableRow* view : table()->getRowViews())
            if (view && view->getRowNumber() == row) {
                // On the PRIME column, which takes no input.
                CPoint where(table()->getViewSize().left + view->getViewSize().left + 100,
                             table()->getViewSize().top + view->getViewSize().top + 5);
                table()->onMouseDown(where, buttons);
                table()->onMouseUp(where, buttons);
            }
    }

};

TEST_F(SetupPrimes, RowsShowTheSettingsAndFollowTheirRecords)
{
    ASSERT_NE(table(), nullptr);
    editor().idle();
    // The idle call takes in the engine's records and the rebuild makes the row views, which
    // cellValue and pressRow look through.
    table()->rebuild(true, true);
    EXPECT_EQ(table()->getRowCount(), plug->primeLimit - 1);
    ASSERT_GE(table()->getRowCount(), 3);
    setMinimums({{1, -3}});
    editor().idle();
    EXPECT_EQ(table()->shownSettings()[1].minExponent, -3);
    // Column 2 is MIN: -3 appears as exponentCellValue(-3), and row 0's unbounded minimum appears
    // as 0.5, which is exponentCellValue(0). Column 1 shows row 1's prime, 3.
    EXPECT_FLOAT_EQ(cellValue(1, 2), exponentCellValue(-3));
    EXPECT_FLOAT_EQ(cellValue(1, 1), 3.0f);  // the prime of row 1
    EXPECT_FLOAT_EQ(cellValue(0, 2), 0.5f);  // no bound
}

// The rows stand 16 pixels in from the page's sides and 2 from the top.
TEST_F(SetupPrimes, RowsStandClearOfTheBoxBorder)
{
    ASSERT_NE(table(), nullptr);
    editor().idle();
    table()->rebuild(true, true);
    EXPECT_EQ(table()->getMarginLeft(), 16);
    EXPECT_EQ(table()->getMarginTop(), 2);
    EXPECT_EQ(table()->getMarginRight(), 16);
    ASSERT_FALSE(table()->getRowViews().empty());
    EXPECT_EQ(table()->getRowViews()[0]->getViewSize().left, 16);
    EXPECT_EQ(table()->getRowViews()[0]->getViewSize().top, 2);
}

TEST_F(SetupPrimes, AnEditOnOneSelectedRowMovesAllSelectedRows)
{
    ASSERT_NE(table(), nullptr);
    setMinimums({{0, 1}, {2, -2}});
    editor().idle();
    table()->rebuild(true, true);
    pressRow(2, kLButton);
    // With resetModifier a press on the PRIME column adds row 0 to the selection without dropping
    // row 2, and makes row 0 the clicked row.
    pressRow(0, kLButton | resetModifier);  // adds row 0, the row edited next
    ASSERT_TRUE(table()->isRowSelected(0));
    ASSERT_TRUE(table()->isRowSelected(2));
    ASSERT_EQ(table()->clickedRow, 0);

    // The new minimum goes to clicked row 0, which moves from 1 to 4, a step of 3. Selected row 2
    // moves by the same 3, from -2 to 1, and row 1 is not selected so it keeps 0. waitForWorker
    // makes sure the engine has applied the record first.
    CTagUpdate minimum(CRect(), &editor(), kSetupPrimeTableMinExp);
    minimum.setValue(exponentCellValue(4));
    editor().valueChanged(&minimum);
    waitForWorker(*plug);
    EXPECT_EQ(plug->primeSettings[0].minExponent, 4);
    EXPECT_EQ(plug->primeSettings[2].minExponent, 1);  // -2 moved by the same 3
    EXPECT_EQ(plug->primeSettings[1].minExponent, 0);
}

}  // namespace

TEST_F(SetupPrimes, ModifiersOnAnExponentCellAreTheCellsAndADoubleClickKeepsTheSelection)
{
    ASSERT_NE(table(), nullptr);
    editor().idle();
    table()->rebuild(true, true);
    auto select = [&](std::initializer_list<int> rows) {
        // selectOnly(-1) clears the whole selection, so every case starts from exactly rows 0 and
        // 2.
        table()->selectOnly(-1);
        for (int r : rows) table()->setRowSelected(r, true);
    };
    auto selected = [&] {
        std::vector<int> rows;
        for (int r = 0; r < table()->getRowCount(); ++r)
            if (table()->isRowSelected(r)) rows.push_back(r);
        return rows;
    };
    // The MIN cell (column 2) or the PRIME cell (column 1) of a row.
    auto at = [&](int row, size_t column) {
        for (nTableRow* view : table()->getRowViews())
            if (view && view->getRowNumber() == row) {
                const CRect& cell = view->getCell(column)->getViewSize();
                // The x offset of 3 puts the press inside the chosen cell rather than on its edge.
                return CPoint(table()->getViewSize().left + view->getViewSize().left + cell.left + 3,
                              table()->getViewSize().top + view->getViewSize().top + 5);
            }
        ADD_FAILURE() << "no view of row " << row;
        return CPoint();
    };
    const struct {
        const char* name;
        int row;
        size_t column;
        int32_t buttons;
        std::vector<int> after;
        // A null preference is used by the first four cases; the last two set it to "On", which
        // swaps which modifier toggles a row and which one extends the selection.
        const char* proTools = nullptr;  // the "ProTools Opt/Shift" preference
    } cases[] = {
        {"Cmd beside the exponents toggles the row", 2, 1, kLButton | kControl, {0}},
        {"Shift beside the exponents extends the selection", 1, 1, kLButton | kShift, {0, 1, 2}},
        {"Cmd on an exponent is the cell's reset", 2, 2, kLButton | kControl, {0, 2}},
        {"Shift on an exponent is the cell's fine drag", 2, 2, kLButton | kShift, {0, 2}},
        {"swapped, Option beside the exponents toggles the row", 2, 1, kLButton | kAlt, {0}, "On"},
        {"swapped, Cmd beside the exponents extends the selection", 0, 1, kLButton | kControl, {0, 1, 2}, "On"},
    };
    // The selection is checked after the press and before the release, so the expected rows are
    // the ones the press itself produced.
    for (const auto& c : cases) {
        applyModifierPreference(c.proTools);
        select({0, 2});
        CPoint where = at(c.row, c.column);
        table()->onMouseDown(where, c.buttons);
        EXPECT_EQ(selected(), c.after) << c.name;
        table()->onMouseUp(where, c.buttons);
    }
    applyModifierPreference(nullptr);
    select({0, 2});
    CPoint min = at(2, 2);
    // A plain click on row 2's MIN cell leaves only row 2 selected.
    table()->onMouseDown(min, kLButton);
    table()->onMouseUp(min, kLButton);
    EXPECT_EQ(selected(), std::vector<int>{2});
    // The double-click's second press restores {0, 2}, the selection held before its first click,
    // and records it in selectionSnapshot.
    table()->onMouseDown(min, kLButton | kDoubleClick);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2})) << "a value typed now moves both rows";
    EXPECT_EQ(table()->selectionSnapshot, (std::vector<int>{0, 2}));
    // Removing focus from the frame means no view is left focused when the fixture closes the
    // editor.
    editor().getFrame()->setFocusView(nullptr);
}
