#pragma once
// The graphs' links to the editor's tuning table. The step selection on the editor's tuning table (while the views
// exist): every change redraws the views that show the selection.

#include "master/editor/Graphs/StepSelection.h"
#include "master/editor/TuningTable/TuningCells.h"

#include <functional>
#include <utility>

class CView;

namespace rareri {

class TuningTable;

// The tuning table below a view (the editor's frame), null without one.
TuningTable* findTuningTable(CView* root);
// The table the graphs reach (null while there is none).
using TableSource = std::function<TuningTable*()>;

class TableStepSelection : public StepSelection {
public:
    // changed: called after each change of the selection.
    TableStepSelection(TableSource table, std::function<void()> changed);

    bool available() const override { return table && table() != nullptr; }
    std::vector<int> selectedSteps() const override;
    void selectOnly(int step) override;
    void setSelected(int step, bool selected) override;
    void reveal(int step) override;

private:
    TableSource table;
    std::function<void()> changed;
};

// The graph tooltip's value cells hand their typed texts and gestures to the
// tuning table, as the table's own cells do; without a table a typed text is
// refused and changes nothing.
class TableCellOwner : public TuningCellOwner {
public:
    explicit TableCellOwner(TableSource table) : table(std::move(table)) {}
    bool cellTextTyped(CTuningTTText& cell, const std::string& text) override;
    void cellGesture(bool begin) override;
    // The tooltip's fields are no table's cells: Tab only ends the entry.

private:
    TableSource table;
};

}  // namespace rareri
