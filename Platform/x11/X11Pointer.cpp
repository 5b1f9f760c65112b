#include "Platform/x11/X11Pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

X11Pointer::~X11Pointer()
{
    if (display) XCloseDisplay(display);
}

bool X11Pointer::connect()
{
    if (!tried) {
        tried = true;
        display = XOpenDisplay(nullptr);
        // Hiding came with XFixes 4; the version must be asked before use.
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        canHide = display && XFixesQueryExtension(display, &eventBase, &errorBase) &&
                  XFixesQueryVersion(display, &major, &minor) && major >= 4;
    }
    return display != nullptr;
}

void X11Pointer::getPosition(double& x, double& y)
{
    x = y = 0;
    if (!connect()) return;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned state = 0;
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &state)) {
        x = rootX;
        y = rootY;
    }
}

void X11Pointer::warpTo(double x, double y)
{
    if (!connect()) return;
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, int(x), int(y));
    // The pointer is there when this returns, for whoever asks next.
    XSync(display, False);
}

void X11Pointer::showCursor(bool show)
{
    if (show != hidden || !connect() || !canHide) return;
    if (show)
        XFixesShowCursor(display, DefaultRootWindow(display));
    else
        XFixesHideCursor(display, DefaultRootWindow(display));
    XFlush(display);
    hidden = !show;
}
