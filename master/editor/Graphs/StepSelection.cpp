/*
 * press turns a click and its modifiers into changes to the table's selection and keeps the
 * anchors that a fine-modifier press extends from. A plain press on one of several selected steps
 * only records it as deferred; release then selects it alone, unless moved has cleared it in
 * between. Every change goes through StepSelection, so with no table available a press changes
 * nothing.
 */
#include "master/editor/Graphs/StepSelection.h"

#include <algorithm>

namespace rareri {

void SelectionClicks::press(StepSelection& table, const std::vector<int>& markerSteps, const Press& p)
{
    // A deferred choice left from an earlier press never carries over.
    deferred = -1;
    if (!table.available()) return;
    // A press on no step clears both the selection and the anchors.
    if (p.hit < 0) {
        table.selectOnly(-1);
        anchors.clear();
        return;
    }
    const std::vector<int> selected = table.selectedSteps();
    const bool wasSelected = std::find(selected.begin(), selected.end(), p.hit) != selected.end();
    // The range follows the markers' order along the view, not step numbers: with markers 0, 2, 5,
    // 7, anchor 2 and hit 7 select 2, 5 and 7. If either end is not a marker only the anchor is
    // added.
    if (p.fine && !anchors.empty()) {
        // Every marker from the last anchor to this one, both ends included.
        const auto from = std::find(markerSteps.begin(), markerSteps.end(), anchors.back());
        const auto to = std::find(markerSteps.begin(), markerSteps.end(), p.hit);
        if (from != markerSteps.end() && to != markerSteps.end())
            for (auto it = std::min(from, to); it <= std::max(from, to); ++it) table.setSelected(*it, true);
        anchors.push_back(p.hit);
    } else if (p.reset && !p.alt) {
        // The reset modifier toggles this step alone, and the anchors follow: added when selected,
        // removed when deselected.
        table.setSelected(p.hit, !wasSelected);
        if (!wasSelected)
            anchors.push_back(p.hit);
        else
            std::erase(anchors, p.hit);
    } else if ((p.reset && p.alt && wasSelected) || p.fine) {
        // Alt with the reset modifier types a value; fine with no anchor has nowhere to extend from.
    } else if (!wasSelected) {
        table.selectOnly(p.hit);
        anchors = {p.hit};
    } else {
        // With only one step selected a plain press on it changes nothing.
        if (selected.size() >= 2) deferred = p.hit;
    }
    // The table scrolls only to a step that was unselected before the press.
    if (!wasSelected) table.reveal(p.hit);
}

void SelectionClicks::pressReadOnly(StepSelection& table, int hit)
{
    if (!table.available()) return;
    if (hit < 0) {
        table.selectOnly(-1);
        return;
    }
    const std::vector<int> selected = table.selectedSteps();
    // A hit on an already selected step leaves the selection and anchors as they are but still
    // scrolls the table to it.
    if (std::find(selected.begin(), selected.end(), hit) == selected.end()) {
        table.selectOnly(hit);
        anchors = {hit};
    }
    table.reveal(hit);
}

void SelectionClicks::release(StepSelection& table)
{
    if (deferred < 0) return;
    if (table.available()) table.selectOnly(deferred);
    // The anchors are reset to the deferred step even when the table is unavailable.
    anchors = {deferred};
    deferred = -1;
}

}  // namespace rareri
