// The master engine: records applied per second by the edit worker, the
// publication of a tuning, and the scale accessor the audio thread uses.
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

std::unique_ptr<Plug> makeBenchPlug()
{
    static const bool privateHome = [] {
        const auto home = std::filesystem::temp_directory_path() / "orvix-master-bench";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        orvixFunctions() = OrvixFunctions{};  // no library: measure the engine alone
        return true;
    }();
    (void)privateHome;
    return std::make_unique<Plug>(nullptr);
}

// One batch of 64 step-ratio edits, posted and applied.
void BM_ApplyRatioEdits(benchmark::State& state)
{
    auto plug = makeBenchPlug();
    plug->waitForIdle(std::chrono::seconds(10));
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i, ++n)
            plug->postEntry(std::make_unique<RatioEDLEntry>(0, 100 + n % 7, 97, true, i % 11));
        plug->waitForIdle(std::chrono::seconds(10));
        state.PauseTiming();
        plug->clearHistories();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_ApplyRatioEdits)->Unit(benchmark::kMicrosecond);

void BM_PublishTuning(benchmark::State& state)
{
    auto plug = makeBenchPlug();
    plug->waitForIdle(std::chrono::seconds(10));
    plug->stopWorker();  // publish on this thread only
    for (auto _ : state) plug->publishTuning(false);
}
BENCHMARK(BM_PublishTuning);

void BM_ActiveScaleAccess(benchmark::State& state)
{
    auto plug = makeBenchPlug();
    plug->waitForIdle(std::chrono::seconds(10));
    for (auto _ : state) {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        benchmark::DoNotOptimize(active->definition.freqs[60]);
    }
}
BENCHMARK(BM_ActiveScaleAccess);

}  // namespace
