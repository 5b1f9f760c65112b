#pragma once
// X connections that survive the server going away. Xlib ends the process
// when a connection breaks unless both the process's I/O error handler and
// the connection's exit handler return. Every connection the editor opens
// is marked lost instead, and its users stop talking to it; the I/O error
// handler that was installed before (the host's, or Xlib's own) still
// handles every other connection of the process. Header-only, so the window
// back end and the OpenGL surfaces share one list without a library
// between them.

#include <X11/Xlib.h>

#include <mutex>
#include <set>

namespace X11Connection {

struct LostList {
    std::mutex mutex;
    std::set<Display*> ours;
    std::set<Display*> displays;
    XIOErrorHandler previous = nullptr;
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

inline int onIOError(Display* display)
{
    LostList& list = lostList();
    XIOErrorHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(list.mutex);
        if (list.ours.count(display)) return 0;
        previous = list.previous;
    }
    return previous ? previous(display) : 0;
}

// XOpenDisplay(nullptr) with the handlers installed; null when it fails.
inline Display* open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    LostList& list = lostList();
    {
        std::lock_guard<std::mutex> guard(list.mutex);
        list.ours.insert(display);
    }
    static std::once_flag installed;
    std::call_once(installed, [&list] { list.previous = XSetIOErrorHandler(onIOError); });
    XSetIOErrorExitHandler(display, noteLost, nullptr);
    return display;
}

// True once the connection broke; nothing should be sent on it then.
inline bool isLost(Display* display)
{
    LostList& list = lostList();
    std::lock_guard<std::mutex> guard(list.mutex);
    return list.displays.count(display) != 0;
}

// Closes the connection, working or broken (Xlib sends nothing on a broken
// one and frees it).
inline void close(Display* display)
{
    if (!display) return;
    XCloseDisplay(display);
    LostList& list = lostList();
    std::lock_guard<std::mutex> guard(list.mutex);
    list.ours.erase(display);
    list.displays.erase(display);
}

}  // namespace X11Connection
