// The scale list keeps a selection of several rows (made for an export or a
// removal) through changes that only re-read its rows: a rename, a step
// count, a macro edit. Another active scale selects its row alone.
#include "tests/master/editor/Control/OpenEditor.h"

#include "master/editor/ScaleList/ScaleList.h"
#include "master/model/Macro.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

// Registering at static initialisation gives every test in this binary the private home; gtest
// owns the environment object.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace

TEST(ScaleListSelection, RefreshesKeepIt)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    for (int k = 0; k < 3; ++k) e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    e.step();
    // A normalised value of 0 makes scale 0 active, as the next assertion checks.
    e.plug->setParameterAutomated(kParamScale, 0.0f);
    e.step();
    ASSERT_EQ(e.active(), 0);
    auto* list = e.viewWithTag<ScaleList>(kGUIScaleList);
    ASSERT_NE(list, nullptr);
    auto select = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kSelect);
    // Rows 1 and 3 are selected while row 0, the active scale, stays out of the selection.
    select->indices = {1, 3};
    e.post(std::move(select));
    e.step();
    const std::vector<int32_t> several{1, 3};
    ASSERT_EQ(list->selectedRows(), several);
    struct Change {
        const char* what;
        std::function<EDLEntryPtr()> record;
    } changes[] = {
        {"rename", [] { return std::make_unique<ScaleNameEDLEntry>(1, "Renamed"); }},
        {"step count", [] { return std::make_unique<StepsEDLEntry>(0, 7); }},
        {"macro added",
         [] {
             auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
             insert->type = kMacroTypeScaleMorph;
             return insert;
         }},
        {"macro setting", [] { return std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroScaleMorphFixedScale, 1.0); }},
    };
    // Each change is stepped twice before the check: the selection must still be {1, 3} and the
    // current row still 0.
    for (const Change& c : changes) {
        e.post(c.record());
        e.step();
        e.step();
        EXPECT_EQ(list->selectedRows(), several) << c.what;
        EXPECT_EQ(list->getCurrentRow(), 0) << c.what;
    }
    // The scale index 2 is converted to the parameter's normalised range; a new active scale then
    // collapses the selection to its row alone.
    e.plug->setParameterAutomated(kParamScale, e.plug->toNormalised(kParamScale, 2.0f));
    e.step();
    ASSERT_EQ(e.active(), 2);
    EXPECT_EQ(list->selectedRows(), std::vector<int32_t>{2}) << "another active scale";
}
