// The preview synth with all 64 voices sounding at 48 kHz in 64-sample
// blocks, per waveform. "core_percent" is the CPU time per second of audio,
// in percent of one core (the target is under 2).
#include "master/engine/synth/PreviewSynth.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;

void BM_PreviewSynth64Voices(benchmark::State& state)
{
    PreviewSynth synth;
    synth.setSampleRate(kRate);
    synth.setMode(static_cast<int>(state.range(0)));
    std::array<double, 128> table{};
    for (int k = 0; k < 128; ++k) table[static_cast<size_t>(k)] = 261.63 * std::pow(2.0, (k - 60) / 19.0);
    synth.setTuningTable(table.data(), -1);
    std::array<float, kBlock> left{}, right{};
    float* outputs[2] = {left.data(), right.data()};
    synth.render(outputs, 2, kBlock);
    for (int key = 32; key < 32 + PreviewSynth::kVoices; ++key) synth.noteOn(key, 0, 100);
    for (int i = 0; i < 100; ++i) synth.render(outputs, 2, kBlock);  // past attack and decay

    for (auto _ : state) {
        synth.render(outputs, 2, kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    if (synth.soundingCount() != PreviewSynth::kVoices) state.SkipWithError("voices stopped sounding");
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kRate;
    state.counters["core_percent"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreviewSynth64Voices)->ArgName("mode")->DenseRange(0, 3);

}  // namespace
