#pragma once
// The screen pointer on X11, for widgets that hide it while they are dragged:
// its position in root-window pixels, a warp to a position, and hiding
// through the XFixes extension (the server shows the pointer again when the
// connection closes, so a crash never leaves it hidden). It keeps a
// connection of its own, opened on first use; without a display every call
// does nothing and the position reads (0, 0).

struct _XDisplay;

class X11Pointer {
public:
    X11Pointer() = default;
    ~X11Pointer();
    X11Pointer(const X11Pointer&) = delete;
    X11Pointer& operator=(const X11Pointer&) = delete;

    void getPosition(double& x, double& y);
    // Whole pixels: the fraction is dropped.
    void warpTo(double x, double y);
    // Repeated requests for the same state do nothing, so one show undoes any
    // number of hides.
    void showCursor(bool show);
    bool cursorHidden() const { return hidden; }

private:
    bool connect();

    _XDisplay* display = nullptr;
    bool tried = false;
    bool canHide = false;
    bool hidden = false;
};
