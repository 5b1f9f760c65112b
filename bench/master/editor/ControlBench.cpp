// The editor's control layer on the master engine: a ratio typed into a
// tuning-table cell until the table is published, and a drag step on a
// 2,047-step scale with 146 global macros until the table is published.
#include "Libraries/PlugBase/IdleTimer.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/PlugEd.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "bench/master/engine/StepsAndMacros.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace rareri;

namespace {

void waitIdle(Plug& plug) { plug.waitForIdle(std::chrono::seconds(60)); }

// The master with its editor; steps and Bend macros as given.
std::unique_ptr<Plug> makeEditedPlug(int steps, int macroCount)
{
    static const bool privateHome = [] {
        const auto home = std::filesystem::temp_directory_path() / "orvix-control-bench";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        orvixFunctions() = OrvixFunctions{};  // no library: the engine's own publication
        return true;
    }();
    (void)privateHome;
    auto plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    removeIdleInstance(plug.get());
    addStepsAndBendMacros(*plug, steps, macroCount);
    return plug;
}

ControlArea& controlOf(Plug& plug) { return *controlAreaOf(*static_cast<PlugEd*>(plug.getEditor())); }

// One typed entry, gesture and all, until the worker has published.
void BM_TypedRatioToPublished(benchmark::State& state)
{
    auto plug = makeEditedPlug(12, 0);
    ControlArea& control = controlOf(*plug);
    const int tag = kStep1Ratio + 6;
    int n = 0;
    for (auto _ : state) {
        control.gestures().beginEdit(tag);
        control.enterText(tag, n++ % 2 ? "3/2" : "40/27");
        control.gestures().endEdit(tag);
        waitIdle(*plug);
        state.PauseTiming();
        plug->clearHistories();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypedRatioToPublished)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One move of a drag inside an open gesture, until the worker has published.
void BM_DragMoveToPublished(benchmark::State& state)
{
    auto plug = makeEditedPlug(2047, 146);
    ControlArea& control = controlOf(*plug);
    const int tag = kStep1Ratio + 1000;
    control.gestures().beginEdit(tag);
    int n = 0;
    for (auto _ : state) {
        const std::string ratio = std::to_string(1000 + n++ % 500) + "/1000";
        control.enterText(tag, ratio.c_str());
        waitIdle(*plug);
    }
    control.gestures().endEdit(tag);
}
BENCHMARK(BM_DragMoveToPublished)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
