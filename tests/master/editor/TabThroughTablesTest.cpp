// Tab and Shift+Tab through the cells of the master editor's tables, sent
// through the frame's key handling as a keyboard sends them: the entry
// moves to the neighbouring cell that takes typing, and back again.
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CFrame.h"
#include "master/editor/Creators/ScaleCreatorTable.h"
#include "master/editor/Macros/MacroList.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/PlugEd.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/editor/ScaleList/ScaleListRecords.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/HeadlessMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct TabThroughTables : ::testing::Test, HeadlessMasterEditor {
    TabThroughTables()
    {
        saved = rareriPreferences().findValue("ExportLocations");
        cJSON* list = cJSON_CreateArray();
        for (const char* path : {"/music/a", "/music/b"}) {
            cJSON* item = cJSON_CreateObject();
            cJSON_AddStringToObject(item, "path", path);
            cJSON_AddNumberToObject(item, "format", 0);
            cJSON_AddItemToArray(list, item);
        }
        rareriPreferences().setJSON("ExportLocations", list);
        // A second scale gives the scale list a second name.
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = plug->scaleCount();
        post(*plug, std::move(insert));
        // The global macros: a Snap to ratio macro, selected, so that its
        // prime table shows, then two whose VALUE cells take typing.
        const int types[] = {kMacroTypeSnapToRatio, kMacroTypeSwitch, kMacroTypeTranspose};
        for (int position = 0; position < 3; ++position) {
            auto macro = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, position);
            macro->type = types[position];
            post(*plug, std::move(macro));
        }
        editor().selectedMacro = 0;
        EXPECT_TRUE(editor().open(&window));
        editor().idle();
    }
    ~TabThroughTables() override
    {
        editor().close();
        // Later tests in this program share the preferences: leave none of this one's locations.
        rareriPreferences().setJSON("ExportLocations",
                                    saved ? cJSON_Duplicate(saved.get(), true) : cJSON_CreateArray());
    }
    nTable* creatorTable()
    {
        for (nPage* page : editor().views.creatorPages)
            if (auto* table = findView<ScaleCreatorTable>(page)) return table;
        return nullptr;
    }
    static CTTText* cell(nTable* table, int row, size_t column)
    {
        for (nTableRow* view : table->getRowViews())
            if (view && view->getRowNumber() == row) return dynamic_cast<CTTText*>(view->getCell(column));
        return nullptr;
    }

    JsonPtr saved;
};

TEST_F(TabThroughTables, TabOpensTheNextCellAndShiftTabTheOneBefore)
{
    struct Case {
        const char* name;
        nTable* table;
        int row;
        size_t column;  // the start cell, opened for typing
        int nextRow;
        size_t nextColumn;  // opened by Tab; Shift+Tab there opens the start again
        const char* typed = nullptr;         // typed into the next cell, which Shift+Tab applies
        std::function<void()> typedLanded{};  // checks where that text went
    } cases[] = {
        // The prime tables move row by row and keep the column: MAX to the
        // next row's MAX, and back.
        {"setup primes", editor().views.table(TableBox::setupPrimeTable), 0, 3, 1, 3},
        {"setup primes from MIN", editor().views.table(TableBox::setupPrimeTable), 1, 2, 2, 2},
        // With a Snap to ratio macro selected, a bound typed after a Tab is
        // the macro's, and the setup's table stays as it was.
        {"macro primes", editor().views.table(TableBox::macroPrimeTable), 0, 3, 1, 3, "3",
         [this, setupBound = plug->primeSettings[1].maxExponent] {
             waitForWorker(*plug);
             EXPECT_EQ((*plug->primeTable(kGUIMacroPrimeTable, 0))[1].maxExponent, 3);
             EXPECT_EQ(plug->primeSettings[1].maxExponent, setupBound);
         }},
        {"scale names", findView<ScaleList>(editor().getFrame()), 0, 2, 1, 2},
        {"creator grid", creatorTable(), 0, 6, 1, 1},
        {"export locations", editor().views.table(TableBox::exportLocations), 0, 0, 1, 0},
    };
    CFrame* frame = editor().getFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.table, nullptr);
        c.table->rebuild(false, true);
        CTTText* start = cell(c.table, c.row, c.column);
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->openTextEntry());
        VstKeyCode tab{0, VKEY_TAB, 0};
        EXPECT_EQ(frame->onKeyDown(tab), 1);
        EXPECT_FALSE(start->isTextEntryOpen());
        CTTText* next = cell(c.table, c.nextRow, c.nextColumn);
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->isTextEntryOpen());
        for (const char* letter = c.typed ? c.typed : ""; *letter; ++letter) {
            VstKeyCode key{*letter, 0, 0};
            frame->onKeyDown(key);
        }

        VstKeyCode back{0, VKEY_TAB, MODIFIER_SHIFT};
        EXPECT_EQ(frame->onKeyDown(back), 1);
        EXPECT_FALSE(next->isTextEntryOpen());
        EXPECT_TRUE(cell(c.table, c.row, c.column)->isTextEntryOpen());
        if (c.typedLanded) c.typedLanded();
        frame->setFocusView(nullptr);
    }
}

