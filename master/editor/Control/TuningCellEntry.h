#pragma once
// Typed values in the cells of the tuning table (ratio, interval-measure,
// frequency and interval columns), the tonic frequency and the period. A cell
// edit changes the active scale at once and moves the other selected rows by
// the same amount; the gesture around it files the undo step. The caller holds
// the scale's lock and the engine hold.

#include "master/model/LIMConvert.h"

#include <functional>

namespace rareri {

class Scale;

struct CellEntryContext {
    Scale& scale;
    LIMConvert measure;
    int valueDisplay = 0;  // 0 ratios, 1 interval units
    // Step indexes whose rows the tuning table selects (none without a table).
    std::function<bool(int stepIndex)> isSelected;
    // Shows a value on the controls of a tag (and tells the host for its
    // parameters).
    std::function<void(int tag, double value)> announce;
    // The tuning table must re-read every row.
    std::function<void()> valuesChanged;
    // Each step index's value in interval units when the gesture began.
    const float* gestureStartUnits = nullptr;
};

// True when the tag is one of the cells handled here.
bool isTuningCellTag(int tag);
// Applies the text; false when it was refused (the cell is refreshed with the
// scale's unchanged value).
bool enterTuningCellText(int tag, const char* text, CellEntryContext& context);

}  // namespace rareri
