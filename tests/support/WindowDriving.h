#pragma once
// Driving a program's window from a test: start it without a shell (its
// standard output read through a pipe), wait for it, read its report lines,
// ask its window to close as a window manager would, and read the window's
// picture off the screen. Include after
// gtest: Xlib's macros would break it.
//
// Every wait here has a bound and names its step: a step whose effect does
// not come within its bound ends the test with StepFailed (gtest reports
// its message: the step and what did not come), in seconds, instead of
// hanging until the test's time limit on a loaded machine.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace windowdriving {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// How long one step may take to show its effect (a click's menu, a typed
// value's retuning, a dialog's file): under a second alone, up to 15 s
// seen with every core's run queue seven deep, so a step past this bound is
// a step that was missed.
inline constexpr Seconds kStepBound{30};
// Opening a program's editor (loading the bundle, the renderer, the first
// frames) or closing it (its last picture, the teardown): a few seconds
// alone, up to a minute seen on that machine.
inline constexpr Seconds kOpenBound{120};
// A program run to its end (a tool, a host playing a file or showing its
// editor for a while).
inline constexpr Seconds kRunBound{180};

// A step whose effect did not come within its bound.
class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void failStep(const std::string& step, const std::string& what)
{
    std::fprintf(stderr, "step failed: %s: %s\n", step.c_str(), what.c_str());
    throw StepFailed(step + ": " + what);
}

inline std::string boundText(Seconds bound) { return std::to_string(int(bound.count())) + " s"; }

// The time left until a deadline, in whole milliseconds for poll().
inline int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1000 * 1000));
}

// How long a wait looks away between two looks at what it waits for: twice
// as long as the last look took (reading the screen is not free, and a
// machine busy with tests is slow enough already), from 5 to 50 ms.
inline int pollInterval(Clock::time_point lookStarted)
{
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lookStarted).count();
    return int(std::clamp<long long>(2 * took, 5, 50));
}

// A step that took over a few seconds is noted on the test's log: what a
// loaded machine makes slow, before it makes a step fail.
inline void noteSlowStep(const std::string& step, Clock::time_point start)
{
    const double seconds = Seconds(Clock::now() - start).count();
    if (seconds > 3) std::fprintf(stderr, "slow step (%.1f s): %s\n", seconds, step.c_str());
}

// Starts argv (no shell); with `out`, its standard output is a pipe read
// through *out (unbuffered, so that readLine's bound sees what is unread);
// with `errorFile`, its standard error goes to that file.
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
        setvbuf(*out, nullptr, _IONBF, 0);
    }
    return pid;
}

// Waits for the process to end: its exit code (128 + the signal that ended
// it). Past the bound the process is killed and the step fails.
inline int finish(pid_t pid, const std::string& step, Seconds bound = kRunBound)
{
    if (pid <= 0) return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(bound);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            noteSlowStep(step, deadline - std::chrono::duration_cast<Clock::duration>(bound));
            break;
        }
        if (ended < 0) return -1;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            failStep(step, "the process had not ended after " + boundText(bound) + " (killed)");
        }
        // A child's end sends no event we could wait on here: look every 5 ms.
        poll(nullptr, 0, 5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs argv to its end: its exit code.
inline int run(const std::vector<std::string>& args, Seconds bound = kRunBound)
{
    std::string command;
    for (const std::string& a : args) command += (command.empty() ? "" : " ") + a;
    return finish(start(args), "running " + command, bound);
}

// The next line the program writes (without its line break); empty at its
// end. The step fails when no whole line comes within the bound.
inline std::string readLine(FILE* in, const std::string& step, Seconds bound = kStepBound)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(bound);
    std::string line;
    for (;;) {
        pollfd readable{fileno(in), POLLIN, 0};
        if (poll(&readable, 1, millisecondsUntil(deadline)) == 0)
            failStep(step, "no line after " + boundText(bound) + (line.empty() ? "" : " (only \"" + line + "\")"));
        const int c = std::fgetc(in);
        if (c == EOF || c == '\n') {
            noteSlowStep(step, deadline - std::chrono::duration_cast<Clock::duration>(bound));
            return line;
        }
        line += char(c);
    }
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
    const std::string line = readLine(in, "orvix-host opening its editor window", kOpenBound);
    const std::string lead = "editor open in window ";
    return line.rfind(lead, 0) == 0 ? line.substr(lead.size()) : std::string();
}

