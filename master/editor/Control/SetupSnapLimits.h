#pragma once
// The Setup's snap settings as one copy, for the snaps of the header, the
// tuning table and the macro step lists. The engine writes them: the caller
// holds it (EngineHold, waiting up to kSnapSettingsWait for a running drain
// to end, so that the hold is exclusive on a busy machine too) while the
// copy is taken, and a snap (up to seconds) then runs on the copy.

#include "master/editor/TuningTable/StepRecords.h"

#include <chrono>

namespace rareri {

class Plug;

inline constexpr std::chrono::seconds kSnapSettingsWait{2};

SnapLimits setupSnapSettings(Plug& plug);

}  // namespace rareri
