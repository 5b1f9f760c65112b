#pragma once
// What the graphs read from the effect, copied under each scale's lock so
// that drawing and hit tests work on a still picture of the scales.

#include "master/editor/Graphs/GraphGeometry.h"
#include "master/model/Ratio.h"

#include <optional>
#include <string>
#include <vector>

namespace rareri {

class Plug;

struct GraphData {
    ScaleValues own;
    std::optional<ScaleValues> reference;  // while the effect names one
    std::vector<double> stepRatios;        // steps 0..N-1 (the tonic 1)
    // Steps 0..N as fractions, for the labels (the tonic 1/1).
    std::vector<Ratio> ownFractions;
    std::vector<Ratio> referenceFractions;
    std::vector<bool> harmonicSteps;       // steps whose harmonics are shown
    bool creatorMode = false;
    bool macrosExist = false;
    std::string unitName;
    std::string referenceName;
    double unitsPerRatioLog = 0;  // U / ln P
};

GraphData readGraphData(Plug& plug, bool withAdjustments);

// What the read-out of the tuning table's selected step needs, read from the
// active scale itself (a graph's data are only as fresh as its last drawing).
struct ActiveScaleFacts {
    int steps = 0;
    bool macrosExist = false;  // global macros, or the active scale's own
    bool creatorMode = false;
    bool operator==(const ActiveScaleFacts&) const = default;
};
ActiveScaleFacts readActiveScaleFacts(Plug& plug);
// Whether the active scale shows a step's harmonics now (a click toggles
// what the scale holds, not what the graph last drew).
bool activeStepShowsHarmonics(Plug& plug, int step);
// The normalised ratio of a control: (log2 r / 20 + 1) / 2.
double normalisedRatio(double ratio);
double ratioOfNormalised(double value);

}  // namespace rareri
