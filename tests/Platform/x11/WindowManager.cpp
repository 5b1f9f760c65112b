#include "Platform/x11/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace {

// How long openbox may take to take the display: a fraction of a second
// alone, many seconds on a machine busy with tests.
constexpr std::chrono::seconds kReadyBound{60};

// The window a window's _NET_SUPPORTING_WM_CHECK names; 0 without one.
Window checkWindowOf(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        named = Window(*reinterpret_cast<const unsigned long*>(data));
    if (data) XFree(data);
    return named;
}

// A window manager is at work once the root names a check window that
// names itself (a stale property of a manager gone names a window that is
// gone).
bool managed(Display* display)
{
    const Window check = checkWindowOf(display, DefaultRootWindow(display));
    return check != 0 && checkWindowOf(display, check) == check;
}

// Ignores the error of a check window destroyed between the two reads.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// The manager names its check window before it has finished starting, and
// a window mapped meanwhile may stay unmapped for good: it is at work once
// it maps a window of ours, asked again every 100 ms until it does.
bool mapsWindows(Display* display, std::chrono::steady_clock::time_point deadline)
{
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    bool mapped = false;
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        XMapWindow(display, probe);
        XFlush(display);
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, 100);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = mapped || (event.type == MapNotify && event.xmap.window == probe);
        }
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return mapped;
}

}  // namespace

WindowManager::WindowManager(const std::string& display, const std::string& home)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::create_directories(fs::path(home) / ".config", failed);
    if (failed) return;
    // The environment as it is, with the display and the folders the
    // manager reads and writes pointed at its own.
    std::vector<std::string> settings{"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                      "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache"};
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e) {
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
            return std::strncmp(*e, s.c_str(), s.find('=') + 1) == 0;
        });
        if (!replaced) environment.push_back(*e);
    }
    for (std::string& s : settings) environment.push_back(s.data());
    environment.push_back(nullptr);

    Display* watching = XOpenDisplay(display.c_str());
    if (!watching) return;
    XSelectInput(watching, DefaultRootWindow(watching), PropertyChangeMask);
    XSync(watching, False);

    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = home + "/openbox.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    const bool started =
        posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environment.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
        XCloseDisplay(watching);
        return;
    }

    // Each change of the root's properties is looked at; the manager
    // ending first (another manager holds the display) ends the wait.
    auto previous = XSetErrorHandler(ignoreError);
    const auto deadline = std::chrono::steady_clock::now() + kReadyBound;
    bool ready = false, ended = false;
    while (!(ready = managed(watching)) && !ended && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{ConnectionNumber(watching), POLLIN, 0};
        // The child's end sends no event: it is looked at every 50 ms.
        poll(&readable, 1, 50);
        while (XPending(watching) > 0) {
            XEvent ignored;
            XNextEvent(watching, &ignored);
        }
        ended = waitpid(child, nullptr, WNOHANG) == child;
    }
    XSetErrorHandler(previous);
    if (ready) ready = mapsWindows(watching, deadline);
    XCloseDisplay(watching);
    if (ready) {
        pid = child;
    } else if (!ended) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
}

WindowManager::~WindowManager()
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
