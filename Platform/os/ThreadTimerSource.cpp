/*
 * Runs a repeating callback on a thread of its own, stopped through a shared flag. It marks that
 * thread so code can tell it runs there.
 */
#include "Platform/os/ThreadTimerSource.h"

#include <chrono>
#include <system_error>

namespace {
thread_local bool ownTimerThread = false;
}

bool onOwnTimerThread() { return ownTimerThread; }

bool ThreadTimerSource::startTimer(int intervalMs, std::function<void()> fire)
{
    stopTimer();
    // Each thread gets its own flag, so a detached thread keeps watching its own flag after a new
    // timer has started.
    auto stopFlag = std::make_shared<std::atomic<bool>>(false);
    try {
        thread = std::thread([stopFlag, intervalMs, fire = std::move(fire)] {
            ownTimerThread = true;
            while (!stopFlag->load()) {
                fire();
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    stopRequested = stopFlag;
    return true;
}

void ThreadTimerSource::stopTimer()
{
    if (!thread.joinable()) return;
    stopRequested->store(true);
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}
