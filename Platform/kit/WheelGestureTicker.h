#pragma once
// The clock of wheel gestures: a gesture thread calls tick once per quiet
// millisecond and finished when it is done. The default sleeps 1 ms; tests
// install a ticker they step by hand.

class WheelGestureTicker {
public:
    virtual ~WheelGestureTicker() = default;
    virtual void tick() = 0;
    virtual void finished() {}
};

// Installs a ticker for all gesture threads started afterwards; null restores
// the 1 ms sleep.
void setWheelGestureTicker(WheelGestureTicker* ticker);
