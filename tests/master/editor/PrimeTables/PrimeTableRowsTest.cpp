// The shown snap macro's prime table follows the macro's prime limit: a new
// limit gives it new rows, shown from the top; a change of one row keeps
// where the table was scrolled.
#include "tests/master/editor/Control/OpenEditor.h"

#include "master/editor/Macros/MacroTags.h"
#include "master/editor/PrimeTables/PrimeTable.h"
#include "master/editor/PrimeTables/PrimeTablesArea.h"
#include "master/model/Macro.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace

TEST(MacroPrimeTableRows, ANewPrimeLimitShowsTheRowsFromTheTop)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    choose(e, kGUIPage, 1.0f);
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeSnapToRatio;
    e.post(std::move(insert));
    e.post(std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroSnapPrimeLimit, 40.0));
    e.step();
    choose(e, kGUIMacroList, 0.0f);
    e.step();
    auto* table = e.viewWithTag<PrimeTable>(kGUIMacroPrimeTable);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getRowCount(), 39);
    const auto scrollDown = [&] {
        table->setScrollY(1.0f);
        e.step();
        ASSERT_GT(table->getScrollY(), 0.0f) << "the rows do not fill the table";
    };
    scrollDown();
    // One row's bound changed: the table stays where it was.
    auto edit = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, kMacroSnapPrimeTableMaxExp, -1, 0);
    edit->paramChanges = {{1, 3.0}};
    e.post(std::move(edit));
    e.step();
    EXPECT_GT(table->getScrollY(), 0.0f) << "a row's edit";
    e.post(std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroSnapPrimeLimit, 30.0));
    e.step();
    EXPECT_EQ(table->getRowCount(), 29);
    EXPECT_EQ(table->getScrollY(), 0.0f) << "a new prime limit";
}
