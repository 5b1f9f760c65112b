#pragma once
// The screen pointer's place on X11, for widgets that put it back after a
// drag: its position in root-window pixels and a warp to a position, on a
// connection of its own opened on first use. Without a display the position
// reads (0, 0) and warps do nothing. (Hiding it is the frame window's job:
// X11FrameBackend::hideCursor.)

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

private:
    bool connect();

    _XDisplay* display = nullptr;
    bool tried = false;
};
