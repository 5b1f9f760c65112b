// The master engine: records applied per second by the edit worker, the
// path from a step edit to the published tuning, a morph of two large
// scales, saving and loading a state of 128 scales, and the scale accessor
// the audio thread uses.
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "bench/master/engine/StepsAndMacros.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace rareri;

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

void waitIdle(Plug& plug) { plug.waitForIdle(std::chrono::seconds(60)); }

// The active scale with state.range(0) steps and state.range(1) global Bend
// macros, each moving a step and driven at half way.
std::unique_ptr<Plug> makeMacroPlug(int steps, int macroCount)
{
    auto plug = makeBenchPlug();
    addStepsAndBendMacros(*plug, steps, macroCount);
    return plug;
}

// From posting one step edit to the published table (the worker applies the
// edit and then the publication it requested).
void BM_StepEditToPublished(benchmark::State& state)
{
    auto plug = makeMacroPlug(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int n = 0;
    for (auto _ : state) {
        plug->postEntry(std::make_unique<RatioEDLEntry>(0, 100 + n++ % 7, 97, true, 0));
        waitIdle(*plug);
        state.PauseTiming();
        plug->clearHistories();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepEditToPublished)
    ->Args({12, 0})
    ->Args({2047, 146})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A forced publication whose global Scale morph macro morphs one 2047-step
// scale half way into another: the morph table is rebuilt and applied.
void BM_MorphTwo2047StepScales(benchmark::State& state)
{
    auto plug = makeMacroPlug(2047, 0);
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    plug->postEntry(std::move(insert));
    plug->postEntry(std::make_unique<StepsEDLEntry>(1, 2047, true));
    plug->postEntry(std::make_unique<ScaleEDLEntry>(1, 1));
    plug->postEntry(std::make_unique<ScaleEDLEntry>(0, 0));
    auto morph = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    morph->type = kMacroTypeScaleMorph;
    plug->postEntry(std::move(morph));
    waitIdle(*plug);
    for (int i = 0; i < 2046; i += 3) plug->postEntry(std::make_unique<RatioEDLEntry>(1, 1000 + i, 1000, true, i));
    plug->setParameter(kGlobalMacroParamOffset, 0.5f);
    waitIdle(*plug);
    plug->clearHistories();
    for (auto _ : state) {
        plug->postEntry(makePlainEntry(kEDLForcedPublishRequest));
        waitIdle(*plug);
    }
}
BENCHMARK(BM_MorphTwo2047StepScales)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A state of 128 scales, saved and loaded whole.
std::unique_ptr<Plug> makeStatePlug()
{
    auto plug = makeBenchPlug();
    waitIdle(*plug);
    for (int i = 1; i < 128; ++i) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = i;
        plug->postEntry(std::move(insert));
    }
    waitIdle(*plug);
    plug->clearHistories();
    return plug;
}

void BM_SaveState128Scales(benchmark::State& state)
{
    auto plug = makeStatePlug();
    for (auto _ : state) {
        void* data = nullptr;
        benchmark::DoNotOptimize(plug->getChunk(&data, false));
    }
}
BENCHMARK(BM_SaveState128Scales)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadState128Scales(benchmark::State& state)
{
    auto plug = makeStatePlug();
    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, false);
    const std::string chunk(static_cast<const char*>(data), static_cast<size_t>(size));
    auto target = makeBenchPlug();
    waitIdle(*target);
    for (auto _ : state) {
        std::string copy = chunk;
        benchmark::DoNotOptimize(target->setChunk(copy.data(), size, false));
        waitIdle(*target);
    }
}
BENCHMARK(BM_LoadState128Scales)->Unit(benchmark::kMillisecond)->UseRealTime();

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
