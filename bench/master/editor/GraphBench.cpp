// A whole redraw of the line graph and of the circle graph for a scale of
// 2,047 steps with all 99 harmonics shown, through EGL on Mesa's software
// renderer: the scale is read again, every marker and harmonic rebuilt and
// everything drawn, as after an edit.
#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/LineGraph.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "tests/Platform/gl/GLTestSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <mutex>
#include <string>

namespace {

using namespace rareri;

std::string edo2047()
{
    std::string text = "! big.scl\n2047 equal steps\n2047\n";
    for (int s = 1; s <= 2047; ++s) text += std::to_string(1200.0 * s / 2047) + "\n";
    return text;
}

// drawing: the whole frame; else only the re-reading and rebuilding.
template <class View>
void redraw(benchmark::State& state, int width, int height, bool drawing = true)
{
    Plug plug(nullptr);
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        if (!active->definition.importText("big.scl", edo2047())) {
            state.SkipWithError("the scale was not read");
            return;
        }
    }
    std::array<float, 2049> widths{};
    widths.fill(9);
    ManualFrameClock clock;
    auto* frame = new OGLFrame(CRect(0, 0, width, height), nullptr, nullptr, nullptr, testFont());
    if (!frame->getRender()) {
        state.SkipWithError("no OpenGL surface");
        frame->forget();
        return;
    }
    auto* view = new View(CRect(0, 0, width, height), nullptr, -1, testFont(), plug, widths.data(), 10);
    HarmonicSettings harmonics;
    harmonics.numbers.assign(99, true);
    view->setHarmonics(harmonics);
    frame->addView(view);
    clock.fire();
    state.counters["steps"] = double(view->stepMarkerList().size() - 1);
    state.counters["harmonics"] = double(view->harmonicMarkerList().size());
    for (auto _ : state) {
        view->invalidate(true);
        if (!drawing) {
            view->rebuildNow();
            continue;
        }
        frame->invalid();
        clock.fire();
    }
    frame->forget();
}

}  // namespace

static void BM_LineGraphRedraw2047StepsWith99Harmonics(benchmark::State& state)
{
    redraw<LineGraph>(state, 944, 135);
}
BENCHMARK(BM_LineGraphRedraw2047StepsWith99Harmonics)->Unit(benchmark::kMillisecond);

static void BM_CircleGraphRedraw2047StepsWith99Harmonics(benchmark::State& state)
{
    redraw<CircleGraph>(state, 456, 398);
}
BENCHMARK(BM_CircleGraphRedraw2047StepsWith99Harmonics)->Unit(benchmark::kMillisecond);

static void BM_LineGraphRebuildOnly2047StepsWith99Harmonics(benchmark::State& state)
{
    redraw<LineGraph>(state, 944, 135, false);
}
BENCHMARK(BM_LineGraphRebuildOnly2047StepsWith99Harmonics)->Unit(benchmark::kMillisecond);

// What a frame of the line graph's size costs with nothing in it.
static void BM_EmptyFrame944x135(benchmark::State& state)
{
    ManualFrameClock clock;
    auto* frame = new OGLFrame(CRect(0, 0, 944, 135), nullptr, nullptr, nullptr, testFont());
    if (!frame->getRender()) {
        state.SkipWithError("no OpenGL surface");
        frame->forget();
        return;
    }
    clock.fire();
    for (auto _ : state) {
        frame->invalid();
        clock.fire();
    }
    frame->forget();
}
BENCHMARK(BM_EmptyFrame944x135)->Unit(benchmark::kMillisecond);
