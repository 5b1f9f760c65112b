#include "master/editor/Graphs/TableStepSelection.h"

#include "master/editor/PlugEd.h"
#include "master/editor/TuningTable/TuningTable.h"

#include <algorithm>
#include <utility>

namespace rareri {

TableStepSelection::TableStepSelection(PlugEd& editor, std::function<void()> changed)
    : editor(editor), changed(std::move(changed))
{}

TuningTable* TableStepSelection::table() const
{
    return dynamic_cast<TuningTable*>(editor.views.table(TableBox::tuningTable));
}

std::vector<int> TableStepSelection::selectedSteps() const
{
    TuningTable* t = table();
    if (!t) return {};
    std::vector<int> steps = t->selectedSteps();
    // A step shown in several rows counts once.
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

void TableStepSelection::selectOnly(int step)
{
    if (TuningTable* t = table()) t->selectOnlyStep(step);
    if (changed) changed();
}

void TableStepSelection::setSelected(int step, bool selected)
{
    if (TuningTable* t = table()) t->selectStepRows(step, selected);
    if (changed) changed();
}

void TableStepSelection::reveal(int step)
{
    TuningTable* t = table();
    if (!t) return;
    const std::vector<int> rows = t->rowsOfStep(step);
    if (!rows.empty()) t->makeRowVisible(rows.front());
}

}  // namespace rareri
