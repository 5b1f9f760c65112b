#pragma once
// Snapping the incoming pitch-bend range to the master's scale: the range
// becomes the largest interval of the mapped scale (repeated by its period)
// that does not exceed it, so that a full bend lands on a scale step.

#include <functional>
#include <optional>
#include <vector>

namespace midiclient {

struct TuningClient;

// What snapping reads of the master's keyboard mapping.
struct ScaleMapping {
    int startKey = 0;
    int size = 0;
    double periodRatio = 2.0;
    // Semitones by which a key is retuned away from its 12-TET pitch.
    std::function<double(int key)> retuning;
    // Keys the master filters out are no scale steps.
    std::function<bool(int key)> filtered;
};

// The mapping as the tuning client reports it.
ScaleMapping scaleMappingOf(TuningClient* client);

// The intervals in semitones from the start key to every unfiltered key of
// the mapping, ascending and without duplicates; where the mapping runs
// past key 127 the keys below the start key stand in for the missing ones,
// measured against the period. Intervals that are not numbers are left out.
std::vector<double> scaleIntervals(const ScaleMapping& mapping);

// The largest a x m + interval (a = 0, 1, ...) not above range, with the
// period m the largest interval; 0 when even the smallest exceeds it. Empty
// (nothing to snap to) without intervals or when m is not above 0.
std::optional<double> snapToIntervals(const std::vector<double>& intervals, double range);

}  // namespace midiclient
