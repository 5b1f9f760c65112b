// A macro moved by a MIDI controller with the master's editor attached: 146
// global Bend macros on a 2,047-step scale, one of them on the modulation
// wheel; from the host's controller message to the published table.
#include "master/editor/PlugEd.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace rareri;

namespace {

void waitIdle(Plug& plug) { plug.waitForIdle(std::chrono::seconds(60)); }

std::unique_ptr<Plug> makeControllerPlug(int steps, int macroCount)
{
    static const bool privateHome = [] {
        const auto home = std::filesystem::temp_directory_path() / "orvix-macro-bench";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        orvixFunctions() = OrvixFunctions{};  // no library: the engine and the editor alone
        return true;
    }();
    (void)privateHome;
    auto plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    waitIdle(*plug);
    plug->postEntry(std::make_unique<StepsEDLEntry>(0, steps, true));
    for (int m = 0; m < macroCount; ++m) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, m);
        insert->type = kMacroTypeBend;
        plug->postEntry(std::move(insert));
        auto group = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, m);
        auto mod = std::make_unique<StepMod>();
        mod->amount = Ratio{81.0, 80.0};
        mod->steps = {(m * 14) % steps};
        group->ratioMods.push_back(std::move(mod));
        plug->postEntry(std::move(group));
    }
    auto wheel = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kMidi, -1, 0);
    wheel->midiControl = 3;
    wheel->value = 1;
    wheel->value2 = -1;
    plug->postEntry(std::move(wheel));
    waitIdle(*plug);
    plug->clearHistories();
    return plug;
}

void BM_MacroControllerToPublishedTable(benchmark::State& state)
{
    auto plug = makeControllerPlug(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(0xB0);
    event.midiData[1] = 1;
    VstEvents block{};
    block.numEvents = 1;
    block.events[0] = reinterpret_cast<VstEvent*>(&event);
    // The wheel must drive the macro, or there is nothing to measure.
    event.midiData[2] = 127;
    plug->processEvents(&block);
    waitIdle(*plug);
    if (plug->getParameter(kGlobalMacroParamOffset) < 0.99f) {
        state.SkipWithError("the modulation wheel does not move the macro");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        event.midiData[2] = static_cast<char>(1 + n++ % 126);
        plug->processEvents(&block);
        waitIdle(*plug);
    }
}
BENCHMARK(BM_MacroControllerToPublishedTable)
    ->Args({2047, 146})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
