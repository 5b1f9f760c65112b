// The cells of the tuning table's rows follow the table: its columns, which
// change (the macro adjustment column comes and goes with the macros) also
// while a creator's settings stand in its place, and its pointer hiding.
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/TuningTable/TuningTableRow.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"
#include "master/model/Macro.h"
#include "master/model/Scale.h"
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/HeadlessMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct HiddenTable : ::testing::Test, HeadlessMasterEditor {
    HiddenTable() { EXPECT_TRUE(editor().open(&window)); }
    ~HiddenTable() override { editor().close(); }

    // The engine applies what was posted, the effect and the editor take an
    // idle step, and the editor draws.
    void step()
    {
        plug->waitUntilIdle();
        plug->idle();
        editor().idle();
        CRecordingContext context;
        CFrame* frame = editor().getFrame();
        frame->drawRect(&context, frame->getViewSize());
    }
    // A control of the tag reports value, as its listener hears it (a page
    // menu's entry, a row of the scale list).
    void choose(int tag, float value)
    {
        CTagUpdate update(CRect(), nullptr, tag);
        update.setValue(value);
        editor().valueChanged(&update);
        step();
    }
    bool creatorActive()
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        return active->scaleCache != nullptr;
    }
};

// Where a row's cells and its table's columns disagree: a cell without a
// column, a column without a cell, or a cell off its column's place.
std::string disagreement(TuningTable& table)
{
    const auto& columns = table.getColumns();
    for (nTableRow* row : table.getRowViews()) {
        if (!row || row->isHidden()) continue;
        for (size_t c = 0; c < columns.size(); ++c) {
            CView* cell = row->getCell(c);
            const bool wanted = columns[c].width > 0;
            const std::string where = "row " + std::to_string(row->getRowNumber()) + " column " + std::to_string(c);
            if (wanted != (cell != nullptr)) return where + (wanted ? ": no cell" : ": a cell without a column");
            if (cell && (std::abs(cell->getViewSize().left - columns[c].x) > 0.01 ||
                         std::abs(cell->getViewSize().right - (columns[c].x + columns[c].width)) > 0.01))
                return where + ": the cell is off its column";
        }
    }
    return {};
}

}  // namespace

// A scale of steps active (its table built), a Rank 1 ET scale chosen in the
// list (its settings replace the table), a global Transpose macro added on
// the MACROS page (the table, not shown, takes the macro adjustment column),
// and back to SCALES.
TEST_F(HiddenTable, ColumnsThatChangeWhileTheTableIsHiddenKeepItsRowsWhole)
{
    constexpr int kRank1ET = 0;
    auto* table = findView<TuningTable>(editor().getFrame());
    ASSERT_NE(table, nullptr);
    // The creator's scale at the list's end, as the list's "New" menu makes it.
    auto group = std::make_unique<EDLGroupEntry>();
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefaultCreator);
    insert->scale = 1;
    group->children.push_back(std::move(insert));
    for (const int32_t action : {ScaleCreatorEDLEntry::kCreatorSelect, ScaleCreatorEDLEntry::kEnterScaleCreator}) {
        auto creator = std::make_unique<ScaleCreatorEDLEntry>(
            action, 1, action == ScaleCreatorEDLEntry::kCreatorSelect ? kRank1ET : -1);
        creator->update = true;
        group->children.push_back(std::move(creator));
    }
    plug->postEntry(std::move(group));
    step();
    choose(kGUIScaleList, 0.0f);
    ASSERT_FALSE(creatorActive());
    ASSERT_GT(table->getRowCount(), 0);
    EXPECT_EQ(disagreement(*table), "");

    choose(kGUIScaleList, 1.0f);
    ASSERT_TRUE(creatorActive());
    choose(kGUIPage, 1.0f);
    auto transpose = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    transpose->type = kMacroTypeTranspose;
    plug->postEntry(std::move(transpose));
    step();
    choose(kGUIPage, 0.0f);
    step();
    ASSERT_GT(table->getColumnWidth(6), 0.0f);
    EXPECT_EQ(disagreement(*table), "");

    // The scale of steps again: the table shows, with the column.
    choose(kGUIScaleList, 0.0f);
    step();
    EXPECT_EQ(disagreement(*table), "");
}

// Every cell of the table's rows takes the table's pointer hiding ("Hide
// Mouse"), also the cells a row makes when a column comes or the table
// grows.
TEST_F(HiddenTable, CellsARowMakesTakeTheTablesPointerHiding)
{
    auto* table = findView<TuningTable>(editor().getFrame());
    ASSERT_NE(table, nullptr);
    auto mismatch = [&] {
        for (nTableRow* row : table->getRowViews())
            for (size_t c = 0; row && c < row->getCellCount(); ++c)
                if (auto* mouse = dynamic_cast<nControlMouse*>(row->getCell(c));
                    mouse && mouse->isEnabled() != table->getPointerHiding())
                    return std::string("row ") + std::to_string(row->getRowNumber()) + " column " + std::to_string(c);
        return std::string();
    };
    for (const bool hiding : {false, true}) {
        table->setPointerHiding(hiding);
        EXPECT_EQ(mismatch(), "") << hiding;
        // The macro adjustment column comes (a macro), and the scale grows.
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = kMacroTypeBend;
        plug->postEntry(std::move(insert));
        plug->postEntry(std::make_unique<StepsEDLEntry>(plug->activeIndex.load(), hiding ? 31 : 19));
        step();
        ASSERT_GT(table->getColumnWidth(6), 0.0f);
        EXPECT_EQ(mismatch(), "") << hiding;
        auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, -1, 0);
        remove->indices = {0};
        plug->postEntry(std::move(remove));
        step();
    }
}
