#include "Platform/x11/X11TopLevel.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace {

// The 32-bit items of a window property (CARDINAL or WINDOW); empty when the
// window lacks it.
std::vector<unsigned long> longProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);  // Xlib widens to long
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool hasProperty(Display* display, Window window, const char* name)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 0, False,
                                          AnyPropertyType, &actualType, &format, &count, &after, &data) == Success &&
                       actualType != None;
    if (data) XFree(data);
    return found;
}

}  // namespace

unsigned long findTopLevelWindow(Display* display, unsigned long window)
{
    Window managed = 0, belowRoot = 0;
    for (Window current = window; current != 0;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (hasProperty(display, current, "WM_STATE")) managed = current;
        if (parent == root || parent == 0) {
            belowRoot = current;
            break;
        }
        current = parent;
    }
    return managed ? managed : belowRoot;
}

bool windowIsIconic(Display* display, unsigned long window)
{
    const std::vector<unsigned long> state =
        longProperty(display, window, "WM_STATE", XInternAtom(display, "WM_STATE", False));
    return !state.empty() && state[0] == IconicState;
}

void activateWindowOfProcess(Display* display, int processId)
{
    if (processId <= 0) return;
    const Window root = DefaultRootWindow(display);
    for (unsigned long client : longProperty(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<unsigned long> pid = longProperty(display, client, "_NET_WM_PID", XA_CARDINAL);
        if (pid.empty() || pid[0] != static_cast<unsigned long>(processId)) continue;
        // Source 2 (a pager): the user asked for it, so the window manager
        // does not refuse the focus as it may an application's request.
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = client;
        message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = 2;
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XRaiseWindow(display, client);
        XFlush(display);
        return;
    }
}
