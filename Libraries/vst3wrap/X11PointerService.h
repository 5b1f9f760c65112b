#pragma once
// The widgets' pointer service while real X11 editors are open: each open
// editor holds it once; the first hold installs it, the last release removes
// it and closes its connection (which also shows a pointer left hidden).
// UI thread only.

#include "Libraries/UI/PointerService.h"
#include "Platform/x11/X11Pointer.h"

class X11PointerService : public PointerService {
public:
    void getPosition(double& x, double& y) override { pointer.getPosition(x, y); }
    void warpTo(double x, double y) override { pointer.warpTo(x, y); }
    void showCursor(bool show) override { pointer.showCursor(show); }

    static void hold();
    static void release();

private:
    X11Pointer pointer;
};
