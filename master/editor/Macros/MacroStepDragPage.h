#pragma once
// Tuning-table rows dragged onto the macro views ("tuningtable" private
// data). The Randomise macro's settings page takes them as the steps the
// macro randomises: one undo step that also switches the macro to chosen
// steps (random mode 2). A drag of the tonic row alone is refused.

#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "master/editor/Macros/MacroEdits.h"

#include <functional>
#include <optional>
#include <vector>

class CDragContainer;
class PlugBaseJSON;

namespace rareri {

// The dragged table steps (draggedTuningTableSteps) of the first item that
// holds more than the tonic row alone; none when no item does.
std::optional<std::vector<int>> draggedTableRows(CDragContainer* drag, PlugBaseJSON& plug);

// Table rows 1 .. stepCount as step indices (row - 1), in order; the tonic
// and rows beyond the scale are skipped.
std::vector<int> stepIndicesOfRows(const std::vector<int>& rows, int stepCount);

class MacroStepDragPage : public nPage {
public:
    // highlight: the editor hears 750 with 1 while an acceptable drag is
    // over the page and with 0 when it leaves.
    MacroStepDragPage(const CRect& rect, CFrame* frame, long tag, int pageNumber, uint32_t colour, PlugBaseJSON& plug,
                      std::function<MacroEdits&()> edits, std::function<int()> selectedMacro,
                      std::function<void(bool)> highlight);

    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "MacroStepDragPage" || nPage::isTypeOf(name);
    }

private:
    PlugBaseJSON& plug;
    std::function<MacroEdits&()> edits;
    std::function<int()> selectedMacro;
    std::function<void(bool)> highlight;
    int dropKind = -1;
};

}  // namespace rareri