// A window as the screen shows it (the windows inside it included), 4 bytes
// a pixel (red, green, blue, 255), top row first, in the window's
// coordinates: a part above or left of the screen is black, a part right
// of it or below it is left out.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool operator==(const Picture&) const = default;
    bool empty() const { return rgba.empty(); }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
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
    // In the window's own coordinates, whatever its place on the screen
    // (a window placed partly above the screen's top edge while it opens).
    shown.width = right - x;
    shown.height = bottom - y;
    shown.rgba.assign(size_t(shown.width) * size_t(shown.height) * 4, 0);
    // The usual 24-bit screen is read straight from its bytes: tests read
    // the screen many times a second while the program under test draws.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                        image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int row = 0; row < bottom - top; ++row) {
        const auto* line = reinterpret_cast<const uint8_t*>(image->data + size_t(row) * size_t(image->bytes_per_line));
        uint8_t* to = &shown.rgba[(size_t(row + top - y) * size_t(shown.width) + size_t(left - x)) * 4];
        for (int column = 0; column < right - left; ++column, to += 4) {
            if (direct) {
                const uint8_t* bgra = line + size_t(column) * 4;
                to[0] = bgra[2];
                to[1] = bgra[1];
                to[2] = bgra[0];
            } else {
                const unsigned long pixel = XGetPixel(image, column, row);
                to[0] = channelOf(pixel, image->red_mask);
                to[1] = channelOf(pixel, image->green_mask);
                to[2] = channelOf(pixel, image->blue_mask);
            }
            to[3] = 255;
        }
    }
    XDestroyImage(image);
    return shown;
}

// Waits until `done` holds, asking again whenever the server has news for
// us, or every 20 ms (another client's drawing sends us no event); the
// step fails when it does not hold within the bound.
template <class Done>
void waitUntil(Display* display, const std::string& step, Done done, Seconds bound = kStepBound)
{
    const Clock::time_point start = Clock::now(), deadline = start + std::chrono::duration_cast<Clock::duration>(bound);
    for (;;) {
        if (display) XSync(display, False);
        const Clock::time_point asked = Clock::now();
        if (done()) return noteSlowStep(step, start);
        if (Clock::now() >= deadline) failStep(step, "not shown after " + boundText(bound));
        pollfd readable{display ? ConnectionNumber(display) : -1, POLLIN, 0};
        poll(&readable, display ? 1 : 0, std::min(pollInterval(asked), millisecondsUntil(deadline) + 1));
        while (display && XPending(display) > 0) {
            XEvent ignored;
            XNextEvent(display, &ignored);
        }
    }
}

// Waits until the window's picture satisfies done and answers it.
template <class Done>
Picture waitForPicture(Display* display, Window window, const std::string& step, Done done, Seconds bound = kStepBound)
{
    Picture shown;
    waitUntil(
        display, step,
        [&] {
            shown = picture(display, window);
            return done(shown);
        },
        bound);
    return shown;
}

// A rectangle of a picture: left and top inside, right and bottom past it.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Area&) const = default;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The pixels of an area of the picture (what lies off the picture left out).
inline std::vector<uint8_t> pixelsIn(const Picture& p, const Area& a)
{
    std::vector<uint8_t> pixels;
    for (int y = std::max(a.top, 0); y < std::min(a.bottom, p.height); ++y)
        for (int x = std::max(a.left, 0); x < std::min(a.right, p.width); ++x)
            pixels.insert(pixels.end(), p.at(x, y), p.at(x, y) + 3);
    return pixels;
}

