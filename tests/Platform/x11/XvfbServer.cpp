/*
 * Starts a private Xvfb as a child process, learns its display number through a pipe and points
 * DISPLAY at it; the destructor puts DISPLAY back and stops the server. The pid stays -1 on any
 * failure, so running() is true only once the server has reported a display.
 */
#include "Platform/x11/XvfbServer.h"

#include <cstdlib>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

XvfbServer::XvfbServer(const char* screen, bool withoutGlx)
{
    int fds[2];
    // Without a pipe the server cannot report its display, so nothing is started.
    if (pipe(fds) != 0) return;
    // -displayfd takes a descriptor number, and the child inherits fds[1] because only fds[0] is
    // closed in it.
    std::string fdText = std::to_string(fds[1]);
    std::vector<const char*> argv = {"Xvfb",      "-displayfd", fdText.c_str(), "-screen", "0", screen,
                                     "-nolisten", "tcp",        "-noreset"};
    if (withoutGlx) argv.insert(argv.end(), {"-extension", "GLX"});
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The child's standard error goes to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int failed = posix_spawnp(&child, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end, or the read below would never see end of file when
    // the server exits without reporting.
    close(fds[1]);
    // The server writes its display number once it is ready; end of file
    // means it exited (or was never found).
    std::string number;
    char c;
    while (failed == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (failed != 0) return;
    // Nothing was read, so the child has exited; waiting reaps it.
    if (number.empty()) {
        waitpid(child, nullptr, 0);
        return;
    }
    pid = child;
    name = ":" + number;
    if (const char* old = getenv("DISPLAY")) previousDisplay = old;
    setenv("DISPLAY", name.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    // A server that never started changed nothing to undo.
    if (pid <= 0) return;
    // An empty previousDisplay stands for DISPLAY having been unset before.
    if (previousDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    // Waiting after SIGTERM makes sure the server is gone before the destructor returns.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
