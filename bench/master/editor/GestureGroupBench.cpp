// A grouped gesture's start and end on a large state: 128 scales of 2,047
// steps. The start is beginEdit (the editor's thread); the end is endEdit and
// the worker's turn at the group's end, until it is idle again. Gestures on
// STEPS and on a tuning-table cell (step 47's ratio).
#include "Libraries/PlugBase/IdleTimer.h"
#include "master/editor/Control/EditGestures.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/RecordTemplates.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace rareri;

namespace {

// The total includes scale 0, which the plug already has.
constexpr int kScales = 128;
constexpr int kScaleSteps = 2047;

void waitIdle(Plug& plug) { plug.waitForIdle(std::chrono::seconds(60)); }

// Members are built in declaration order, so plug exists before gestures binds to it and before
// the constructor body uses it.
struct LargeState {
    LargeState()
    {
        static const bool privateHome = [] {
            const auto home = std::filesystem::temp_directory_path() / "orvix-gesture-bench";
            std::filesystem::create_directories(home);
            ::setenv("HOME", home.c_str(), 1);
            orvixFunctions() = OrvixFunctions{};
            return true;
        }();
        (void)privateHome;
        removeIdleInstance(plug.get());
        // Inserts default scales at indexes 1 to 127, beside the existing scale 0, for 128 in all.
        for (int s = 1; s < kScales; ++s) {
            auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
            insert->scale = s;
            plug->postEntry(std::move(insert));
        }
        // Every scale, the first included, is set to 2,047 steps.
        for (int s = 0; s < kScales; ++s) plug->postEntry(std::make_unique<StepsEDLEntry>(s, kScaleSteps));
        plug->postEntry(std::make_unique<ScaleEDLEntry>(0, 0, false));
        waitIdle(*plug);
        // Drops the histories the setup records left, so timed gestures start without them.
        plug->clearHistories();
    }
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
    RecordTemplates templates;
    EditGestures gestures{*plug, templates};
};

// Only beginEdit is timed; the untimed endEdit and wait close the group, so each iteration opens a
// fresh gesture.
void BM_GroupedGestureStart(benchmark::State& state)
{
    LargeState large;
    const int tag = int(state.range(0));
    for (auto _ : state) {
        large.gestures.beginEdit(tag);
        state.PauseTiming();
        large.gestures.endEdit(tag);
        waitIdle(*large.plug);
        state.ResumeTiming();
    }
}
// kStep1Ratio + 46 is step 47's ratio cell (1 + 46).
BENCHMARK(BM_GroupedGestureStart)->Arg(kSteps)->Arg(kStep1Ratio + 46)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// Only endEdit and the worker's turn at the group's end are timed; the group is opened and settled
// while the timer is paused.
void BM_GroupedGestureEnd(benchmark::State& state)
{
    LargeState large;
    const int tag = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        large.gestures.beginEdit(tag);
        waitIdle(*large.plug);
        state.ResumeTiming();
        large.gestures.endEdit(tag);
        waitIdle(*large.plug);
    }
}
BENCHMARK(BM_GroupedGestureEnd)->Arg(kSteps)->Arg(kStep1Ratio + 46)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
