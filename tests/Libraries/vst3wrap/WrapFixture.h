#pragma once
// An adapter around the test effect, driven directly through its VST3
// interfaces with the command-line host's own host objects.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Libraries/vst3wrap/VST3Wrap.h"
#include "tests/Libraries/vst3wrap/TestEffect.h"
#include "tests/support/ProcessCall.h"
#include "tools/orvix-host/HostObjects.h"

using namespace vst3;

// Builds one adapter; the per-channel flag is read by the effect's constructor.
inline VST3Wrap* makeWrap(bool perChannel = false)
{
    TestEffect::perChannelControllers = perChannel;
    auto* wrap = new VST3Wrap;
    TestEffect::perChannelControllers = false;
    return wrap;
}

class WrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wrap = makeWrap();
        ASSERT_EQ(wrap->initialize(&hostApp), kResultOk);
        wrap->setComponentHandler(&handler);
    }
    void TearDown() override
    {
        wrap->terminate();
        wrap->release();
    }
    TestEffect& effect() { return *static_cast<TestEffect*>(wrap->getEffect()); }

    void setup(int32 block = 64, int32 sampleSize = kSample32)
    {
        ProcessSetup s{kRealtime, sampleSize, block, 48000};
        ASSERT_EQ(wrap->setupProcessing(s), kResultOk);
    }

    // One 32-bit process call over stereo buffers of `frames` samples.
    tresult run(int32 frames, host::EventList* in = nullptr, host::EventList* out = nullptr,
                host::ParameterChanges* changes = nullptr, ProcessContext* context = nullptr, int32 channels = 2)
    {
        for (int c = 0; c < 2; ++c) {
            inBuf[c].assign(size_t(std::max(frames, 1)), 0.5f);
            outBuf[c].assign(size_t(std::max(frames, 1)), 0.0f);
            inPtr[c] = inBuf[c].data();
            outPtr[c] = outBuf[c].data();
        }
        return processCall(*wrap, inPtr, outPtr, frames,
                           {.in = in, .out = out, .changes = changes, .context = context, .channels = channels,
                            .mode = processMode});
    }

    static Event noteOn(int16 pitch, float velocity, float tuning, int32 offset = 0)
    {
        Event e{};
        e.type = Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn = {0, pitch, tuning, velocity, 0, -1};
        return e;
    }

    host::HostApplication hostApp;
    host::ComponentHandler handler;
    VST3Wrap* wrap = nullptr;
    int32 processMode = kRealtime;  // of the calls run makes
    std::vector<float> inBuf[2], outBuf[2];
    float* inPtr[2] = {};
    float* outPtr[2] = {};
};

// What the effect sends to the host, from whichever thread calls: one
// controller change, or a sysex message whose bytes the caller keeps.
inline void sendFromEffect(PlugBase& effect, VstEvent* event)
{
    VstEvents block{};
    block.numEvents = 1;
    block.events[0] = event;
    VST3Wrap::hostCallback(effect.getAeffect(), audioMasterProcessEvents, 0, 0, &block, 0);
}
inline void sendController(PlugBase& effect, int channel, int number, int value)
{
    VstMidiEvent m{};
    m.type = kVstMidiType;
    m.byteSize = sizeof m;
    m.midiData[0] = char(0xB0 | channel);
    m.midiData[1] = char(number);
    m.midiData[2] = char(value);
    sendFromEffect(effect, reinterpret_cast<VstEvent*>(&m));
}
inline void sendSysex(PlugBase& effect, char* bytes, int32_t size)
{
    VstMidiSysexEvent s{};
    s.type = kVstSysExType;
    s.byteSize = sizeof s;
    s.dumpBytes = size;
    s.sysexDump = bytes;
    sendFromEffect(effect, reinterpret_cast<VstEvent*>(&s));
}

inline std::string utf8(const char16_t* s)
{
    std::string out;
    for (; *s; ++s) out += char(*s);
    return out;
}
