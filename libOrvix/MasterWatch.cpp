#include "libOrvix/MasterWatch.h"

#include "libOrvix/SharedTuning.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// How often the thread looks again when nothing woke it: a master that
// registered or left in between, and the client-count slots.
constexpr int kLookAgainMilliseconds = 100;
constexpr int kLooksBetweenSlotReleases = 10;

int openProcessDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

class MasterWatch {
public:
    void start(SharedTuning& tuning)
    {
        stopSignal = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopSignal < 0) return;
        startedBy = getpid();
        thread = new std::thread([this, &tuning] { watch(tuning); });
    }

    ~MasterWatch()
    {
        // A forked child has no such thread: only the starting process joins.
        if (!thread || getpid() != startedBy) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stopSignal, &one, sizeof one);
        thread->join();
        delete thread;
        close(stopSignal);
    }

private:
    // True when asked to stop.
    bool waitFor(int processDescriptor, bool& processEnded)
    {
        pollfd watched[2] = {{stopSignal, POLLIN, 0}, {processDescriptor, POLLIN, 0}};
        const int ready = poll(watched, processDescriptor >= 0 ? 2 : 1, kLookAgainMilliseconds);
        processEnded = ready > 0 && processDescriptor >= 0 && (watched[1].revents & POLLIN);
        return ready > 0 && (watched[0].revents & POLLIN);
    }

    void watch(SharedTuning& tuning)
    {
        std::atomic<std::uint64_t>& master = tuning.record().masterToken;
        for (int looks = 0;; ++looks) {
            if (looks % kLooksBetweenSlotReleases == 0) tuning.releaseSlotsOfEndedProcesses();
            const ProcessToken watched = master.load(std::memory_order_acquire);
            int process = -1;
            if (watched != 0 && watched != tuning.self()) {
                // Opened before the check, so the descriptor is the checked
                // process and not a later one given the same id.
                // (Without a descriptor the look is repeated on each wake.)
                process = openProcessDescriptor(processIdOf(watched));
                if (!processTokenRuns(watched)) {
                    if (process >= 0) close(process);
                    tuning.clearEndedMaster(watched);
                    continue;
                }
            }
            bool ended = false;
            const bool stop = waitFor(process, ended);
            if (process >= 0) close(process);
            if (ended) tuning.clearEndedMaster(watched);
            if (stop) return;
        }
    }

    int stopSignal = -1;
    pid_t startedBy = 0;
    std::thread* thread = nullptr;
};

MasterWatch watchThread;

}  // namespace

void watchForEndedMasters(SharedTuning& tuning) { watchThread.start(tuning); }
