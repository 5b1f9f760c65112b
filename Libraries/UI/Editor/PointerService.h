#pragma once
// The screen pointer as widgets that hide it during drags need it: its
// position in screen pixels, a warp back to a position, and showing or
// hiding the cursor. The window back end installs the real service; until
// then (and in tests without a fake) nothing happens.

class PointerService {
public:
    virtual ~PointerService() = default;
    virtual void getPosition(double& x, double& y) = 0;
    virtual void warpTo(double x, double y) = 0;
    virtual void showCursor(bool show) = 0;
};

// Null restores the service that does nothing.
void setPointerService(PointerService* service);
PointerService& pointerService();
