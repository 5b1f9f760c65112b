#pragma once
// A peer program for drag-and-drop tests over XDND. Include after gtest:
// Xlib's macros (Bool, None) would break it.

#include "support/WindowDriving.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <map>
#include <string>
#include <vector>

// Another program on the same server: a top-level window that speaks XDND
// as a target (it answers positions with a fixed status, fetches one type
// when a drag enters and logs every message) and as a source (it offers
// fixed data per type and sends what the test tells it to).
class XdndPeer {
public:
    XdndPeer(int x, int y)
    {
        display = XOpenDisplay(nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 200, 200, 0, 0, 0);
        long version = 5;
        XChangeProperty(display, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~XdndPeer() { XCloseDisplay(display); }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    std::string name(Atom a)
    {
        char* text = XGetAtomName(display, a);
        std::string copy = text ? text : "";
        if (text) XFree(text);
        return copy;
    }

    void process()
    {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage)
                message(event.xclient);
            else if (event.type == SelectionNotify)
                selectionArrived(event.xselection);
            else if (event.type == SelectionRequest)
                answer(event.xselectionrequest);
        }
    }

    // As a source.
    void offer(const std::map<std::string, std::string>& data)
    {
        offers = data;
        XSetSelectionOwner(display, atom("XdndSelection"), window, CurrentTime);
    }
    // addressed: the window named in the message, when the message goes to
    // a proxy of it.
    void sendTo(Window to, const char* type, long l1, long l2, long l3, long l4, Window addressed = 0)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = addressed ? addressed : to;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(display, to, False, NoEventMask, &event);
        XSync(display, False);
    }
    void enter(Window to, Window addressed = 0)
    {
        std::vector<long> types;
        for (auto& [type, data] : offers) types.push_back(long(atom(type.c_str())));
        types.resize(3, 0);
        sendTo(to, "XdndEnter", 5L << 24, types[0], types[1], types[2], addressed);
    }
    void position(Window to, int x, int y, Window addressed = 0)
    {
        sendTo(to, "XdndPosition", 0, (x << 16) | y, CurrentTime, 0, addressed);
    }

    // Where a desktop toolkit's drag sends its messages for a root point: it
    // looks only at the top-level window there (the one the window manager
    // manages, else the root's child), and goes to the proxy that window
    // names when the proxy names itself too. top receives the top-level;
    // zero when it takes no drops.
    Window toolkitTarget(int rootX, int rootY, Window& top)
    {
        top = 0;
        const Window root = DefaultRootWindow(display);
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display, root, root, rootX, rootY, &x, &y, &child) || !child) return 0;
        top = clientBelow(child);
        const Window proxy = windowProperty(top, "XdndProxy");
        const Window target = proxy && windowProperty(proxy, "XdndProxy") == proxy ? proxy : top;
        return hasProperty(target, "XdndAware") ? target : 0;
    }
    bool hasProperty(Window w, const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, w, atom(name), 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data);
        if (data) XFree(data);
        return items > 0;
    }
    Window windowProperty(Window w, const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, w, atom(name), 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
        const Window found = items == 1 ? Window(*reinterpret_cast<unsigned long*>(data)) : 0;
        if (data) XFree(data);
        return found;
    }

    Display* display;
    Window window;
    // Message names in arrival order, and the last of each.
    std::vector<std::string> log;
    std::map<std::string, XClientMessageEvent> last;
    std::vector<std::string> enteredTypes;
    // As a target: the status it answers and the type it fetches on enter.
    bool accepts = true;
    std::string fetch;
    std::map<std::string, std::string> fetched;
    std::map<std::string, std::string> offers;

