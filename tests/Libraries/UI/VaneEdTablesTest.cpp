// The editor tick and tables: pointer help looks at the cell under the
// pointer inside a table and takes its value through the cell's row; the
// slider read-out finds a fader inside a table the same way; the wheel and
// pointer settings reach a table in the control list.

#include "VaneEdFixtures.h"

#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"

namespace {

// A row with two more cells: one that wants a tooltip (tag kLevel + row) and
// a horizontal line fader (tag kSteps) at its right end.
class TooltipRow : public nTableRow {
public:
    using nTableRow::nTableRow;
    void buildCells(long tag) override
    {
        nTableRow::buildCells(tag);
        auto* cell = new TooltipControl(CRect(0, 0, 60, 20), listener, kLevel + getRowNumber());
        cells.push_back(cell);
        addView(cell);
        auto* fader = new LineFader(CRect(140, 5, 200, 15), listener, kSteps, nullptr, false, false, true);
        cells.push_back(fader);
        addView(fader);
    }
};

class TooltipTable : public nTable {
public:
    using nTable::nTable;
    nTableRow* createRow(const CRect& rect, long tag, int row) override
    {
        return new TooltipRow(rect, frame, tag, listener, editor, rowHeight, cellInset, this, font, row);
    }
};

// A tooltip that notes the table's building row at each value.
class RowProbe : public CControl {
public:
    RowProbe(const CRect& rect, nTable*& table) : CControl(rect, nullptr, -1), table(table) {}
    void setValue(float v) override
    {
        CControl::setValue(v);
        rows.push_back(table ? table->getBuildingRow() : -2);
    }
    nTable*& table;
    std::vector<int> rows;
};

class TableVaneEd : public TestVaneEd {
public:
    using TestVaneEd::TestVaneEd;
    using VaneEd::hidePointer;
    using VaneEd::hidePointerChanged;
    using VaneEd::wheelSensitivityChanged;

    CView* createView(const char* name, const CRect& rect, CControlListener* listener, int tag,
                      CViewContainer* container, const CPoint& offset, const CPoint& handleOffset,
                      char** attributes) override
    {
        if (std::string(name) == "TestTable") {
            table = new TooltipTable(rect, frame, tag, listener, this, 24, 2, nullptr, 10, false, 1, 0, 0, 0);
            table->addTextValueColumn(0, kTwelve, false, 0xffffffff, 0xffffffff, 70, 60, 0, false);
            table->setRowCount(3);
            table->rebuild(false, true);
            // Rows build their cells once more, now as TooltipRows.
            table->markColumnsChanged();
            table->rebuild(false, true);
            return table;
        }
        if (std::string(name) == "SliderTooltip") {
            readout = new CControl(rect, nullptr, -1);
            readout->setVisible(false);
            tooltips.sliderTooltip = readout;
            return readout;
        }
        if (std::string(name) == "RowProbe") {
            probe = new RowProbe(rect, table);
            probe->setVisible(false);
            tooltips.mouseoverTooltip = probe;
            return probe;
        }
        return TestVaneEd::createView(name, rect, listener, tag, container, offset, handleOffset, attributes);
    }
    nTable* table = nullptr;
    RowProbe* probe = nullptr;
    CControl* readout = nullptr;
};

constexpr const char* kLayout = R"(<root>
<TestTable x=500 y=300 width=200 height=100 tag=-1/>
<RowProbe x=0 y=0 width=10 height=10/>
<SliderTooltip x=0 y=0 width=10 height=10/>
</root>)";

