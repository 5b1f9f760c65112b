#pragma once
// Where a step marker dragged in a graph snaps to: a neighbouring harmonic
// shown (walked in display order), the nearest line of the graph's measure
// grid, or the nearest step of the reference scale (none below its lowest
// step), each chosen on the logarithmic axis. Pure arithmetic.

#include "master/editor/Control/HarmonicsRequests.h"
#include "master/model/LIMConvert.h"
#include "master/model/Ratio.h"

#include <functional>
#include <optional>
#include <vector>

namespace rareri {

enum class SnapSource { harmonics = 0, measureGrid = 1, referenceScale = 2 };

struct MarkerSnapContext {
    SnapSource source = SnapSource::referenceScale;
    int editedStep = 0;  // table step of the dragged marker (the tonic is 0)
    // Harmonics: the records shown, and the table steps that move with the
    // drag (their harmonics move too). No harmonics without a tuning table.
    const std::vector<HarmonicRecord>* harmonics = nullptr;
    std::function<bool(int tableStep)> moves;
    // Measure grid: the dragging graph's tick step in units (1 at least).
    LIMConvert measure;
    int tickUnits = 1;
    // Reference scale: its steps and period, none when there is none.
    std::optional<std::vector<Ratio>> reference;
};

// What a move of a dragged marker does: no snapping (the plain value), or
// snapping to ratio, where none leaves the step where it is for this move.
struct MarkerMove {
    bool snapping = false;
    std::optional<Ratio> ratio;
};

// The exact ratio the marker takes; none when there is nothing to snap to,
// and the drag then changes nothing for this move.
std::optional<Ratio> snapMarker(double r, const MarkerSnapContext& context);

}  // namespace rareri
