#pragma once
// Driving a program's window from a test: start it without a shell (its
// standard output read through a pipe), wait for it, read its report lines,
// ask its window to close as a window manager would, and read the window's
// picture off the screen. Include after
// gtest: Xlib's macros would break it.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace windowdriving {

// Starts argv (no shell); with `out`, its standard output is a pipe read
// through *out; with `errorFile`, its standard error goes to that file.
inline pid_t start(const std::vector<std::string>& args, FILE** out = nullptr, const std::string& errorFile = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out) {
        if (pipe2(fds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    }
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        close(fds[1]);
        *out = fdopen(fds[0], "r");
    }
    return pid;
}

inline int finish(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int run(const std::vector<std::string>& args) { return finish(start(args)); }

inline std::string readLine(FILE* in)
{
    std::string line;
    for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) line += char(c);
    return line;
}

// What the window manager sends when the user closes a window.
inline void askToClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// The window id of orvix-host edit --report's "editor open in window N"
// line; empty when the next line is another.
inline std::string openedWindow(FILE* in)
{
    const std::string line = readLine(in);
    const std::string lead = "editor open in window ";
    return line.rfind(lead, 0) == 0 ? line.substr(lead.size()) : std::string();
}

// A window as the screen shows it (the windows inside it included), 4 bytes
// a pixel (red, green, blue, 255), top row first; the part off the screen
// is left out.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool operator==(const Picture&) const = default;
    bool empty() const { return rgba.empty(); }
};

inline uint8_t channelOf(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return uint8_t(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

inline Picture picture(Display* display, Window window)
{
    Picture shown;
    XWindowAttributes attributes{}, root{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return shown;
    XGetWindowAttributes(display, attributes.root, &root);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + attributes.width, root.width), bottom = std::min(y + attributes.height, root.height);
    if (right <= left || bottom <= top) return shown;
    XImage* image = XGetImage(display, attributes.root, left, top, unsigned(right - left), unsigned(bottom - top),
                              AllPlanes, ZPixmap);
    if (!image) return shown;
    shown.width = right - left;
    shown.height = bottom - top;
    shown.rgba.reserve(size_t(shown.width) * size_t(shown.height) * 4);
    for (int row = 0; row < shown.height; ++row)
        for (int column = 0; column < shown.width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            shown.rgba.insert(shown.rgba.end(), {channelOf(pixel, image->red_mask), channelOf(pixel, image->green_mask),
                                                 channelOf(pixel, image->blue_mask), 255});
        }
    XDestroyImage(image);
    return shown;
}

// Waits until the window's picture satisfies done and answers it. Another
// client's drawing sends us no event, so the screen is read again whenever
// the server has news for us, or every 20 ms; the test's time limit ends a
// wait that never comes true.
template <class Done>
Picture waitForPicture(Display* display, Window window, Done done)
{
    for (;;) {
        XSync(display, False);
        Picture shown = picture(display, window);
        if (done(shown)) return shown;
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, 20);
        while (XPending(display) > 0) {
            XEvent ignored;
            XNextEvent(display, &ignored);
        }
    }
}

// Closes orvix-host edit --report's window as a window manager would and
// waits for the host: its last report line and its exit code.
struct ClosedHost {
    std::string report;
    int exitCode = -1;
};
inline ClosedHost closeEditorWindow(const std::string& displayName, const std::string& window, FILE* out, pid_t host)
{
    ClosedHost closed;
    Display* display = XOpenDisplay(displayName.c_str());
    if (display) {
        askToClose(display, Window(std::stoul(window)));
        closed.report = readLine(out);
    }
    std::fclose(out);
    closed.exitCode = finish(host);
    if (display) XCloseDisplay(display);
    return closed;
}

// xdotool with these arguments; its exit code.
inline int xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    return run(args);
}

}  // namespace windowdriving
