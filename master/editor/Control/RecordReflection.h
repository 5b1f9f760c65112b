#pragma once
// What an applied engine record asks of the editor's control layer: harmonic
// display requests (only while the graph page is shown), values shown on
// tags, and whether the statistics indicator must be looked at again. The
// views' own reflection (tables, lists, graphs) belongs to their areas.

#include "Libraries/PlugBase/EDLEntry.h"
#include "master/editor/Control/HarmonicsRequests.h"

#include <utility>
#include <vector>

namespace rareri {

struct ReflectionContext {
    int page = 0;              // the editor's page; 2 shows the graphs
    int activeScale = 0;
    int scaleCount = 1;
    bool referenceIsMorph = false;  // the morph scale serves as the reference
};

struct Reflection {
    std::vector<UpdateHarmonicsRequest> harmonics;
    std::vector<std::pair<int, float>> values;  // tag, normalised value
    bool statisticsBusyChanged = false;
    // The MIDI that selects the active or morph scale changed: the scale
    // selectors' learn marks follow it.
    bool learnMarksChanged = false;
};

Reflection reflectRecord(const EDLEntry& entry, const ReflectionContext& context);

}  // namespace rareri
