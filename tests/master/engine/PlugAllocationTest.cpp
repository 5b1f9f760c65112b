// Once running, the master's audio thread allocates nothing: host MIDI into
// the macro record and the synth, MIDI from the rings to the host, the
// preview synth and the bypass fade.
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/AudioThreadCounters.h"

#include <array>

using namespace rareri;

namespace {

// Registered at static initialisation, so the private home is set up before any test runs. gtest
// takes ownership of the environment.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Answers every host callback with 0.
intptr_t quietHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

// The arrays live in the object and are rewritten in place, so building a block of host events
// allocates nothing.
struct HostBlock {
    std::array<VstMidiEvent, 4> events{};
    VstEvents list{};
    std::array<VstEvent*, 4> slots{};

    VstEvents* make(int block)
    {
        const auto key = static_cast<char>(36 + block % 60);
        // The note-on key runs 36..95. The note-off key is offset by 50 within the same range.
        // Sustain (CC 64) is on for the first 50 of every 100 blocks, and the bend's high byte is
        // block % 128.
        const char messages[4][3] = {{static_cast<char>(0x90), key, 100},
                                     {static_cast<char>(0x80), static_cast<char>(36 + (block + 50) % 60), 0},
                                     {static_cast<char>(0xB0), 64, static_cast<char>(block % 100 < 50 ? 127 : 0)},
                                     {static_cast<char>(0xE0), 0, static_cast<char>(block % 128)}};
        for (size_t i = 0; i < events.size(); ++i) {
            events[i] = VstMidiEvent{};
            events[i].type = kVstMidiType;
            events[i].byteSize = sizeof(VstMidiEvent);
            events[i].deltaFrames = static_cast<int32_t>(i * 9);
            std::copy(messages[i], messages[i] + 3, events[i].midiData);
        }
        // The adapter hands over one event per call.
        list.numEvents = 1;
        // block % 4 picks the message, so successive calls cycle through note-on, note-off,
        // sustain and bend.
        list.events[0] = reinterpret_cast<VstEvent*>(&events[static_cast<size_t>(block % 4)]);
        return &list;
    }
};

}  // namespace

TEST(PlugAllocation, AudioThreadAllocatesNothing)
{
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    Plug plug(&quietHost);
    waitForWorker(plug);
    std::array<float, 64> left{}, right{};
    float* outputs[2] = {left.data(), right.data()};
    HostBlock host;
    // Each audio block hands over two single-event lists, events 2i and 2i+1, then renders 64
    // frames with no inputs.
    auto block = [&](int i) {
        for (int call = 0; call < 2; ++call) plug.processEvents(host.make(i * 2 + call));
        plug.processReplacing(nullptr, outputs, 64);
    };
    // Each warm-up block also pushes a note-on into the host MIDI ring.
    for (int i = 0; i < 300; ++i) {  // warm up: lists and queues reach their working size
        plug.hostMidiRing.push(InternalMidiEvent{0x90, static_cast<uint8_t>(i % 128), 1});
        block(i);
        waitForWorker(plug);
    }
    for (int i = 0; i < 2000; ++i) {
        if (i % 10 == 0) plug.hostMidiRing.push(InternalMidiEvent{0x80, static_cast<uint8_t>(i % 128), 0});
        // Halfway through, bypass is switched on under counting. The final bypassFade of 0 shows
        // the fade ran to its end.
        if (i == 1000) {
            plug.setParameter(kParamBypass, 1.0f);
            plug.postEntry(makePlainEntry(kEDLBypassRequest));
        }
        // Counting covers only the audio block. waitForWorker runs outside it, so the worker's
        // allocations are not counted.
        audiothread::counting = true;
        block(i);
        audiothread::counting = false;
        waitForWorker(plug);  // the records come back as spares
    }
    EXPECT_EQ(audiothread::allocations.load(), 0);
    EXPECT_EQ(audiothread::blockingLocks.load(), 0);
    EXPECT_EQ(plug.bypassFade.load(), 0);
}

TEST(PlugAllocation, ExhaustedSparesKeepMessagesWaitingWithoutAllocating)
{
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    Plug plug(&quietHost);
    waitForWorker(plug);
    plug.setHold(true, nullptr);  // no record comes back as a spare meanwhile
    HostBlock host;
    audiothread::reset();
    audiothread::counting = true;
    // With spares held back, 300 events exhaust them. The test expects none to allocate and none
    // to be dropped: the messages wait until the hold is released.
    for (int i = 0; i < 300; ++i) plug.processEvents(host.make(i));
    audiothread::counting = false;
    plug.setHold(false, nullptr);
    waitForWorker(plug);
    EXPECT_EQ(audiothread::allocations.load(), 0);
    EXPECT_EQ(audiothread::blockingLocks.load(), 0);
    EXPECT_EQ(plug.droppedAudioRecords.load(), 0u);
}
