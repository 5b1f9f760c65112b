#pragma once
// A count of events raised on other threads that a test can wait for. The
// wait has no time bound: the test's own time limit catches an event that
// never comes.

#include <condition_variable>
#include <mutex>

class EventCount {
public:
    // Notifies under the lock: a waiter may destroy the count once it wakes.
    void add()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++events;
        changed.notify_all();
    }
    // Returns once at least n events were raised; answers the count then.
    int waitFor(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return events >= n; });
        return events;
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int events = 0;
};
