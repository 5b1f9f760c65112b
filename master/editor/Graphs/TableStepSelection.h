#pragma once
// The graphs' step selection on the editor's tuning table (while the views
// exist); every change redraws the views that show the selection.

#include "master/editor/Graphs/StepSelection.h"

#include <functional>

namespace rareri {

class PlugEd;
class TuningTable;

class TableStepSelection : public StepSelection {
public:
    // changed: called after each change of the selection.
    TableStepSelection(PlugEd& editor, std::function<void()> changed);

    bool available() const override { return table() != nullptr; }
    std::vector<int> selectedSteps() const override;
    void selectOnly(int step) override;
    void setSelected(int step, bool selected) override;
    void reveal(int step) override;

private:
    TuningTable* table() const;

    PlugEd& editor;
    std::function<void()> changed;
};

}  // namespace rareri
