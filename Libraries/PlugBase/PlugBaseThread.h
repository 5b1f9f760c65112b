#pragma once
// Base of an object that owns one background thread calling run() every
// period until stopped. The sleep between two calls ends early on stop, so
// stop() waits at most for the run() in progress. A derived class stops the
// thread in its own destructor (run() must not outlive the derived part);
// the base destructor stops it too, as a last resort.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class PlugBaseThread {
public:
    explicit PlugBaseThread(int32_t periodMs);
    virtual ~PlugBaseThread();
    PlugBaseThread(const PlugBaseThread&) = delete;
    PlugBaseThread& operator=(const PlugBaseThread&) = delete;

    // The derived class's periodic work, on the background thread.
    virtual void run() = 0;
    // While no stop is requested: run(), then sleep one period.
    virtual void threadLoop();
    // The next sleep uses the new period.
    virtual void setPeriod(int32_t ms);

    // Starts the thread when none exists; false when it could not be made.
    bool start();
    // Asks the thread to end and waits for it; run() is not called after this
    // returns. Called from run() itself, it only asks (the thread ends after
    // that run() and is joined by the next stop or the destructor).
    void stop();
    bool isRunning() const { return thread.joinable(); }
    int32_t getPeriod() const { return periodMs.load(); }

protected:
    std::atomic<bool> stopRequested{false};
    std::atomic<int32_t> periodMs;

private:
    std::thread thread;
    std::atomic<std::thread::id> workerId{};  // set by the worker itself
    std::mutex sleepMutex;
    std::condition_variable wake;
};