// Boxes of a picture drawn as a fill inside a one-pixel frame of another
// colour, each found by its top-left corner (frame right and below it,
// fill on the diagonal): the frame and fill colours, and another colour
// the fill may show at the corner (a lit entry). Boxes that share edges
// (menu panels side by side) are measured inside their frame, from the
// corner to the frame met right of it and below it; others (a text field,
// whose fill may hold white text) along their frame's top and left edges.
inline std::vector<Area> framedBoxes(const Picture& p, const uint8_t (&frame)[3], const uint8_t (&fill)[3],
                                     const uint8_t (&lit)[3], bool sharedEdges, int minWidth, int minHeight)
{
    const auto is = [&](int x, int y, const uint8_t(&c)[3]) {
        if (!p.contains(x, y)) return false;
        const uint8_t* at = p.at(x, y);
        return at[0] == c[0] && at[1] == c[1] && at[2] == c[2];
    };
    std::vector<Area> boxes;
    for (int y = 0; y + 1 < p.height; ++y)
        for (int x = 0; x + 1 < p.width; ++x) {
            if (!is(x, y, frame) || !is(x + 1, y, frame) || !is(x, y + 1, frame)) continue;
            if (!is(x + 1, y + 1, fill) && !is(x + 1, y + 1, lit)) continue;
            // A box cut off by the picture's edge ends there.
            Area box{x, y, x + 2, y + 2};
            if (sharedEdges) {
                while (box.right < p.width && !is(box.right - 1, y + 1, frame)) ++box.right;
                while (box.bottom < p.height && !is(x + 1, box.bottom - 1, frame)) ++box.bottom;
            } else {
                while (is(box.right, y, frame)) ++box.right;
                while (is(x, box.bottom, frame)) ++box.bottom;
            }
            if (box.width() >= minWidth && box.height() >= minHeight) boxes.push_back(box);
        }
    return boxes;
}

// The panels of the open pop-up menus (and of an alert) that the kit draws
// over a window at zoom 1: light grey (240) inside a one-pixel frame of
// dark grey (90); a lit entry shows the highlight's blue (60, 110, 200).
// A sub-menu's panel shares an edge with its parent's.
inline std::vector<Area> menuPanels(const Picture& p)
{
    return framedBoxes(p, {90, 90, 90}, {240, 240, 240}, {60, 110, 200}, true, 20, 10);
}

// The open text fields (a value being typed): black inside a one-pixel
// white frame.
inline std::vector<Area> textFields(const Picture& p)
{
    return framedBoxes(p, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, false, 12, 10);
}

// One step of a test driving a window: the picture before it, xdotool with
// `input`, then a wait (bounded, naming the step) until the window shows
// the step's effect, judged by shows(before, now). Answers the picture
// that showed it.
template <class Shows>
Picture act(Display* display, Window window, const std::string& step, const std::vector<std::string>& input,
            Shows shows, Seconds bound = kStepBound)
{
    const Picture before = picture(display, window);
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), input.begin(), input.end());
    if (finish(start(args), step + " (xdotool)", kStepBound) != 0) failStep(step, "xdotool failed (is it installed?)");
    return waitForPicture(
        display, window, step, [&](const Picture& now) { return shows(before, now); }, bound);
}
// Effects for act: any change; a change inside an area; `count` open menu
// panels (a menu opened, a sub-menu beside it, none once it closed) or
// text fields.
inline auto changed()
{
    return [](const Picture& before, const Picture& now) { return !now.empty() && now != before; };
}
inline auto changedIn(const Area& area)
{
    return [area](const Picture& before, const Picture& now) {
        return !now.empty() && pixelsIn(now, area) != pixelsIn(before, area);
    };
}
inline auto menusOpen(size_t count)
{
    return [count](const Picture&, const Picture& now) { return !now.empty() && menuPanels(now).size() == count; };
}
inline auto fieldsOpen(size_t count)
{
    return [count](const Picture&, const Picture& now) { return !now.empty() && textFields(now).size() == count; };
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
        XCloseDisplay(display);
        try {
            closed.report = readLine(out, "orvix-host reporting as its window closes", kOpenBound);
        } catch (const StepFailed&) {
            std::fclose(out);
            kill(host, SIGKILL);
            waitpid(host, nullptr, 0);
            throw;
        }
    }
    std::fclose(out);
    closed.exitCode = finish(host, "orvix-host ending after its window closed", kOpenBound);
    return closed;
}

// xdotool's arguments for a double click at (x, y) in the window: both
// clicks go out back to back, since a loaded machine's pause between them
// could pass the time that makes two clicks a double click.
inline std::vector<std::string> doubleClickAt(const std::string& window, int x, int y)
{
    return {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "--repeat", "2",
            "--delay",   "0",        "1"};
}

// xdotool with these arguments; its exit code.
inline int xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    return run(args, kStepBound);
}

}  // namespace windowdriving
