#pragma once
// The reusable records the editor copies, fills and posts to the engine for
// the scale information's gestures, and a ratio record for every step of a
// scale.

#include "master/engine/MasterEDLEntries.h"

#include <vector>

namespace rareri {

struct RecordTemplates {
    RecordTemplates();

    RefFreqEDLEntry refFreq;
    RefKeyEDLEntry refKey;
    MapEDLEntry map;
    StepsEDLEntry steps;
    // The period when a gesture on it began: whether the gesture changed
    // it, and the undo record of a period typed straight into the scale (a
    // drag's records undo themselves).
    PeriodEDLEntry period;
    std::vector<RatioEDLEntry> ratios;  // ratio record i edits step i
};

}  // namespace rareri
