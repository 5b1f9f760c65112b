#include "Libraries/PlugBase/PlugBaseEDLHold.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

EDLHold::EDLHold(EDLWorker& target) : worker(target)
{
    if (worker.isHeld()) return;
    took = true;
    std::condition_variable drainEnded;
    std::mutex waitMutex;
    {
        std::unique_lock<std::mutex> lock(waitMutex);
        worker.setHold(true, &drainEnded);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        while (worker.isApplying()) {
            if (drainEnded.wait_until(lock, deadline) == std::cv_status::timeout) break;
        }
    }
    // Unregister the condition variable before it goes out of scope; the hold
    // itself stays up.
    worker.setHold(true, nullptr);
}

EDLHold::~EDLHold()
{
    if (took) worker.setHold(false, nullptr);
}
