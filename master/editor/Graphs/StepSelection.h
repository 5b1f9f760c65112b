#pragma once
// Selecting steps on the tuning line and the graphs: the selection itself is
// the tuning table's (the graphs only show it), so a click changes the
// table's rows. A plain click selects one step, the fine modifier extends
// from the last anchor, the reset modifier toggles a step, and a plain click
// on one of several selected steps keeps them all for a drag and selects it
// alone only when released without moving.

#include <vector>

namespace rareri {

// The tuning table's selection as the graphs reach it (steps: 0 tonic .. N).
class StepSelection {
public:
    virtual ~StepSelection() = default;
    // False while there is no tuning table: clicks then select nothing.
    virtual bool available() const = 0;
    // The selected steps (each once).
    virtual std::vector<int> selectedSteps() const = 0;
    // Selects step alone (-1: nothing).
    virtual void selectOnly(int step) = 0;
    virtual void setSelected(int step, bool selected) = 0;
    // Scrolls the table to the step's row.
    virtual void reveal(int step) = 0;
};

// One view's clicks: the anchors (steps, most recent last) and the step to
// select alone on release.
class SelectionClicks {
public:
    struct Press {
        int hit = -1;  // the step under the pointer, -1 none
        bool fine = false;
        bool reset = false;
        bool alt = false;
    };
    // markerSteps: the steps of the view's markers in their order along it.
    void press(StepSelection& table, const std::vector<int>& markerSteps, const Press& press);
    // The creator's read-only scale: a hit selects only an unselected step.
    void pressReadOnly(StepSelection& table, int hit);
    // The pointer dragged: the deferred choice is dropped.
    void moved() { deferred = -1; }
    void release(StepSelection& table);

private:
    std::vector<int> anchors;
    int deferred = -1;
};

}  // namespace rareri
