#include "Platform/x11/X11Pointer.h"

#include "Platform/x11/X11Connection.h"

#include <X11/Xlib.h>

X11Pointer::~X11Pointer()
{
    X11Connection::close(display);
}

bool X11Pointer::connect()
{
    if (!tried) {
        tried = true;
        // Like the window's, this connection must not end the process
        // when the server goes away.
        display = X11Connection::open();
    }
    return display && !X11Connection::isLost(display);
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