struct TableTickTest : VaneEdFixture {
    TableTickTest()
    {
        effect.setEditor(nullptr);
        tableEditor = new TableVaneEd(&effect, preferences.get(), &map);
        editor = tableEditor;
        effect.setEditor(editor);
        open(kLayout);
        editor->tickAt(1000);
    }
    // Row 1's fader pressed with the left button 10 units in from its left
    // edge, the pointer there; null when the row has none.
    LineFader* pressFaderOfRowOne()
    {
        nTable* table = tableEditor->table;
        auto* fader = table ? dynamic_cast<LineFader*>(table->getRowViews()[1]->getCell(2)) : nullptr;
        if (!fader) return nullptr;
        const CRect shown = fader->frameRect();
        const CPoint at(shown.left + 10, shown.top + 5);
        editor->backend()->pointer = at;
        CPoint local = fader->frameToLocal(at);
        fader->onMouseDown(local, kLButton);
        return fader;
    }
    TableVaneEd* tableEditor;
};

}  // namespace

TEST_F(TableTickTest, PointerHelpFindsTheCellInsideATableAndAsksItsRow)
{
    ASSERT_NE(tableEditor->table, nullptr);
    effect.setParameter(kSix, 0.75f);
    // Row 1's tooltip cell: tag kLevel + 1 = kSix.
    editor->backend()->pointer = CPoint{510, 300 + 24 + 5};
    editor->tickAt(2000);
    editor->tickAt(3034);
    ASSERT_TRUE(tableEditor->probe->isVisible());
    EXPECT_EQ(tableEditor->probe->getTag(), kSix);
    EXPECT_FLOAT_EQ(tableEditor->probe->getValue(), 0.75f);
    EXPECT_EQ(tableEditor->probe->rows, (std::vector<int>{1}));
}

TEST_F(TableTickTest, SliderReadoutShowsOverAFaderInsideATable)
{
    nTable* table = tableEditor->table;
    ASSERT_NE(table, nullptr);
    CControl* readout = tableEditor->readout;
    ASSERT_NE(readout, nullptr);
    tableEditor->sliderTooltips = true;
    effect.setParameter(kSteps, 0.5f);
    LineFader* fader = pressFaderOfRowOne();
    ASSERT_NE(fader, nullptr);
    const CRect shown = fader->frameRect();
    CPoint local = fader->frameToLocal(editor->backend()->pointer);
    editor->tickAt(2000);
    ASSERT_TRUE(readout->isVisible());
    EXPECT_EQ(readout->getTag(), kSteps);
    EXPECT_FLOAT_EQ(readout->getValue(), effect.getParameter(kSteps));
    EXPECT_EQ(readout->getViewSize().left, shown.left);
    EXPECT_EQ(readout->getViewSize().bottom, shown.top - 5);
    fader->onMouseUp(local, 0);
    editor->tickAt(2040);
    EXPECT_FALSE(readout->isVisible());
}

// A list rebuilt during the drag (an automation, a program change) takes
// the dragged fader away: the read-out lets it go and hides at the next
// tick instead of reading the gone fader.
TEST_F(TableTickTest, SliderReadoutLetsGoOfAFaderARebuildTakesAway)
{
    tableEditor->sliderTooltips = true;
    LineFader* fader = pressFaderOfRowOne();
    ASSERT_NE(fader, nullptr);
    editor->tickAt(2000);
    CControl* readout = tableEditor->readout;
    ASSERT_TRUE(readout->isVisible());
    nTable* table = tableEditor->table;
    table->markColumnsChanged();
    table->rebuild(false, true);
    ASSERT_NE(table->getRowViews()[1]->getCell(2), fader);
    editor->tickAt(2040);
    EXPECT_FALSE(readout->isVisible());
    EXPECT_EQ(readout->getTag(), -1);
}

TEST_F(TableTickTest, WheelAndPointerSettingsReachTheTableAndItsCells)
{
    nTable* table = tableEditor->table;
    ASSERT_NE(table, nullptr);
    tableEditor->wheelSensitivity = 4.0f;
    tableEditor->wheelSensitivityChanged = true;
    tableEditor->hidePointer = true;
    tableEditor->hidePointerChanged = true;
    editor->tickAt(2000);
    EXPECT_FLOAT_EQ(table->getWheelIncrement(), 4.0f);
    EXPECT_TRUE(table->getPointerHiding());
    auto* cell = dynamic_cast<CControl*>(table->getRowViews()[0]->getCell(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->getWheelInc(), 4.0f);
}
