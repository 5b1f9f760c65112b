#pragma once
// X connections that survive the server going away and windows vanishing.
// Xlib ends the process when a connection breaks unless both the process's
// I/O error handler and the connection's exit handler return, and its
// default error handler ends it on any failed request (a window destroyed
// from outside: BadWindow). Every connection the editor opens is marked
// lost instead, and its failed requests are ignored; the handlers that were
// installed before (the host's, or Xlib's own) still handle every other
// connection of the process.
//
// The handlers are process-wide while this code lives in a module the host
// may unload: releaseHandlers (the module's exit) puts the earlier handlers
// back when ours are still the current ones; when another module chained
// its handlers on top of ours, or a connection of ours is still open, this
// module stays loaded instead, so no call ever jumps into unloaded code.
// Header-only, so the window back end and the OpenGL surfaces share one
// list without a library between them.

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <mutex>
#include <set>

namespace X11Connection {

struct LostList {
    std::mutex mutex;
    std::set<Display*> ours;
    std::set<Display*> displays;
    bool installed = false;
    XIOErrorHandler previousIO = nullptr;
    XErrorHandler previousError = nullptr;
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
        previous = list.previousIO;
    }
    return previous ? previous(display) : 0;
}

// A request of ours that failed (its window destroyed by the host or the
// window manager) is dropped: the owner notices the window gone through its
// events.
inline int onError(Display* display, XErrorEvent* error)
{
    LostList& list = lostList();
    XErrorHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> guard(list.mutex);
        if (list.ours.count(display)) return 0;
        previous = list.previousError;
    }
    return previous ? previous(display, error) : 0;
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
        if (!list.installed) {
            list.installed = true;
            list.previousIO = XSetIOErrorHandler(onIOError);
            list.previousError = XSetErrorHandler(onError);
        }
    }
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

// Keeps the module holding this code loaded for the rest of the process.
inline void keepModuleLoaded()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&onIOError), &info) || !info.dli_fname) return;
    // A handle that is never closed; RTLD_NODELETE makes the later dlclose
    // of the host leave the module in place.
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The module's exit: the handlers that were current before ours come back
// when ours are still the current ones and no connection of ours is open;
// otherwise the module stays loaded (see above). True when restored.
inline bool releaseHandlers()
{
    LostList& list = lostList();
    std::lock_guard<std::mutex> guard(list.mutex);
    if (!list.installed) return true;
    // Xlib only tells the current handler by replacing it.
    const XIOErrorHandler currentIO = XSetIOErrorHandler(list.previousIO);
    const XErrorHandler currentError = XSetErrorHandler(list.previousError);
    if (currentIO == onIOError && currentError == onError && list.ours.empty()) {
        list.installed = false;
        return true;
    }
    XSetIOErrorHandler(currentIO);
    XSetErrorHandler(currentError);
    keepModuleLoaded();
    return false;
}

}  // namespace X11Connection
