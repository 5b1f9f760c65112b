#pragma once
// A timer source of our own for when the host offers no run loop: a thread
// that fires, then sleeps one interval.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "Platform/os/IdleRunLoop.h"

// True on the thread of our own timer: an idle step running there is not on
// the host's thread, where the host wants its calls.
bool onOwnTimerThread();

class ThreadTimerSource : public IdleTimerSource {
public:
    ThreadTimerSource() = default;
    ~ThreadTimerSource() override { stopTimer(); }
    ThreadTimerSource(const ThreadTimerSource&) = delete;
    ThreadTimerSource& operator=(const ThreadTimerSource&) = delete;

    bool startTimer(int intervalMs, std::function<void()> fire) override;
    // Waits for a firing that runs on the timer thread. Stopping from inside a
    // firing cannot join its own thread: that thread is let go and ends after
    // the firing.
    void stopTimer() override;

private:
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> stopRequested;
};
