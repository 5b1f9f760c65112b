// The shared tuning segment's speed: how soon a client in another process
// sees a publication (it must within one audio block: 5.3 ms at 256 samples
// and 48 kHz), and what the client's audio thread pays per block to read
// the table.

#include "libOrvix/SegmentFile.h"
#include "libOrvix/SharedTuning.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);  // one clock for every process
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct ScratchSegment {
    ScratchSegment() : name("/orvix-bench-" + std::to_string(getpid())) { shm_unlink(name.c_str()); }
    ~ScratchSegment() { shm_unlink(name.c_str()); }
    std::string name;
};

// What the client process reports back through a page of its own.
struct Sightings {
    std::atomic<std::int64_t> base{-1};  // the last table base it saw
    std::atomic<std::int64_t> seenAt{0};
    std::atomic<bool> stop{false};
};

[[noreturn]] void watchAsClient(const std::string& name, Sightings& out)
{
    TuningSegment* segment = attachTuningSegment(name).segment;
    if (!segment) _exit(1);
    SharedTuning client(*segment, true, 2);
    while (!out.stop.load(std::memory_order_relaxed)) {
        client.retuningKey();  // what a client's block starts with
        const auto base = std::int64_t(client.table()[0]);
        if (base != out.base.load(std::memory_order_relaxed)) {
            out.seenAt.store(monotonicNanoseconds(), std::memory_order_relaxed);
            out.base.store(base, std::memory_order_release);
        }
    }
    _exit(0);
}

// Publications of whole tables, each timed from just before the write until
// a client in another process has it in its copy.
void BM_CrossProcessPublication(benchmark::State& state)
{
    ScratchSegment scratch;
    TuningSegment* segment = attachTuningSegment(scratch.name).segment;
    auto* sightings =
        new (mmap(nullptr, sizeof(Sightings), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) Sightings();
    if (!segment) {
        state.SkipWithError("no segment");
        return;
    }
    SharedTuning master(*segment, true, 1);
    master.registerMaster();
    const pid_t client = fork();
    if (client == 0) watchAsClient(scratch.name, *sightings);

    std::vector<double> latencies;
    double table[128];
    std::int64_t base = 1000;
    for (auto _ : state) {
        ++base;
        for (int key = 0; key < 128; ++key) table[key] = double(base) + key / 1000.0;
        const std::int64_t publishedAt = monotonicNanoseconds();
        master.setTable(table);
        while (sightings->base.load(std::memory_order_acquire) != base) {}
        const double seconds = double(sightings->seenAt.load() - publishedAt) * 1e-9;
        latencies.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    sightings->stop = true;
    waitpid(client, nullptr, 0);
    munmap(sightings, sizeof(Sightings));
    detachTuningSegment(segment);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["median_us"] = latencies[latencies.size() / 2] * 1e6;
        state.counters["worst_us"] = latencies.back() * 1e6;
    }
}
BENCHMARK(BM_CrossProcessPublication)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A client's block: the checks it starts with and a read of every key.
//   0: the read alone, what a table in the process's own memory costs;
//   1: checks and read, the table unchanged (the common case);
//   2: a master's publication alone;
//   3: a publication, then the client's checks (a copy of the 128 doubles)
//      and read: 3 - 2 - 0 is the client's copy.
void BM_ClientBlockRead(benchmark::State& state)
{
    ScratchSegment scratch;
    TuningSegment* segment = attachTuningSegment(scratch.name).segment;
    if (!segment) {
        state.SkipWithError("no segment");
        return;
    }
    const int mode = int(state.range(0));
    SharedTuning master(*segment, true, 1), client(*segment, true, 2);
    master.registerMaster();
    double table[128];
    for (int key = 0; key < 128; ++key) table[key] = 200.0 + key;
    master.setTable(table);
    const double* read = client.table();
    for (auto _ : state) {
        if (mode >= 2) {
            table[0] += 1.0;
            master.setTable(table);
        }
        if (mode == 1 || mode == 3) {
            benchmark::DoNotOptimize(client.retuningKey());
            benchmark::DoNotOptimize(client.hasMaster());
        }
        if (mode == 2) continue;
        double sum = 0.0;
        for (int key = 0; key < 128; ++key)
            sum += std::atomic_ref<const double>(read[key]).load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(sum);
    }
    detachTuningSegment(segment);
}
BENCHMARK(BM_ClientBlockRead)->DenseRange(0, 3);

}  // namespace