private:
    // The window under a window manager's frame that it manages (WM_STATE);
    // the frame itself without one.
    Window clientBelow(Window frame)
    {
        if (hasProperty(frame, "WM_STATE")) return frame;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, frame, &root, &parent, &children, &count))
            for (unsigned i = 0; i < count && !found; ++i)
                if (hasProperty(children[i], "WM_STATE")) found = children[i];
        if (children) XFree(children);
        return found ? found : frame;
    }
    void message(const XClientMessageEvent& m)
    {
        std::string type = name(m.message_type);
        log.push_back(type);
        last[type] = m;
        auto from = Window(m.data.l[0]);
        if (type == "XdndEnter") {
            enteredTypes.clear();
            if (m.data.l[1] & 1) {
                Atom actual;
                int format;
                unsigned long count, after;
                unsigned char* data = nullptr;
                XGetWindowProperty(display, from, atom("XdndTypeList"), 0, 64, False, XA_ATOM, &actual, &format, &count,
                                   &after, &data);
                for (unsigned long i = 0; i < count; ++i)
                    enteredTypes.push_back(name(reinterpret_cast<Atom*>(data)[i]));
                if (data) XFree(data);
            } else {
                for (int i = 2; i <= 4; ++i)
                    if (m.data.l[i]) enteredTypes.push_back(name(Atom(m.data.l[i])));
            }
            if (!fetch.empty())
                XConvertSelection(display, atom("XdndSelection"), atom(fetch.c_str()), atom("PEER_DATA"), window,
                                  CurrentTime);
        } else if (type == "XdndPosition") {
            sendTo(from, "XdndStatus", accepts ? 1 : 0, 0, 0, long(accepts ? atom("XdndActionCopy") : 0));
        } else if (type == "XdndDrop") {
            sendTo(from, "XdndFinished", accepts ? 1 : 0, long(accepts ? atom("XdndActionCopy") : 0), 0, 0);
        }
        XFlush(display);
    }
    void selectionArrived(const XSelectionEvent& e)
    {
        std::string value = "<refused>";
        if (e.property != 0) {
            Atom actual;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, window, e.property, 0, 1 << 20, True, AnyPropertyType, &actual, &format, &count,
                               &after, &data);
            value.assign(reinterpret_cast<char*>(data), count);
            if (data) XFree(data);
        }
        fetched[name(e.target)] = value;
    }
    void answer(const XSelectionRequestEvent& r)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        auto found = offers.find(name(r.target));
        if (found != offers.end()) {
            XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(found->second.data()), int(found->second.size()));
            reply.xselection.property = r.property;
        }
        XSendEvent(display, r.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }
};

// The first window below `from` that takes XDND drops, other than `except`.
inline Window dropTargetBelow(Display* display, Window from, Window except)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, from, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (children[i] == except) continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, children[i], XInternAtom(display, "XdndAware", False), 0, 1, False,
                           AnyPropertyType, &type, &format, &items, &after, &data);
        if (data) XFree(data);
        found = items > 0 ? children[i] : dropTargetBelow(display, children[i], except);
    }
    if (children) XFree(children);
    return found;
}

// Presses the pointer at the root position (x, y) of one of our windows and
// drags onto the peer (made at the root's 1050, 50) until the peer has
// fetched the dragged file list; waitUntil runs the wait (the test's loop
// with its time-out). Answers the first path of the list (empty when it is
// no file URI); the button stays down for the test to release.
template <class WaitUntil>
std::string dragFileOnto(XdndPeer& peer, int x, int y, WaitUntil waitUntil)
{
    peer.fetch = "text/uri-list";
    peer.fetched.clear();
    peer.last.clear();
    windowdriving::xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "mousemove",
                            std::to_string(x + 20), std::to_string(y + 5), "mousemove", "1100", "120", "mousemove",
                            "1110", "130"});
    waitUntil([&] {
        peer.process();
        return peer.fetched.count("text/uri-list") > 0;
    });
    const std::string uris = peer.fetched["text/uri-list"];
    if (uris.rfind("file://", 0) != 0) return {};
    return uris.substr(7, uris.find_first_of("\r\n") - 7);
}
