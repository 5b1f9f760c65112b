#pragma once
// The Setup's snap settings as one copy, for the snaps of the header, the
// tuning table and the macro step lists. The engine writes them under their
// own lock, taken for the copy only (never waiting for the edit worker), and
// a snap (up to seconds) then runs on the copy.

#include "master/editor/TuningTable/StepRecords.h"

namespace rareri {

class Plug;

SnapLimits setupSnapSettings(Plug& plug);

}  // namespace rareri
