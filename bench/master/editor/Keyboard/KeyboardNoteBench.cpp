// A click on a key of the on-screen keyboard to the preview synth's note-on:
// the press posts the mouse-note record, the engine's edit worker applies it
// (the note joins the synth's queue), and the next audio block starts the
// voice. The time measured is the press to the note waiting in the synth's
// queue; it must stay well inside one audio block (128 frames at 48 kHz is
// 2.67 ms), so that the note sounds from the next block on.
#include "master/editor/Keyboard/Keyboard.h"
#include "master/engine/Plug.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

namespace {

using namespace rareri;

void KeyboardClickToNoteOn(benchmark::State& state)
{
    Plug plug(nullptr);
    plug.setSampleRate(48000);
    Keyboard keyboard(CRect(0, 0, 944, 124), nullptr, nullptr, nullptr, plug);
    // A white key near the left of the view.
    CPoint key(200, Keyboard::kKeyTop + 70);
    if (keyboard.noteUnder(key) < 0) {
        state.SkipWithError("no key under the pointer");
        return;
    }
    std::array<float, 128> left{}, right{};
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state) {
        const auto pressed = std::chrono::steady_clock::now();
        keyboard.onMouseDown(key, kLButton);
        plug.waitUntilWorkApplied();
        const auto queued = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(queued - pressed).count());
        // The next block starts the voice.
        plug.processReplacing(nullptr, outputs, int32_t(left.size()));
        if (plug.previewSynth().soundingCount() == 0) {
            state.SkipWithError("the click started no voice");
            return;
        }
        keyboard.onMouseUp(key, kLButton);
        plug.waitUntilWorkApplied();
        plug.processReplacing(nullptr, outputs, int32_t(left.size()));
    }
}
BENCHMARK(KeyboardClickToNoteOn)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
