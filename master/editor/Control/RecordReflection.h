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

// What a record asks the editor's central idle step to refresh; each part is
// one of the editor's dirty flags, so several records between two steps cost
// one refresh.
struct TuningRefresh {
    bool values = false;   // the tuning table's values and what follows them
    bool rows = false;     // the table's rows (count, order), keeping selection and scroll
    bool reset = false;    // the rows of another scale: nothing of the old one is kept
    bool derived = false;  // frequencies, keys and macro adjustments: what publishing recomputes
    bool creatorDisplay = false;  // the scale creator's display mode and headings
    bool any() const { return values || rows || reset || derived || creatorDisplay; }
};

struct Reflection {
    std::vector<UpdateHarmonicsRequest> harmonics;
    TuningRefresh tuning;
    // The scale and morph-scale selectors read their scales again from the
    // engine (the list, a name or the whole state changed).
    bool scaleSelectors = false;
    std::vector<std::pair<int, float>> values;  // tag, normalised value
    bool statisticsBusyChanged = false;
    // The MIDI that selects the active or morph scale changed: the scale
    // selectors' learn marks follow it.
    bool learnMarksChanged = false;
};

Reflection reflectRecord(const EDLEntry& entry, const ReflectionContext& context);

}  // namespace rareri
