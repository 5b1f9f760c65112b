#pragma once
// The widgets' pointer service while real X11 editors are open: each open
// editor's window holds it; the first hold installs it, the last release
// removes it and closes its connection. Hiding hides the pointer over every
// held window (the dragged widget's window is among them). UI thread only.

#include "Libraries/UI/Editor/PointerService.h"
#include "Platform/x11/X11Pointer.h"

#include <vector>

class X11FrameBackend;

class X11PointerService : public PointerService {
public:
    void getPosition(double& x, double& y) override { pointer.getPosition(x, y); }
    void warpTo(double x, double y) override { pointer.warpTo(x, y); }
    void showCursor(bool show) override;

    static void hold(X11FrameBackend* window);
    static void release(X11FrameBackend* window);

private:
    X11Pointer pointer;
    std::vector<X11FrameBackend*> windows;
};
