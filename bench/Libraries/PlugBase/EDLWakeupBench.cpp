// Latency from posting an edit record on one thread to its apply on the
// sleeping edit worker. Each sample starts with the worker idle on its
// condition variable; the median must stay well under 200 microseconds.

#include "Libraries/PlugBase/PlugBaseEDLWorker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class TimedList : public EDLWorker {
public:
    ~TimedList() override { stopWorker(); }
    void applyEntry(EDLEntryPtr& entry, EDLEntryList& target) override
    {
        if (!entry) return;
        appliedAt.store(Clock::now().time_since_epoch().count());
        applied.store(true);
        EDLWorker::applyEntry(entry, target);
    }
    std::atomic<Clock::rep> appliedAt{0};
    std::atomic<bool> applied{false};
};

void BM_PostToApplyWakeup(benchmark::State& state)
{
    TimedList list;
    std::vector<double> samples;
    for (auto _ : state) {
        // Let the worker go back to sleep before the next post.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        list.applied.store(false);
        const Clock::time_point posted = Clock::now();
        list.postEntry(std::make_unique<EDLEntry>(kEDLNone, false));
        while (!list.applied.load()) std::this_thread::yield();
        const double seconds =
            std::chrono::duration<double>(Clock::duration(list.appliedAt.load()) - posted.time_since_epoch()).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p90_us"] = samples[samples.size() * 9 / 10];
    }
}
BENCHMARK(BM_PostToApplyWakeup)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
