// A creator parameter changed in the master's editor, until the engine has
// run the creator and published the new table: each creator at its largest
// setting.
#include "master/creators/ScaleCreators.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/Creators/CreatorsArea.h"
#include "master/editor/PlugEd.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace rareri;

namespace {

// A creator parameter index and the value written straight into the creator model before the timed
// loop.
struct Setting {
    int parameter;
    CreatorValue value;
};

CreatorValue v(int32_t i) { return CreatorValue::fromInt(i); }

// Posts one record and blocks until the engine's worker is idle, so the next record or step sees
// its effect; each wait gives up after 60 seconds.
void post(Plug& plug, EDLEntryPtr entry)
{
    plug.postEntry(std::move(entry));
    plug.waitForIdle(std::chrono::seconds(60));
}

// Sets the largest settings, then changes parameter `changed` (an integer)
// back and forth between two values through the editor's control.
void runEdit(benchmark::State& state, int creator, std::initializer_list<Setting> settings, int changed,
             std::array<int, 2> values)
{
    // The static lambda runs once per process: every later runEdit call reuses the same private
    // home and the empty library functions.
    static const bool privateHome = [] {
        const auto home = std::filesystem::temp_directory_path() / "orvix-creator-edit-bench";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        orvixFunctions() = OrvixFunctions{};
        return true;
    }();
    (void)privateHome;
    Plug plug(nullptr, &makeMasterEditor);
    CreatorsArea area(static_cast<PlugEd&>(*plug.getEditor()));
    // The creator must be selected on scale 0 before the next record enters it.
    post(plug, std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, creator));
    post(plug, std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    ScaleCreators& creators = plug.scaleCreators();
    // These settings go to ScaleCreators directly rather than through the editor's control, before
    // the timed loop.
    for (const Setting& s : settings) creators.setParameterValue(plug.activeScale(), creator, s.parameter, s.value);
    // With a creator numbered 2 and parameter 3, the tag is kCreatorValueTags + 2003.
    const int tag = kCreatorValueTags + 1000 * creator + changed;
    std::array<double, 128> table{};
    int turn = 0;
    for (auto _ : state) {
        // The turn alternates between values[0] and values[1] (even, then odd), so every iteration
        // is a real change the engine must run.
        area.controlChanged(tag, float(values[size_t(turn++ % 2)]));
        plug.waitForIdle(std::chrono::seconds(60));
        // Copies the 128 published values, and DoNotOptimize keeps that copy in the timed loop.
        plug.copyPublishedTuning(table.data());
        benchmark::DoNotOptimize(table.data());
    }
    // The scale is locked before octsize is read.
    std::lock_guard<Scale> lock(*plug.activeScale());
    state.counters["steps"] = plug.activeScale()->definition.octsize;
}

void BM_Rank1Edit(benchmark::State& state) { runEdit(state, kRank1Creator, {}, 0, {2048, 2047}); }

void BM_HarmonicSeriesEdit(benchmark::State& state)
{
    // Parameters 0 and 1 are set to 1022 and -1022 first; parameter 2 then moves between 1022 and
    // 1021.
    runEdit(state, kHarmonicSeriesCreator, {{0, v(1022)}, {1, v(-1022)}}, 2, {1022, 1021});
}

void BM_Rank2Edit(benchmark::State& state) { runEdit(state, kRank2Creator, {{2, v(2047)}}, 3, {2047, 2046}); }

void BM_Rank2MOSEdit(benchmark::State& state) { runEdit(state, kRank2MOSCreator, {{4, v(800)}}, 2, {2048, 2047}); }

void BM_Rank3Edit(benchmark::State& state)
{
    runEdit(state, kRank3Creator, {{2, v(2047)}, {3, v(2047)}, {4, v(2047)}}, 5, {2047, 2046});
}

void BM_Rank3PBEdit(benchmark::State& state)
{
    runEdit(state, kRank3PBCreator, {{5, v(2048)}, {6, v(2)}, {7, v(2)}}, 4, {2048, 2047});
}

}  // namespace

BENCHMARK(BM_Rank1Edit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarmonicSeriesEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank2Edit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank2MOSEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank3Edit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank3PBEdit)->Unit(benchmark::kMillisecond);
