// The master's whole editor on its bundle layout, with 128 scales and a
// 2,047-step active scale: closing it and opening it again (the views, the
// tables and their rows made anew from the layout), one full redraw of the
// open editor through EGL on Mesa's software renderer, and one idle step of
// the open editor with nothing changed: the editor's idle and the frame's
// step, with its look for dirty views (a resting editor takes one every
// 50 ms: 1 % of a core is 500 us a step).
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/kit/CFrame.h"
#include "Platform/os/BundleResources.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "tests/Platform/gl/GLTestSupport.h"
#include "tests/support/ManualIdleTimer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace rareri;

namespace {

constexpr int kScales = 128;
constexpr int kActiveSteps = 2047;

// A private home (preferences and presets), the bundle's resources, and no
// shared library: the editor alone is measured.
struct Surroundings {
    Surroundings()
    {
        const auto home = std::filesystem::temp_directory_path() / "orvix-master-editor-bench";
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        orvixFunctions() = OrvixFunctions{};
        setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
    }
};

struct LoadedEditor {
    LoadedEditor()
    {
        static const Surroundings surroundings;
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        for (int i = 1; i < kScales; ++i) {
            auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
            insert->scale = i;
            plug->postEntry(std::move(insert));
        }
        plug->postEntry(std::make_unique<StepsEDLEntry>(0, kActiveSteps));
        plug->waitForIdle(std::chrono::seconds(60));
        editor().idle();  // takes the engine's records
    }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    // An offscreen surface: no window.
    bool open() { return editor().open(nullptr) && editor().getFrame(); }

    // The editor's idle steps and frames run here, on this thread, when a
    // benchmark says so.
    ManualIdleTimer idleTimer;
    ManualFrameClock clock;
    std::unique_ptr<Plug> plug;
};

}  // namespace

static void BM_MasterEditorReopen128Scales(benchmark::State& state)
{
    LoadedEditor loaded;
    if (!loaded.open()) return state.SkipWithError("the editor did not open");
    loaded.clock.fire();
    for (auto _ : state) {
        loaded.editor().close();
        loaded.open();
        loaded.editor().idle();
        loaded.clock.fire();  // the first frame drawn
    }
    state.counters["scales"] = double(loaded.plug->scaleCount());
    loaded.editor().close();
}
BENCHMARK(BM_MasterEditorReopen128Scales)->Unit(benchmark::kMillisecond);

static void BM_MasterEditorFullRedraw(benchmark::State& state)
{
    LoadedEditor loaded;
    if (!loaded.open()) return state.SkipWithError("the editor did not open");
    CFrame* frame = loaded.editor().getFrame();
    loaded.editor().idle();
    loaded.clock.fire();
    for (auto _ : state) {
        frame->invalid();
        loaded.clock.fire();
    }
    loaded.editor().close();
}
BENCHMARK(BM_MasterEditorFullRedraw)->Unit(benchmark::kMillisecond);

static void BM_MasterEditorIdleStep(benchmark::State& state)
{
    LoadedEditor loaded;
    if (!loaded.open()) return state.SkipWithError("the editor did not open");
    loaded.editor().idle();
    loaded.clock.fire();
    // The editor's idle steps the resting frame only every 50 ms of real
    // time; the frame's step is run here at each iteration.
    auto* frame = dynamic_cast<OGLFrame*>(loaded.editor().getFrame());
    if (!frame) return state.SkipWithError("the editor draws without OpenGL");
    // What opening left to draw is drawn before the clock comes to rest.
    for (int i = 0; i < 4 * OGLFrame::kQuietTicksBeforeRest && !frame->getRender()->displayLinkResting(); ++i) {
        loaded.editor().idle();
        frame->idleStep();
        loaded.clock.fire();
    }
    for (auto _ : state) {
        loaded.editor().idle();
        frame->idleStep();
        loaded.clock.fire();
    }
    if (frame->hasAreasToDraw()) state.SkipWithError("the idle steps found something to draw");
    loaded.editor().close();
}
BENCHMARK(BM_MasterEditorIdleStep)->Unit(benchmark::kMicrosecond);
