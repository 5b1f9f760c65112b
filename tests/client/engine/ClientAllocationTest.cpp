// Once running, the client's audio-thread work allocates nothing and waits
// for no lock: a dense pitch-bend stream, dumps (to the host and to an open
// MIDI port), panic and settings changes included.
#include "tests/client/engine/DenseStream.h"
#include "tests/client/engine/TestMaster.h"
#include "tests/support/AudioThreadCounters.h"

#include <gtest/gtest.h>

using namespace midiclient;

namespace {

// A port that only counts what it is sent: it allocates nothing itself.
struct CountingPort : MidiPort {
    long messages = 0;
    int openIndex = -1;
    int portCount() override { return 1; }
    std::string portName(int index) override { return index == 0 ? "Counting" : ""; }
    bool open(int index, const std::string&) override
    {
        openIndex = index;
        return index == 0;
    }
    void close() override { openIndex = -1; }
    bool isOpen() const override { return openIndex >= 0; }
    bool send(const unsigned char*, std::size_t) override
    {
        ++messages;
        return true;
    }
};

}  // namespace

TEST(ClientAllocation, ProcessAllocatesNothingAndWaitsForNoLock)
{
    TestMaster master;
    ASSERT_TRUE(master.loaded());
    for (int k = 0; k < 128; ++k) master.detune(k, (k % 7) * 9.0 - 27.0);
    master.publish();
    Plug plug(&CountingHost::callback);
    auto port = std::make_unique<CountingPort>();
    CountingPort* countingPort = port.get();
    plug.setOutputPort(std::move(port));
    DenseStream stream(plug);
    auto set = [&](int index, float plain) { plug.setParameter(index, plug.toNormalised(index, plain)); };

    struct Setting {
        int method;
        int mode;
        int sysexMode;
        bool toPort;
    };
    const Setting settings[] = {
        {kMethodMidiPB, kVoiceModePoly, 0, false},  {kMethodMidiPB, kVoiceModeMono, 0, false},
        {kMethodMidiPB, kVoiceModeMPE, 0, false},   {kMethodVstDetune, kVoiceModePoly, 0, false},
        {kMethodFb01, kVoiceModePoly, 0, false},    {kMethodMtsSysex, kVoiceModePoly, kSysexSingleNote, false},
        {kMethodWaldorf, kVoiceModePoly, 0, false}, {kMethodMtsSysex, kVoiceModePoly, kSysexBulk, true},
        {kMethodWaldorf, kVoiceModePoly, 0, true},
    };
    for (const Setting& s : settings) {
        ASSERT_TRUE(plug.openOutputPort(s.toPort ? 0 : -1, "Counting"));
        set(kRetuningMethod, static_cast<float>(s.method));
        set(kVoiceMode, static_cast<float>(s.mode));
        set(kSysexMode, static_cast<float>(s.sysexMode));
        set(kGlideTriggerMode, kGlideAlways);
        set(kGlideTime, 0.05f);
        for (int i = 0; i < 200; ++i)  // warm up: event lists reach their working size
            stream.block();
        audiothread::reset();
        for (int i = 0; i < 2000; ++i) {
            if (i == 500) master.publish();  // a retune: refresh, dump or continuous bends
            if (i == 900) plug.requestPanic(i % 3);
            if (i == 1200) plug.requestPanic(2);  // a 12-TET dump
            audiothread::CountingScope audioThread;
            stream.block();
        }
        EXPECT_EQ(audiothread::allocations.load(), 0) << "method " << s.method << " mode " << s.mode;
        EXPECT_EQ(audiothread::blockingLocks.load(), 0) << "method " << s.method << " mode " << s.mode;
    }
    EXPECT_GT(CountingHost::events, 0);
    EXPECT_GT(countingPort->messages, 0);
}
