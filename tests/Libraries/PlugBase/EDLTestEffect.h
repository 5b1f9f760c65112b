#pragma once
// A test product for the edit-record list: it handles one record kind, "set
// value", which sets values[index] = a and puts a record with the old value
// into the target. It logs every apply and what peekNextEntry showed then.

#include "Libraries/PlugBase/EDLEntry.h"

#include <dirent.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr int32_t kSetValue = 100;
constexpr int32_t kSignalDone = 101;
constexpr int32_t kPostFollowUp = 102;  // posts "set value" {index, a} while applied

// Counts live records so that tests can see every record freed.
class CountedEntry : public EDLEntry {
public:
    explicit CountedEntry(int32_t kind, bool newEdit = true, int32_t index = -1, int32_t a = 0)
        : EDLEntry(kind, newEdit, index, a)
    {
        live.fetch_add(1);
    }
    ~CountedEntry() override { live.fetch_sub(1); }
    static inline std::atomic<int> live{0};
};

inline EDLEntryPtr makeSet(int32_t index, int32_t value, bool newEdit = true)
{
    return std::make_unique<CountedEntry>(kSetValue, newEdit, index, value);
}

// Sets *done and notifies, as a state load's hand-over record does.
class SignalDoneEntry : public EDLEntry {
public:
    SignalDoneEntry(bool* done, std::mutex* mutex, std::condition_variable* signal)
        : EDLEntry(kSignalDone, false), done(done), mutex(mutex), signal(signal)
    {}
    bool* done;
    std::mutex* mutex;
    std::condition_variable* signal;
};

inline std::string setText(const EDLEntry& entry)
{
    return "v" + std::to_string(entry.index) + "=" + std::to_string(entry.a);
}

template <class Base>
class EDLRecorder : public Base {
public:
    using Base::Base;

    // The most derived class calls this first in its destructor: the worker
    // must be stopped before any part of the object's vtable changes.
    void beginDestruction()
    {
        this->stopWorker();
    }

    void applyEntry(EDLEntryPtr& entry, EDLEntryList& target) override
    {
        if (!entry) return;
        if (!this->isRunning()) {
            callsAfterStop.fetch_add(1);
            return;
        }
        if (entry->kind == kSignalDone) {
            auto& record = static_cast<SignalDoneEntry&>(*entry);
            std::lock_guard<std::mutex> lock(*record.mutex);
            *record.done = true;
            record.signal->notify_all();
            return;
        }
        if (entry->kind == kPostFollowUp) {
            this->postEntry(makeSet(entry->index, entry->a));
            return;
        }
        if (entry->kind != kSetValue) {
            Base::applyEntry(entry, target);
            return;
        }
        if (inApply.fetch_add(1) != 0) overlaps.fetch_add(1);
        int32_t& slot = values.at(static_cast<std::size_t>(entry->index));
        target.push_back(std::make_unique<CountedEntry>(kSetValue, true, entry->index, slot));
        slot = entry->a;
        if (keepLog) {
            const EDLEntryPtr& next = this->peekNextEntry();
            peeked.push_back(next ? (next->kind == kSetValue ? setText(*next) : "kind " + std::to_string(next->kind))
                                  : "none");
            log.push_back(setText(*entry));
        }
        applied.fetch_add(1);
        inApply.fetch_sub(1);
    }

    // Runs one drain on the calling thread, as the base block processing does.
    void drainNow()
    {
        std::lock_guard<std::mutex> lock(this->editMutex);
        this->drainEntries();
    }

    void settle() { this->waitUntilIdle(); }

    bool keepLog = true;
    std::array<int32_t, 8> values{};
    std::vector<std::string> log;     // "v<index>=<value>" per apply, in order
    std::vector<std::string> peeked;  // peekNextEntry during each apply
    std::atomic<int> applied{0};
    std::atomic<int> inApply{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> callsAfterStop{0};
};

inline std::vector<std::string> describeList(const EDLEntryList& list)
{
    std::vector<std::string> texts;
    for (const auto& entry : list)
        texts.push_back(entry->kind == kSetValue ? setText(*entry) : "kind " + std::to_string(entry->kind));
    return texts;
}

// Threads of this process, from /proc: teardown tests check that none is left.
inline int threadCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}
