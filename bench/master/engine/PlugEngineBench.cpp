// The master engine: records applied per second by the edit worker, the
// path from a step edit to the published tuning, a morph of two large
// scales, saving and loading a state of 128 scales (also the largest one of
// Randomise macros, and small ones of many bare macros), and the scale
// accessor the audio thread uses.
#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Libraries/PlugBase/PlugBaseEDLHold.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "bench/master/engine/SmallStates.h"
#include "bench/master/engine/StepsAndMacros.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// The largest state of random tables: 128 scales of 2047 steps, and every
// place of the global list and of each scale's list a Randomise macro off
// zero (146 × 129 = 18834 macros, each with its 2048 random amounts).
std::unique_ptr<Plug> makeFullRandomisePlug()
{
    auto plug = makeStatePlug();
    for (int i = 0; i < 128; ++i) plug->postEntry(std::make_unique<StepsEDLEntry>(i, 2047, true));
    waitIdle(*plug);
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        std::vector<Macros*> lists{&plug->macros};
        for (int i = 0; i < plug->scaleCount(); ++i) lists.push_back(&plug->scaleAt(i)->macros);
        for (Macros* list : lists)
            for (int m = 0; m < kNumMacros; ++m) {
                list->insertNew(m, kMacroTypeRandomise);
                list->macros.back()->randomModAmount = Ratio{9.0, 8.0};
            }
    }
    for (int m = 0; m < kNumMacros; ++m) {
        plug->setParameter(kGlobalMacroParamOffset + m, 0.75f);
        plug->setParameter(kScaleMacroParamOffset + m, 0.25f);
    }
    waitIdle(*plug);
    plug->clearHistories();
    return plug;
}

std::string savedChunk(Plug& plug)
{
    void* data = nullptr;
    const int32_t size = plug.getChunk(&data, false);
    return std::string(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
}

// The sizes of a chunk as the host keeps it and as its text, in MB.
void countSizes(benchmark::State& state, const std::string& chunk)
{
    std::string text;
    decompressChunk(chunk.data(), chunk.size(), text);
    state.counters["chunkMB"] = static_cast<double>(chunk.size()) / (1 << 20);
    state.counters["textMB"] = static_cast<double>(text.size()) / (1 << 20);
}

void BM_SaveLargestRandomiseState(benchmark::State& state)
{
    auto plug = makeFullRandomisePlug();
    std::string chunk;
    for (auto _ : state) chunk = savedChunk(*plug);
    countSizes(state, chunk);
}
BENCHMARK(BM_SaveLargestRandomiseState)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_LoadLargestRandomiseState(benchmark::State& state)
{
    std::string chunk = savedChunk(*makeFullRandomisePlug());
    auto target = makeBenchPlug();
    waitIdle(*target);
    for (auto _ : state) {
        std::string copy = chunk;
        if (!target->setChunk(copy.data(), static_cast<int32_t>(copy.size()), false))
            state.SkipWithError("the state was refused");
        waitIdle(*target);
    }
    countSizes(state, chunk);
}
BENCHMARK(BM_LoadLargestRandomiseState)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Small states whose macros hold little: loading one takes memory and time
// in proportion to what the macros hold.
void loadStateText(benchmark::State& state, const std::string& text)
{
    auto target = makeBenchPlug();
    waitIdle(*target);
    for (auto _ : state) {
        std::string copy = text;
        if (!target->setChunk(copy.data(), static_cast<int32_t>(copy.size() + 1), false))
            state.SkipWithError("the state was refused");
        waitIdle(*target);
    }
    state.counters["textMB"] = static_cast<double>(text.size()) / (1 << 20);
}

void BM_LoadSwitchDestinationsState(benchmark::State& state) { loadStateText(state, switchDestinationsState()); }
BENCHMARK(BM_LoadSwitchDestinationsState)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_LoadEmptyMacrosState(benchmark::State& state) { loadStateText(state, emptyMacrosState()); }
BENCHMARK(BM_LoadEmptyMacrosState)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_LoadBareRandomiseState(benchmark::State& state) { loadStateText(state, bareRandomiseState()); }
BENCHMARK(BM_LoadBareRandomiseState)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
