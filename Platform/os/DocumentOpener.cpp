#include "Platform/os/DocumentOpener.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The status the shell gives a command it cannot find.
constexpr int kCommandNotFound = 127;

// Waits for the starting shells beside the caller, and for the opener's
// status that the background shell writes when the opener ends; those done
// are joined at the next start, the rest when the process (or the plug-in)
// goes, which stops waiting for any opener still running.
class Reapers {
public:
    Reapers()
    {
        if (pipe2(stop, O_CLOEXEC) != 0) stop[0] = stop[1] = -1;
    }
    ~Reapers()
    {
        // Every waiting reaper sees the end of the stop pipe.
        if (stop[1] >= 0) close(stop[1]);
        {
            std::lock_guard<std::mutex> lock(mutex);
            reapers.clear();
        }
        if (stop[0] >= 0) close(stop[0]);
    }
    Reapers(const Reapers&) = delete;
    Reapers& operator=(const Reapers&) = delete;

    // status: the read end of the pipe the opener's status arrives on
    // (taken over).
    void reap(pid_t pid, int status, std::function<void(OpenerFailure)> failed)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::erase_if(reapers, [](const Reaper& r) { return r.done->load(); });
        auto done = std::make_shared<std::atomic<bool>>(false);
        reapers.push_back({done, std::jthread([pid, status, failed = std::move(failed), done, stopped = stop[0]] {
                               while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
                               const int code = readStatus(status, stopped);
                               close(status);
                               if (code != 0 && failed)
                                   failed(code == kCommandNotFound ? OpenerFailure::kMissing : OpenerFailure::kFailed);
                               done->store(true);
                           })});
    }

private:
    // The opener's exit status as the background shell writes it; 0 when
    // it says nothing (the shell was killed) or the wait is stopped.
    static int readStatus(int status, int stopped)
    {
        std::string text;
        for (;;) {
            pollfd ends[2] = {{status, POLLIN, 0}, {stopped, POLLIN, 0}};
            if (poll(ends, stopped >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR) continue;
                return 0;
            }
            if (ends[1].revents) return 0;
            char buffer[16];
            const ssize_t got = read(status, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text.append(buffer, size_t(got));
            if (text.size() > 8) return 0;
        }
        return text.empty() ? 0 : std::atoi(text.c_str());
    }

    struct Reaper {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    int stop[2] = {-1, -1};
    std::mutex mutex;
    std::vector<Reaper> reapers;
};

Reapers& reapers()
{
    static Reapers instance;
    return instance;
}

}  // namespace

bool openDocumentBeside(const std::string& path, std::function<void(OpenerFailure)> failed)
{
    // The opener's status goes to descriptor 3, which only the background
    // shell holds: the opener and the viewer it starts do not.
    int status[2] = {-1, -1};
    if (pipe2(status, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, status[1], 3);
    // "$1" is the path, passed as the shell's first positional argument.
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char script[] = "{ xdg-open \"$1\" </dev/null >/dev/null 2>&1 3>&-; echo $? >&3; } &";
    char name[] = "orvix-open";
    std::string argument = path;
    char* argv[] = {shell, dashC, script, name, argument.data(), nullptr};
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, shell, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(status[1]);
    if (!started) {
        close(status[0]);
        return false;
    }
    reapers().reap(pid, status[0], std::move(failed));
    return true;
}
