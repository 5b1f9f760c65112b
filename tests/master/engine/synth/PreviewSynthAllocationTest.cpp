// Once running, the preview synth's audio path allocates nothing: notes,
// controllers, table changes and settings included.
#include "tests/master/engine/synth/SynthTestSupport.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <array>

TEST(PreviewSynthAllocation, RenderAllocatesNothing)
{
    PreviewSynth synth;
    synth.setSampleRate(48000);
    std::array<float, 64> left{}, right{};
    float* outputs[2] = {left.data(), right.data()};
    std::array<double, 128> table{};
    table.fill(261.0);

    // Only the loop is counted: the synth, its sample rate and the buffers are all set up before
    // counting starts.
    counting = true;
    // Over 3000 blocks of 64 frames the key walks all 128 keys and the sustain pedal flips every
    // 100 blocks. Note-offs come every third block and queued notes every seventh. The mode steps
    // through -1, 0, 1, 2, 3 every 500 blocks, so block 2500 gives -1 again.
    for (int block = 0; block < 3000; ++block) {
        const auto key = static_cast<uint8_t>(block % 128);
        synth.enqueueHostEvent(midiEvent(0x90, key, 100, block % 64));
        synth.enqueueHostEvent(midiEvent(0xB0, 64, block % 200 < 100 ? 127 : 0, 3));
        if (block % 3 == 0) synth.enqueueHostEvent(midiEvent(0x80, static_cast<uint8_t>((block + 70) % 128), 0, 5));
        if (block % 7 == 0) synth.enqueueNote(midiEvent(0x91, key, 90));
        if (block % 500 == 0) synth.setMode(block / 500 % 5 - 1);
        if (block % 300 == 0) synth.setReleaseTime(0.05);
        // Blocks 0, 200, 400 and so on set the table with -1; blocks 100, 300 and so on set it for
        // channel 2.
        if (block % 100 == 0) synth.setTuningTable(table.data(), block % 200 == 0 ? -1 : 2);
        synth.render(outputs, 2, 64);
    }
    counting = false;
    // A single allocation inside the counted loop fails the test.
    EXPECT_EQ(allocations.load(), 0);
}
