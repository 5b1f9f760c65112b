/*
 * Reads the window manager's properties about windows. It reads lists of 32-bit items, walks a
 * window's ancestors to find the one the manager manages, tests for the iconic state, and finds
 * another process's window through _NET_CLIENT_LIST and _NET_WM_PID. A window found that way can
 * be made transient for ours, or raised and activated by an EWMH client message sent to the root.
 * Each function works only on the display it is given, keeps no state between calls, and flushes
 * where its effect must reach the server.
 */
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
    // The length is counted in 32-bit units, so at most 4096 items are read; a longer property is
    // cut off there, not refused.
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
    // A zero length reads no data, but Xlib still reports the property's type, which is None only
    // when the window lacks the property.
    const bool found = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 0, False,
                                          AnyPropertyType, &actualType, &format, &count, &after, &data) == Success &&
                       actualType != None;
    if (data) XFree(data);
    return found;
}

// The window the window manager lists for the process (by _NET_WM_PID); 0
// when it lists none.
Window findWindowOfProcess(Display* display, int processId)
{
    if (processId <= 0) return 0;
    // A linear scan of the manager's client list. The first client whose first _NET_WM_PID item
    // matches wins, and an empty or missing list gives 0.
    for (unsigned long client : longProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<unsigned long> pid = longProperty(display, client, "_NET_WM_PID", XA_CARDINAL);
        if (!pid.empty() && pid[0] == static_cast<unsigned long>(processId)) return client;
    }
    return 0;
}

}  // namespace

unsigned long findTopLevelWindow(Display* display, unsigned long window)
{
    Window managed = 0, belowRoot = 0;
    // The walk has no depth bound. It stops at a child of the root, at a zero parent, or when
    // XQueryTree fails.
    for (Window current = window; current != 0;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        // Walking upward, each window holding WM_STATE overwrites the last one, so the outermost
        // is kept; the starting window itself counts too.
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
    // WM_STATE's own atom is its property type; its first item is the state.
    const std::vector<unsigned long> state =
        longProperty(display, window, "WM_STATE", XInternAtom(display, "WM_STATE", False));
    return !state.empty() && state[0] == IconicState;
}

bool makeWindowOfProcessTransientFor(Display* display, int processId, unsigned long parent)
{
    const Window client = findWindowOfProcess(display, processId);
    if (!client) return false;
    // The window manager reads the property again when it changes.
    XSetTransientForHint(display, client, parent);
    // Sends the hint now, because nothing later in this call makes a request that would flush it.
    XFlush(display);
    return true;
}

void activateWindowOfProcess(Display* display, int processId)
{
    const Window client = findWindowOfProcess(display, processId);
    if (!client) return;
    // Source 2 (a pager): the user asked for it, so the window manager
    // does not refuse the focus as it may an application's request.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = client;
    message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2;
    // CurrentTime stands in for the timestamp; l[2], the requester's currently active window,
    // stays zero.
    message.xclient.data.l[1] = CurrentTime;
    // EWMH has messages to the window manager sent to the root with these masks, where the
    // manager's redirect selection receives them.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    XRaiseWindow(display, client);
    XFlush(display);
}
