/*
 * Swaps the plain text cells of a macro-list row's value columns for tuning value cells, once at
 * construction and again after every rebuild of the base row's cells. The coarse and fine drag
 * steps given at construction are kept in adjustSteps, so cells made by a later rebuild drag by
 * the same steps. setAdjustSteps updates both the kept pair and the cells already shown.
 */
#include "master/editor/Macros/MacroStepListRow.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "master/editor/TuningTable/TuningCells.h"

namespace rareri {

namespace {

constexpr uint32_t kGrey = 0xff808080;

}  // namespace

MacroStepListRow::MacroStepListRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                                   VGEditor* editor, float rowHeight, float cellInset, nTable* table,
                                   const stbtt_fontinfo* font, int rowNumber, std::pair<double, double> steps)
    : nTableRow(rect, frame, tag, listener, editor, rowHeight, cellInset, table, font, rowNumber), adjustSteps(steps)
{
    // The base built its plain cells before this row was one.
    useTuningCells();
}

// The base rebuild makes plain cells again, so the swap has to follow each rebuild, or the value
// columns would fall back to plain text.
void MacroStepListRow::buildCells(long newTag)
{
    nTableRow::buildCells(newTag);
    useTuningCells();
}

void MacroStepListRow::useTuningCells()
{
    // Without a table there are no column facts, and every cell stays plain.
    if (!table) return;
    const auto& columns = table->getColumns();
    // The bound uses both sizes, so a row with more cells than columns, or fewer, never indexes
    // past either list.
    for (size_t c = 0; c < cells.size() && c < columns.size(); ++c) {
        auto* plain = dynamic_cast<CTTText*>(cells[c]);
        if (!plain || columns[c].type != kValueCell) continue;
        const TableColumn& column = columns[c];
        // The new cell takes the plain cell's rectangle and tag, so the listener hears the same
        // tag as before.
        auto* cell = new CTuningTTText(plain->getViewSize(), listener, plain->getTag(), editor, font, adjustSteps.first,
                                       adjustSteps.second, column.alignment, smallFontSize, column.colour,
                                       column.colour2, nullptr);
        cell->setSplitUnit(false);
        // A read-only column keeps its own colour while disabled; every other column shows the
        // grey.
        cell->setDisabledColour(column.readOnly ? column.colour : kGrey);
        cell->setDisabled(cellDisabled(column));
        // The plain cell leaves the row before its slot in cells takes the replacement, so the row
        // never holds both.
        removeView(plain, true);
        cells[c] = cell;
        addView(cell);
        cell->setDirty(true);
    }
    setWheelIncrement(table->getWheelIncrement());
    setPointerHiding(table->getPointerHiding());
    // Setting the selection again reaches the cells just added.
    if (isSelected()) setSelected(true);
}

void MacroStepListRow::setAdjustSteps(double coarse, double fine)
{
    // Kept for the cells made by the next buildCells.
    adjustSteps = {coarse, fine};
    // Only tuning value cells have drag steps; the other cells are skipped.
    for (CView* view : cells)
        if (auto* cell = dynamic_cast<CTuningTTText*>(view)) cell->setDragSteps(coarse, fine);
}

}  // namespace rareri
