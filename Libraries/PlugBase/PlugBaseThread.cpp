#include "Libraries/PlugBase/PlugBaseThread.h"

#include <chrono>
#include <system_error>

PlugBaseThread::PlugBaseThread(int32_t period) : shared(std::make_shared<Shared>(period)) {}

PlugBaseThread::~PlugBaseThread()
{
    if (onWorker()) {  // destroyed from its own run()
        shared->ownerGone.store(true);
        shared->stopRequested.store(true);
        thread.detach();
        return;
    }
    stop();
}

void PlugBaseThread::loop(PlugBaseThread* owner, std::shared_ptr<Shared> state)
{
    // Runs once start() has stored the thread's handle (a run() may destroy
    // the owner, whose destructor detaches that handle).
    { std::lock_guard<std::mutex> started(state->sleepMutex); }
    owner->workerId.store(std::this_thread::get_id());
    while (!state->stopRequested.load()) {
        owner->run();
        // The owner may have been destroyed by that run(): only the shared
        // state is read from here on.
        if (state->ownerGone.load()) return;
        std::unique_lock<std::mutex> lock(state->sleepMutex);
        state->wake.wait_for(lock, std::chrono::milliseconds(state->periodMs.load()),
                             [&] { return state->stopRequested.load(); });
    }
}

bool PlugBaseThread::start()
{
    // The worker cannot wait for itself to end: from inside run() a start
    // only answers whether the thread goes on.
    if (onWorker()) return !shared->stopRequested.load();
    if (thread.joinable()) {
        if (!shared->stopRequested.load()) return true;
        // Asked to stop (from inside run()): it ends after that run().
        thread.join();
        workerId.store(std::thread::id());
    }
    shared->stopRequested.store(false);
    try {
        std::lock_guard<std::mutex> handleStored(shared->sleepMutex);
        thread = std::thread(loop, this, shared);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PlugBaseThread::stop()
{
    // On the worker itself only ask: it cannot join itself, and the owner's
    // thread may be touching the thread handle.
    const bool worker = onWorker();
    if (!worker && !thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(shared->sleepMutex);
        shared->stopRequested.store(true);
    }
    shared->wake.notify_all();
    if (worker) return;
    thread.join();
    workerId.store(std::thread::id());
}

void PlugBaseThread::setPeriod(int32_t ms) { shared->periodMs.store(ms); }
