// Poly pitch-bend retuning of a dense stream: 16 channels, 1,000 note events
// per second, 48 kHz in 64-sample blocks. One iteration is one second of
// audio; the target is under 0.5 % of one core, i.e. under 5 ms per iteration.
#include "tests/client/engine/DenseStream.h"
#include "tests/client/engine/TestMaster.h"

#include <benchmark/benchmark.h>

using namespace midiclient;

static void PolyPitchBendDenseStream(benchmark::State& state)
{
    TestMaster master;
    if (!master.loaded()) {
        state.SkipWithError("ORVIX_LIBRARY must name the built library");
        return;
    }
    for (int k = 0; k < 128; ++k) master.detune(k, (k % 7) * 9.0 - 27.0);
    master.publish();
    Plug plug(&CountingHost::callback);
    auto set = [&](int index, float plain) { plug.setParameter(index, plug.toNormalised(index, plain)); };
    set(kRetuningMethod, kMethodMidiPB);
    set(kVoiceMode, kVoiceModePoly);
    set(kChanLo, 0);
    set(kChanHi, 15);
    DenseStream stream(plug);
    for (int i = 0; i < 100; ++i) stream.block();
    const int blocksPerSecond = static_cast<int>(DenseStream::kRate / DenseStream::kBlock);
    for (auto _ : state)
        for (int i = 0; i < blocksPerSecond; ++i) stream.block();
    state.SetLabel("one second of audio per iteration");
}
BENCHMARK(PolyPitchBendDenseStream)->Unit(benchmark::kMillisecond);
