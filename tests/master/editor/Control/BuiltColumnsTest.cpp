// The scale list, the macro list and the tuning table are built from the
// column records: each column's alignment, colours and read-only state, and
// each heading's tag, as the records give them (the layout moves the
// columns' edges later).
#include "tests/master/editor/Control/OpenEditor.h"

#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "master/editor/Macros/MacroList.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/TableColumns.h"
#include "master/editor/TuningTable/TuningTable.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

void expectBuiltFromRecords(nTable* table, TableBox box, const char* what)
{
    ASSERT_NE(table, nullptr) << what;
    auto* container = dynamic_cast<nTableContainer*>(table->getParentView());
    ASSERT_NE(container, nullptr) << what;
    const std::vector<ColumnSpec> records = columnsOf(box);
    const std::vector<TableColumn>& columns = table->getColumns();
    ASSERT_EQ(columns.size(), records.size()) << what;
    ASSERT_EQ(container->getHeadings().size(), records.size()) << what;
    for (size_t c = 0; c < records.size(); ++c) {
        SCOPED_TRACE(std::string(what) + " column " + records[c].title);
        EXPECT_EQ(columns[c].alignment, records[c].alignment);
        EXPECT_EQ(columns[c].colour, records[c].colour);
        if (records[c].type == 4) {
            EXPECT_EQ(columns[c].colour2, records[c].colour2);
        }
        EXPECT_EQ(columns[c].readOnly, records[c].readOnly);
        EXPECT_EQ(container->getHeadings()[c]->getTag(), records[c].headingTag);
    }
}

}  // namespace

TEST(BuiltColumns, TheListsAndTheTuningTableFollowTheirRecords)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    expectBuiltFromRecords(e.viewWithTag<ScaleList>(kGUIScaleList), TableBox::scaleList, "scale list");
    expectBuiltFromRecords(e.viewWithTag<MacroList>(kGUIMacroList), TableBox::macroList, "macro list");
    expectBuiltFromRecords(e.viewWithTag<TuningTable>(-1), TableBox::tuningTable, "tuning table");
}

// The scale list's "#" and MORPH headings carry the Scale and Morph Scale
// tags for their MIDI-learn marks; a press on one chooses no scale.
TEST(BuiltColumns, TheScaleListsLearnHeadingsChooseNothing)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    for (int k = 0; k < 2; ++k) e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    e.step();
    e.plug->setParameterAutomated(kParamScale, 0.0f);
    e.step();
    ASSERT_EQ(e.active(), 0);
    auto* container = dynamic_cast<nTableContainer*>(e.viewWithTag<ScaleList>(kGUIScaleList)->getParentView());
    ASSERT_NE(container, nullptr);
    const int morph = e.plug->morphIndex.load();
    for (const int32_t tag : {kParamScale, kParamMorphScale}) {
        nTableHeading* heading = container->findHeading(tag);
        ASSERT_NE(heading, nullptr) << tag;
        CPoint centre((heading->getViewSize().left + heading->getViewSize().right) / 2,
                      (heading->getViewSize().top + heading->getViewSize().bottom) / 2);
        heading->onMouseDown(centre, kLButton);
        heading->onMouseUp(centre, kLButton);
        e.step();
        EXPECT_EQ(e.active(), 0) << tag;
        EXPECT_EQ(e.plug->morphIndex.load(), morph) << tag;
    }
}
