/*
 * Relays XDND drags from the top-level window to the drop target nested under the pointer. The
 * constructor interns the protocol's atoms and marks the top-level as aware. handle keeps the
 * drag's XdndEnter and finds the target at each XdndPosition, and switchTarget sends leave and
 * enter as the pointer crosses between targets. Messages go on through forward, while answer
 * replies to the source itself when no target lies under the pointer.
 */
#include "tools/orvix-host/DropForwarder.h"

#include <X11/Xatom.h>

namespace host {

namespace {

// The XDND protocol version written into the top-level's XdndAware property.
constexpr long kVersion = 5;

}  // namespace

DropForwarder::DropForwarder(Display* display, Window topLevel) : display(display), topLevel(topLevel)
{
    aware = XInternAtom(display, "XdndAware", False);
    enter = XInternAtom(display, "XdndEnter", False);
    position = XInternAtom(display, "XdndPosition", False);
    status = XInternAtom(display, "XdndStatus", False);
    leave = XInternAtom(display, "XdndLeave", False);
    drop = XInternAtom(display, "XdndDrop", False);
    finished = XInternAtom(display, "XdndFinished", False);
    long version = kVersion;
    XChangeProperty(display, topLevel, aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version),
                    1);
}

bool DropForwarder::handle(const XClientMessageEvent& message)
{
    if (message.format != 32) return false;
    const Atom type = message.message_type;
    if (type == enter) {
        switchTarget(0);
        entered = message;
        dragging = true;
    } else if (type == position) {
        if (!dragging) return true;
        // XdndPosition packs the pointer's root coordinates into data.l[2], with x in the high 16
        // bits and y in the low 16.
        const int rootX = int((message.data.l[2] >> 16) & 0xffff), rootY = int(message.data.l[2] & 0xffff);
        switchTarget(targetAt(rootX, rootY));
        // With no target under the pointer, the top-level answers with an XdndStatus that refuses
        // the drop.
        if (current)
            forward(current, message);
        else
            answer(status, 0);
    } else if (type == leave) {
        switchTarget(0);
        dragging = false;
    } else if (type == drop) {
        if (current)
            forward(current, message);
        else if (dragging)
            answer(finished, 0);
        current = 0;
        dragging = false;
    } else {
        return false;
    }
    return true;
}

bool DropForwarder::announces(Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                                          &data) == Success &&
                       type == XA_ATOM && count == 1;
    if (data) XFree(data);
    return found;
}

Window DropForwarder::targetAt(int rootX, int rootY)
{
    const Window root = DefaultRootWindow(display);
    Window current = topLevel, found = 0;
    // Steps down one level at a time to the child holding the point, for at most 64 levels; the
    // deepest announcing window wins, and the top-level itself is never returned.
    for (int depth = 0; depth < 64; ++depth) {
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display, root, current, rootX, rootY, &x, &y, &child) || !child) break;
        current = child;
        if (announces(current)) found = current;
    }
    return found;
}

void DropForwarder::forward(Window to, const XClientMessageEvent& message)
{
    XEvent event{};
    event.xclient = message;
    // Still addressed to the top-level: the window inside answers in its name.
    event.xclient.window = topLevel;
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

void DropForwarder::switchTarget(Window to)
{
    if (to == current) return;
    if (current) {
        XClientMessageEvent left{};
        left.type = ClientMessage;
        left.display = display;
        left.message_type = leave;
        left.format = 32;
        // The synthetic XdndLeave carries only the source window taken from the stored XdndEnter.
        left.data.l[0] = entered.data.l[0];
        forward(current, left);
    }
    current = to;
    if (current) forward(current, entered);
}

void DropForwarder::answer(Atom type, long accepted)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    // Replies go straight to the source window named in the XdndEnter, with the top-level as the
    // answering window.
    event.xclient.window = Window(entered.data.l[0]);
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(topLevel);
    event.xclient.data.l[1] = accepted;
    XSendEvent(display, Window(entered.data.l[0]), False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace host
