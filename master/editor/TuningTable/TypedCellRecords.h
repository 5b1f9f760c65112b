#pragma once
// What a text typed into a value cell of the tuning table asks the engine to
// do. The text is read by the control layer's cell grammar (ratios, harmonics,
// "N*" and "p*" prefixes, interval units, frequencies), applied to a copy of
// the active scale, and every step or reference frequency that changed on the
// copy becomes a record, so the table still never writes a scale itself.

#include "master/editor/TuningTable/StepValueEdits.h"
#include "master/engine/MasterEDLEntries.h"

#include <functional>
#include <memory>
#include <string>

namespace rareri {

class Scale;

struct TypedCellSettings {
    int scaleIndex = 0;  // the scale every record names
    LIMConvert measure;
    int valueDisplay = 0;  // 0 ratios, 1 interval units
    // Whether the row of a step index is selected.
    std::function<bool(int stepIndex)> isSelected;
    // The steps when the cell's gesture began (the other selected rows move
    // from there); null: the scale as it stands.
    const StepSnapshot* gestureStart = nullptr;
};

struct TypedCellOutcome {
    bool refused = false;                   // the text is no value of this cell
    std::unique_ptr<EDLGroupEntry> records; // null when nothing changes
};

// The caller holds the scale's lock; the scale is only read.
TypedCellOutcome typedCellRecords(const Scale& scale, int tag, const std::string& text,
                                  const TypedCellSettings& settings);

}  // namespace rareri
