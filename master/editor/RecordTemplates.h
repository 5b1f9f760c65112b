#pragma once
// The reusable records the editor copies, fills and posts to the engine: one
// of each kind it sends, and a ratio record for every step of a scale.

#include "master/engine/MasterEDLEntries.h"

#include <vector>

namespace rareri {

struct RecordTemplates {
    RecordTemplates();

    RefFreqEDLEntry refFreq;
    RefKeyEDLEntry refKey;
    MapEDLEntry map;
    PeriodEDLEntry period;
    StepsEDLEntry steps;
    std::vector<RatioEDLEntry> ratios;  // ratio record i edits step i
    KeyboardMenuEDLEntry keyboardMenu;
    MacroEDLEntry macro;
    MacroParamEDLEntry macroParam;
    PrimeTableParamEDLEntry primeTableParam;
    MacroIntervalParamEDLEntry macroIntervalParam;
    ScaleCreatorEDLEntry scaleCreator;
};

}  // namespace rareri
