#pragma once
// X connections that survive the server going away. Xlib ends the process
// when a connection breaks unless the connection's exit handler returns;
// every connection the editor opens gets a handler that marks it lost
// instead, and its users stop talking to it. Header-only, so the window
// back end and the OpenGL surfaces share one list without a library
// between them.

#include <X11/Xlib.h>

#include <mutex>
#include <set>

namespace X11Connection {

struct LostList {
    std::mutex mutex;
    std::set<Display*> displays;
};

inline LostList& lostList()
{
    static LostList list;
    return list;
}

inline void noteLost(Display* display, void*)
{
    LostList& list = lostList();
    std::lock_guard<std::mutex> guard(list.mutex);
    list.displays.insert(display);
}

// XOpenDisplay(nullptr) with the handler installed; null when it fails.
inline Display* open()
{
    Display* display = XOpenDisplay(nullptr);
    if (display) XSetIOErrorExitHandler(display, noteLost, nullptr);
    return display;
}

// True once the connection broke; nothing should be sent on it then.
inline bool isLost(Display* display)
{
    LostList& list = lostList();
    std::lock_guard<std::mutex> guard(list.mutex);
    return list.displays.count(display) != 0;
}

// Closes a working connection. A broken one cannot be closed cleanly: it is
// only forgotten (its memory stays, so no new connection reuses its address).
inline void close(Display* display)
{
    if (!display) return;
    if (isLost(display)) return;
    XCloseDisplay(display);
}

}  // namespace X11Connection