// Past a table's last field, or before its first, the focus stays in the
// field and its row stays the selected one.
TEST_F(TabThroughTables, AtATablesEndsTheFocusStaysInItsRow)
{
    struct Case {
        const char* name;
        nTable* table;
        int row;
        size_t column;
        unsigned char modifier;
    } cases[] = {
        {"last scale name, Tab", findView<ScaleList>(editor().getFrame()), 1, 2, 0},
        {"first scale name, Shift+Tab", findView<ScaleList>(editor().getFrame()), 0, 2, MODIFIER_SHIFT},
    };
    CFrame* frame = editor().getFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.table, nullptr);
        c.table->rebuild(false, true);
        CTTText* field = cell(c.table, c.row, c.column);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->openTextEntry());
        VstKeyCode tab{0, VKEY_TAB, c.modifier};
        EXPECT_EQ(frame->onKeyDown(tab), 1);
        EXPECT_EQ(frame->getFocusView(), field);
        for (int row = 0; row < c.table->getRowCount(); ++row)
            EXPECT_EQ(c.table->isRowSelected(row), row == c.row) << row;
        frame->setFocusView(nullptr);
    }
}

// A macro's VALUE field keeps the focus on Tab and Shift+Tab, first,
// middle or last: a move would select another row of the list, and the
// list and the settings would show different macros.
TEST_F(TabThroughTables, AMacroValueKeepsTheFocusSoTheListAndTheSettingsShowOneMacro)
{
    auto* list = findView<rareri::MacroList>(editor().getFrame());
    ASSERT_NE(list, nullptr);
    CFrame* frame = editor().getFrame();
    // The Snap to ratio macro's fader takes no typing; the two others do.
    for (int macro : {1, 2}) {
        SCOPED_TRACE(macro);
        CTagUpdate select(CRect(), nullptr, rareri::kGUIMacroList);
        select.setValue(float(macro));
        editor().valueChanged(&select);
        editor().idle();
        ASSERT_EQ(editor().selectedMacro, macro);
        CTTText* field = cell(list, macro, rareri::kValueColumn);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->openTextEntry());
        for (const unsigned char modifier : {(unsigned char)0, (unsigned char)MODIFIER_SHIFT}) {
            VstKeyCode tab{0, VKEY_TAB, modifier};
            EXPECT_EQ(frame->onKeyDown(tab), 1);
            EXPECT_EQ(frame->getFocusView(), field);
            EXPECT_EQ(list->selectedMacros(), std::vector<int>{macro});
            EXPECT_EQ(editor().selectedMacro, macro);
        }
        frame->setFocusView(nullptr);
    }
}

TEST_F(TabThroughTables, APrimeTableLeavesATabFromOutsideToOthers)
{
    nTable* macroPrimes = editor().views.table(TableBox::macroPrimeTable);
    nTable* setupPrimes = editor().views.table(TableBox::setupPrimeTable);
    ASSERT_TRUE(macroPrimes && setupPrimes);
    setupPrimes->rebuild(false, true);
    CTTText* outside = cell(setupPrimes, 0, 2);
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(macroPrimes->advanceNextFocusView(outside, false));
}

}  // namespace
