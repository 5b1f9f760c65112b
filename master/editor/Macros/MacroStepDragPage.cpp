#include "master/editor/Macros/MacroStepDragPage.h"

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Platform/kit/CDragContainer.h"

#include <cJSON.h>

#include <cmath>
#include <string>

namespace rareri {

std::optional<std::vector<int>> draggedTableRows(CDragContainer* drag, PlugBaseJSON& plug)
{
    std::optional<std::vector<int>> found;
    if (!drag) return found;
    int32_t size = 0, kind = 0;
    for (void* data = drag->first(size, kind); data; data = drag->next(size, kind)) {
        if (kind != CDragContainer::kPrivate || size <= 0) continue;
        cJSON* tree = cJSON_ParseWithLength(static_cast<const char*>(data), static_cast<size_t>(size));
        const cJSON* rows = tree && plug.checkHeaderJSON(tree) ? cJSON_GetObjectItem(tree, "tuningtable") : nullptr;
        if (cJSON_IsArray(rows)) {
            std::vector<int> values;
            const cJSON* item = nullptr;
            cJSON_ArrayForEach(item, rows)
            {
                if (cJSON_IsNumber(item) && std::isfinite(item->valuedouble) && std::fabs(item->valuedouble) < 1e6)
                    values.push_back(static_cast<int>(item->valuedouble));
            }
            if (!(values.size() == 1 && values.front() == 0)) found = std::move(values);
        }
        cJSON_Delete(tree);
    }
    return found;
}

std::vector<int> stepIndicesOfRows(const std::vector<int>& rows, int stepCount)
{
    std::vector<int> steps;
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
    return dropKind == kDragPrivate ? kDropCopy : kDropRefused;
}

bool MacroStepDragPage::onDrop(CDragContainer* drag, const CPoint&)
{
    if (dropKind != kDragPrivate) return false;
    dropKind = -1;
    highlight(false);
    const auto rows = draggedTableRows(drag, plug);
    const int row = selectedMacro();
    if (!rows || rows->empty() || row < 0) return false;
    MacroEdits& e = edits();
    const std::vector<int> steps = stepIndicesOfRows(*rows, e.page.stepCount());
    if (steps.empty()) return false;
    e.dropRandomSteps(macroOfRow(row), steps);
    return true;
}

}  // namespace rareri
