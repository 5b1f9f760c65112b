#pragma once
// The Setup's snap settings as one copy, for the snaps of the header, the
// tuning table and the macro step lists. The engine writes them: the caller
// holds it (EngineHold) while the copy is taken, and a snap (up to seconds)
// then runs on the copy.

#include "master/editor/TuningTable/StepRecords.h"

namespace rareri {

class Plug;

SnapLimits setupSnapSettings(Plug& plug);

}  // namespace rareri
