#pragma once
// The clock of wheel gestures, in milliseconds: the steady clock unless a
// test installs one it sets by hand.

#include <cstdint>

using WheelGestureClock = int64_t (*)();

// Installs the clock for every gesture from now on; null restores the
// steady clock. UI thread.
void setWheelGestureClock(WheelGestureClock clock);
