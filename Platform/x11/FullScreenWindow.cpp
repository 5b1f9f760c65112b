/*
 * Opens a top-level window covering one monitor, moves the editor's existing window into it and
 * centres it there. Closing or destruction puts the editor back. handle receives this window's
 * events from the editor window's back end. Mapping takes the keyboard, keys are resent to the
 * editor's window, and Escape or the window manager's close button goes through close, which lets
 * the handler refuse.
 */
#include "Platform/x11/FullScreenWindow.h"

#include "Platform/kit/OGLFullScreenHandler.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

namespace {

// The last monitor that holds the pointer wins; a failed query or no match gives 0. With monitors
// at x 0 to 1920 and 1920 to 3840, a pointer at x 2000 gives 1.
int monitorUnderPointer(Display* display, const std::vector<CRect>& monitors)
{
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned state = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &state))
        return 0;
    int found = 0;
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].pointInside({CCoord(x), CCoord(y)})) found = int(i);
    return found;
}

}  // namespace

std::unique_ptr<FullScreenWindow> FullScreenWindow::open(Display* display, unsigned long editorWindow,
                                                         OGLFullScreenHandler* handler, CRect& contentRect,
                                                         int& screenIndex)
{
    if (!display || !editorWindow || X11Connection::isLost(display)) return nullptr;
    XWindowAttributes editor{};
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The editor's parent and position are recorded so putEditorBack can restore them; the child
    // list is unused and freed.
    if (!XGetWindowAttributes(display, editorWindow, &editor) ||
        !XQueryTree(display, editorWindow, &root, &parent, &children, &count))
        return nullptr;
    if (children) XFree(children);

    const std::vector<CRect> monitors = x11Monitors(display);
    int index = screenIndex == -1 ? monitorUnderPointer(display, monitors) : screenIndex;
    // An index out of range falls back to the first monitor: screenIndex 3 with two monitors gives
    // 0.
    if (index < 0 || size_t(index) >= monitors.size()) index = 0;
    const CRect monitor = monitors[size_t(index)];
    const int width = int(monitor.width()), height = int(monitor.height());

    std::unique_ptr<FullScreenWindow> shown(new FullScreenWindow);
    shown->display = display;
    shown->handler = handler;
    shown->editorWindow = editorWindow;
    shown->editorParent = parent;
    shown->editorX = editor.x;
    shown->editorY = editor.y;

    XSetWindowAttributes attributes{};
    attributes.event_mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    // The window is placed and sized over the monitor itself, so it covers the monitor even if the
    // window manager ignores the full-screen state. Structure events bring the MapNotify and
    // DestroyNotify that handle relies on.
    shown->window = XCreateWindow(display, DefaultRootWindow(display), int(monitor.left), int(monitor.top),
                                  unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWEventMask | CWBackPixel, &attributes);
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // The state is set before mapping, so the window manager sees it when the window first
    // appears.
    XChangeProperty(display, shown->window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&fullScreen), 1);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // With this protocol the close button arrives as a ClientMessage instead of the window manager
    // killing the client.
    XSetWMProtocols(display, shown->window, &deleteWindow, 1);
    XStoreName(display, shown->window, "Orvix");

    // Centred, with 0 as the floor: a 1920 by 1080 monitor and an 800 by 600 editor give 560, 240;
    // a larger editor sits at the corner.
    XReparentWindow(display, editorWindow, shown->window, std::max(0, (width - editor.width) / 2),
                    std::max(0, (height - editor.height) / 2));
    XMapRaised(display, shown->window);
    // Waits until the server has carried out the requests before the window is handed back.
    XSync(display, False);
    contentRect = CRect(0, 0, width, height);
    screenIndex = index;
    return shown;
}

FullScreenWindow::~FullScreenWindow() { putEditorBack(); }

void FullScreenWindow::putEditorBack()
{
    // window 0 means the editor is already back or the window was destroyed from outside, so
    // repeated calls do nothing.
    if (!window) return;
    if (!X11Connection::isLost(display)) {
        XUngrabKeyboard(display, CurrentTime);
        // A parent the host destroyed meanwhile fails quietly; the editor's
        // window then goes with ours.
        XReparentWindow(display, editorWindow, editorParent, editorX, editorY);
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    // Cleared even on a lost connection, so the destructor does not try again.
    window = 0;
}

bool FullScreenWindow::close()
{
    if (!window) return false;
    // Asked first: a refusal leaves everything as it is.
    if (handler && handler->refuseLeave()) return false;
    putEditorBack();
    if (handler) handler->didLeave();
    return true;
}

void FullScreenWindow::bringToFront()
{
    if (!window || X11Connection::isLost(display)) return;
    XRaiseWindow(display, window);
    XFlush(display);
}

bool FullScreenWindow::handle(XEvent& event)
{
    // Events of other windows return false so the back end handles them itself.
    if (!window || event.xany.window != window) return false;
    switch (event.type) {
        case MapNotify:
            // Keys go where the pointer is unless a window holds the keyboard;
            // holding it sends them all here, to be passed on.
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
            break;
        case KeyPress:
            // Index 0 gives the unshifted keysym, so Escape is recognised whatever the modifiers.
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape)
                close();
            else
                forwardKey(event);
            break;
        case KeyRelease:
            // Escape's release is not forwarded, just like its press.
            if (XLookupKeysym(&event.xkey, 0) != XK_Escape) forwardKey(event);
            break;
        case ClientMessage:
            // The window manager's close button leaves full screen like Escape.
            if (Atom(event.xclient.data.l[0]) == XInternAtom(display, "WM_DELETE_WINDOW", False)) close();
            break;
        case DestroyNotify:
            // Destroyed from outside: the editor's window went with it.
            window = 0;
            break;
        default: break;
    }
    // True for every event of this window, including types it ignores.
    return true;
}

// The same key, modifiers and time, addressed to the editor's window.
void FullScreenWindow::forwardKey(XEvent event)
{
    event.xkey.window = editorWindow;
    // subwindow is cleared because it referred to the full-screen window's hierarchy.
    event.xkey.subwindow = 0;
    XSendEvent(display, editorWindow, False, event.type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    bringToFront();
}
