/*
 * Keeps a process-wide list of live RetiredBitmaps queues under one mutex; a queue adds itself
 * when constructed and removes itself when destroyed. retire copies a serial into the pending list
 * of each registered queue, taking the registry lock and then that queue's own lock. drain hands a
 * queue's pending serials to its caller and leaves the list empty.
 */
#include "Libraries/UI/RetiredBitmaps.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Queues register here; bitmaps may go on any thread.
struct Registry {
    std::mutex mutex;
    std::vector<RetiredBitmaps*> queues;
};

Registry& registry()
{
    static Registry* instance = new Registry;  // outlives every static bitmap
    return *instance;
}

}  // namespace

RetiredBitmaps::RetiredBitmaps()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.queues.push_back(this);
}

RetiredBitmaps::~RetiredBitmaps()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.queues.erase(std::remove(r.queues.begin(), r.queues.end(), this), r.queues.end());
}

std::vector<uint64_t> RetiredBitmaps::drain()
{
    std::lock_guard<std::mutex> guard(mutex);
    return std::exchange(pending, {});
}

uint64_t RetiredBitmaps::nextSerial()
{
    static std::atomic<uint64_t> counter{0};
    // The +1 keeps 0 out of the serials: the first call returns 1.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void RetiredBitmaps::retire(uint64_t serial)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    for (RetiredBitmaps* queue : r.queues) {
        std::lock_guard<std::mutex> queueGuard(queue->mutex);
        queue->pending.push_back(serial);
    }
}
