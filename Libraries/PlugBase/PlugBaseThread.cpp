#include "Libraries/PlugBase/PlugBaseThread.h"

#include <chrono>
#include <system_error>

PlugBaseThread::PlugBaseThread(int32_t period) : periodMs(period) {}

PlugBaseThread::~PlugBaseThread()
{
    if (workerId.load() == std::this_thread::get_id()) {  // destroyed from its own run()
        stopRequested.store(true);
        thread.detach();
        return;
    }
    stop();
}

bool PlugBaseThread::start()
{
    if (thread.joinable()) return true;
    stopRequested.store(false);
    try {
        thread = std::thread([this] {
            workerId.store(std::this_thread::get_id());
            threadLoop();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PlugBaseThread::stop()
{
    // On the worker itself only ask: it cannot join itself, and the owner's
    // thread may be touching the thread handle.
    const bool onWorker = workerId.load() == std::this_thread::get_id();
    if (!onWorker && !thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(sleepMutex);
        stopRequested.store(true);
    }
    wake.notify_all();
    if (onWorker) return;
    thread.join();
    workerId.store(std::thread::id());
}

void PlugBaseThread::threadLoop()
{
    while (!stopRequested.load()) {
        run();
        std::unique_lock<std::mutex> lock(sleepMutex);
        wake.wait_for(lock, std::chrono::milliseconds(periodMs.load()), [this] { return stopRequested.load(); });
    }
}

void PlugBaseThread::setPeriod(int32_t ms) { periodMs.store(ms); }
