#pragma once
// Base of an object that owns one background thread calling run() every
// period until stopped. The sleep between two calls ends early on stop, so
// stop() waits at most for the run() in progress. A derived class stops the
// thread in its own destructor (run() must not outlive the derived part);
// the base destructor stops it too, as a last resort. An object may be
// destroyed from its own run(): the thread then ends after that run()
// without touching the object again.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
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
    // The next sleep uses the new period.
    virtual void setPeriod(int32_t ms);

    // Starts the thread when none runs; false when it could not be made. A
    // thread asked to stop is first waited for (joined), so a start after a
    // stop asked from inside run() starts anew. Called from run() itself it
    // starts nothing and answers whether the thread goes on.
    bool start();
    // Asks the thread to end and waits for it; run() is not called after this
    // returns. Called from run() itself, it only asks (the thread ends after
    // that run() and is joined by the next start, stop or the destructor).
    void stop();
    bool isRunning() const { return thread.joinable(); }
    int32_t getPeriod() const { return shared->periodMs.load(); }

private:
    // What the thread reads between runs: it outlives an object destroyed
    // from its own run().
    struct Shared {
        explicit Shared(int32_t period) : periodMs(period) {}
        std::atomic<bool> stopRequested{false};
        std::atomic<bool> ownerGone{false};
        std::atomic<int32_t> periodMs;
        std::mutex sleepMutex;
        std::condition_variable wake;
    };
    static void loop(PlugBaseThread* owner, std::shared_ptr<Shared> shared);
    bool onWorker() const { return workerId.load() == std::this_thread::get_id(); }

    std::shared_ptr<Shared> shared;
    std::thread thread;
    std::atomic<std::thread::id> workerId{};  // set by the worker itself
};
