/*
 * Puts a TuningTable behind the StepSelection calls and the cell callbacks, asking the table
 * source for the table on every call. With no source, or no table from it, queries return nothing
 * and changes do nothing, but the changed callback still runs after each selection change so the
 * views can redraw.
 */
#include "master/editor/Graphs/TableStepSelection.h"

#include "Platform/kit/CViewContainer.h"
#include "master/editor/TuningTable/TuningTable.h"

#include <algorithm>
#include <utility>

namespace rareri {

// Depth-first: the root itself is checked before its children, and the first table found is
// returned.
TuningTable* findTuningTable(CView* root)
{
    if (auto* table = dynamic_cast<TuningTable*>(root)) return table;
    if (auto* container = dynamic_cast<CViewContainer*>(root))
        for (CView* child : container->getChildren())
            if (TuningTable* table = findTuningTable(child)) return table;
    return nullptr;
}

TableStepSelection::TableStepSelection(TableSource table, std::function<void()> changed)
    : table(std::move(table)), changed(std::move(changed))
{}

std::vector<int> TableStepSelection::selectedSteps() const
{
    TuningTable* t = table ? table() : nullptr;
    if (!t) return {};
    std::vector<int> steps = t->selectedSteps();
    // A step shown in several rows counts once.
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

void TableStepSelection::selectOnly(int step)
{
    if (TuningTable* t = table ? table() : nullptr) t->selectOnlyStep(step);
    // changed runs even when no table was reached.
    if (changed) changed();
}

void TableStepSelection::setSelected(int step, bool selected)
{
    if (TuningTable* t = table ? table() : nullptr) t->selectStepRows(step, selected);
    if (changed) changed();
}

void TableStepSelection::reveal(int step)
{
    TuningTable* t = table ? table() : nullptr;
    if (!t) return;
    const std::vector<int> rows = t->rowsOfStep(step);
    // A step shown in several rows scrolls to its first row; a step with no rows scrolls nothing.
    if (!rows.empty()) t->makeRowVisible(rows.front());
}

bool TableCellOwner::cellTextTyped(CTuningTTText& cell, const std::string& text)
{
    TuningTable* t = table ? table() : nullptr;
    // With no table the typed text counts as accepted.
    return !t || t->cellTextTyped(cell, text);
}

void TableCellOwner::cellGesture(bool begin)
{
    if (TuningTable* t = table ? table() : nullptr) t->cellGesture(begin);
}

}  // namespace rareri
