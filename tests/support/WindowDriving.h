#pragma once
// Driving a program's window from a test: start it without a shell (its
// standard output read through a pipe), wait for it, read its report lines,
// and ask its window to close as a window manager would. Include after
// gtest: Xlib's macros would break it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <X11/Xlib.h>

extern char** environ;

namespace windowdriving {

// Starts argv (no shell); with `out`, its standard output is a pipe read
// through *out.
inline pid_t start(const std::vector<std::string>& args, FILE** out = nullptr)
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
