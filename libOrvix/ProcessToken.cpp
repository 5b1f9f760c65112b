#include "libOrvix/ProcessToken.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPidBits = 22;  // Linux process ids stay below 2^22
constexpr std::uint64_t kPidMask = (std::uint64_t{1} << kPidBits) - 1;

// Field 22 of /proc/<pid>/stat, for a process that has not ended (state,
// field 3, not Z or X). The command name (field 2) may hold spaces and
// parentheses, so fields are counted from its last ')'.
bool startTicksOf(pid_t pid, std::uint64_t& ticks)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "re");
    if (!file) return false;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return false;
    const char* at = std::strrchr(line, ')');
    if (!at || at[1] != ' ' || at[2] == 'Z' || at[2] == 'X') return false;
    for (int field = 2; field < 22; ++field) {
        at = std::strchr(at + 1, ' ');
        if (!at) return false;
    }
    char* end = nullptr;
    ticks = std::strtoull(at + 1, &end, 10);
    return end != at + 1;
}

}  // namespace

ProcessToken makeProcessToken(pid_t pid, std::uint64_t startTicks)
{
    return (startTicks << kPidBits) | (static_cast<std::uint64_t>(pid) & kPidMask);
}

pid_t processIdOf(ProcessToken token) { return static_cast<pid_t>(token & kPidMask); }

ProcessToken tokenOfRunningProcess(pid_t pid)
{
    std::uint64_t ticks = 0;
    if (pid <= 0 || static_cast<std::uint64_t>(pid) > kPidMask || !startTicksOf(pid, ticks)) return 0;
    return makeProcessToken(pid, ticks);
}

ProcessToken currentProcessToken()
{
    // Without /proc the id alone must do; the start time then reads as 1 so
    // that the token is never 0.
    const ProcessToken running = tokenOfRunningProcess(getpid());
    return running ? running : makeProcessToken(getpid(), 1);
}

bool processTokenRuns(ProcessToken token) { return token != 0 && tokenOfRunningProcess(processIdOf(token)) == token; }
