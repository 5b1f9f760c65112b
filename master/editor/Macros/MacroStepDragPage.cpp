/*
 * Lets the Randomise macro's settings page accept tuning-table rows dragged onto it. onDragEnter
 * checks the drag, records the accepted kind in dropKind and turns the highlight on. onDragMove
 * answers from dropKind alone. onDrop reads the rows again, turns them into step indices of the
 * current scale and hands them, with the selected macro, to MacroEdits::dropRandomSteps. Leaving
 * or dropping resets dropKind to -1 and turns the highlight off.
 */
#include "master/editor/Macros/MacroStepDragPage.h"

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "master/editor/TuningTable/TuningDragData.h"

namespace rareri {

std::optional<std::vector<int>> draggedTableRows(CDragContainer* drag, PlugBaseJSON& plug)
{
    // The tonic alone is no step a macro can change; another item of the
    // drag may still hold steps.
    return draggedTuningTableSteps(drag, plug,
                                   [](const std::vector<int>& rows) { return rows.size() != 1 || rows.front() != 0; });
}

std::vector<int> stepIndicesOfRows(const std::vector<int>& rows, int stepCount)
{
    std::vector<int> steps;
    // Row 0 is the tonic and rows above stepCount lie beyond the scale; for example, rows {0, 1,
    // 3, 9} with stepCount 5 give steps {0, 2}.
    for (int v : rows)
        if (v >= 1 && v <= stepCount) steps.push_back(v - 1);
    return steps;
}

MacroStepDragPage::MacroStepDragPage(const CRect& rect, CFrame* frame, long tag, int pageNumber, uint32_t colour,
                                     PlugBaseJSON& plug, std::function<MacroEdits&()> edits,
                                     std::function<int()> selectedMacro, std::function<void(bool)> highlight)
    : nPage(rect, frame, tag, pageNumber, nullptr, colour), plug(plug), edits(std::move(edits)),
      selectedMacro(std::move(selectedMacro)), highlight(std::move(highlight))
{}

int32_t MacroStepDragPage::onDragEnter(CDragContainer* drag, const CPoint&)
{
    // Only the acceptance is decided here; onDrop reads the rows again rather than keeping them.
    if (!draggedTableRows(drag, plug)) return kDropRefused;
    dropKind = kDragPrivate;
    highlight(true);
    return kDropCopy;
}

void MacroStepDragPage::onDragLeave(CDragContainer*, const CPoint&)
{
    dropKind = -1;
    highlight(false);
}

int32_t MacroStepDragPage::onDragMove(CDragContainer*, const CPoint&)
{
    // Move events make no new check; the answer is the one onDragEnter chose.
    return dropKind == kDragPrivate ? kDropCopy : kDropRefused;
}

bool MacroStepDragPage::onDrop(CDragContainer* drag, const CPoint&)
{
    // A drop that was not accepted on entry is refused.
    if (dropKind != kDragPrivate) return false;
    dropKind = -1;
    highlight(false);
    const auto rows = draggedTableRows(drag, plug);
    const int row = selectedMacro();
    // No selected macro (a negative row) or no rows refuses the drop, after the highlight has
    // already been turned off.
    if (!rows || rows->empty() || row < 0) return false;
    MacroEdits& e = edits();
    const std::vector<int> steps = stepIndicesOfRows(*rows, e.page.stepCount());
    // If every row was the tonic or lay beyond the scale, nothing is left to randomise.
    if (steps.empty()) return false;
    e.dropRandomSteps(macroOfRow(row), steps);
    return true;
}

}  // namespace rareri
