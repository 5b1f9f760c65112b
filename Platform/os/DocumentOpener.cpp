#include "Platform/os/DocumentOpener.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Waits for the starting shells beside the caller; those done are joined at
// the next start, the rest when the process (or the plug-in) goes, which
// takes no longer than a shell's start.
class Reapers {
public:
    void reap(pid_t pid)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::erase_if(reapers, [](const Reaper& r) { return r.done->load(); });
        auto done = std::make_shared<std::atomic<bool>>(false);
        reapers.push_back({done, std::jthread([pid, done] {
                               while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
                               done->store(true);
                           })});
    }

private:
    struct Reaper {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    std::mutex mutex;
    std::vector<Reaper> reapers;
};

Reapers& reapers()
{
    static Reapers instance;
    return instance;
}

}  // namespace

bool openDocumentBeside(const std::string& path)
{
    // "$1" is the path, passed as the shell's first positional argument.
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char script[] = "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &";
    char name[] = "orvix-open";
    std::string argument = path;
    char* argv[] = {shell, dashC, script, name, argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0) return false;
    reapers().reap(pid);
    return true;
}
