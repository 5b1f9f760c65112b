// After setupProcessing, a process call allocates nothing: events in both
// directions (sysex included), parameter changes, MIDI pseudo-parameters and transport.

#include <cstring>

#include "tests/Libraries/vst3wrap/WrapFixture.h"
#include "tests/support/AudioThreadCounters.h"

TEST_F(WrapTest, ProcessAllocatesNothingAfterSetup)
{
    setup(64);
    wrap->setActive(1);
    wrap->setProcessing(1);
    // Host-side objects made up front.
    host::EventList in, out;
    out.events.reserve(256);
    for (int16 k = 0; k < 8; ++k) {
        Event e = noteOn(int16(60 + k), 0.8f, 12.5f, k);
        in.addEvent(e);
    }
    // A sysex message, which the effect echoes: its bytes must be kept for the
    // host without allocating.
    uint8 sysexBytes[] = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
    Event sysex{};
    sysex.type = Event::kDataEvent;
    sysex.data = {uint32(sizeof sysexBytes), DataEvent::kMidiSysEx, sysexBytes};
    in.addEvent(sysex);
    host::ParameterChanges changes;
    int32 index;
    changes.addParameterData(1, index)->addPoint(0, 0.4, index);
    changes.addParameterData(VST3Wrap::kControllerId + 7, index)->addPoint(0, 0.3, index);
    changes.addParameterData(VST3Wrap::kPitchBendId, index)->addPoint(0, 0.7, index);
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = 48000;
    context.tempo = 120;
    for (int c = 0; c < 2; ++c) {
        inBuf[c].assign(64, 0.5f);
        outBuf[c].assign(64, 0.0f);
    }
    run(64, &in, &out, &changes, &context);  // warm-up: first-use paths of the effect
    out.clear();

    audiothread::counting = true;
    for (int block = 0; block < 10; ++block) {
        out.clear();
        run(64, &in, &out, &changes, &context);
    }
    audiothread::counting = false;
    EXPECT_EQ(audiothread::allocations.load(), 0);
    // The echoes of the controllers (every value the host hands goes, a
    // repeated one too) and of the notes, then the sysex echo.
    ASSERT_EQ(out.events.size(), 11u);
    EXPECT_EQ(out.events[10].type, Event::kDataEvent);
    EXPECT_EQ(std::memcmp(out.events[10].data.bytes, sysexBytes, sizeof sysexBytes), 0);
}
