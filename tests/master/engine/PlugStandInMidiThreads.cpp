// The master in a host through the VST3 adapter, with a host that moves a
// MIDI stand-in parameter ("CC1") through the controller on its UI thread
// while the audio thread plays notes: the master handles MIDI on the audio
// thread only, so its kept-back MIDI record, the preview synth's host queue
// and the learn spares are never touched by two threads (run under the
// thread sanitizer too).
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/vst3wrap/VST3Wrap.h"
#include "tests/support/ProcessCall.h"
#include "tools/orvix-host/HostObjects.h"

#include <atomic>
#include <thread>
#include <vector>

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new rareri::Plug(audioMaster); }

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

constexpr int32 kFrames = 64;

class StandInMidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        wrap = new VST3Wrap;
        ASSERT_EQ(wrap->initialize(&hostApp), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, kFrames, 48000};
        ASSERT_EQ(wrap->setupProcessing(setup), kResultOk);
        wrap->setActive(true);
    }
    void TearDown() override
    {
        wrap->setActive(false);
        wrap->terminate();
        wrap->release();
    }

    // One block with a note switched on or off.
    void block(bool noteOn)
    {
        Event e{};
        e.type = noteOn ? Event::kNoteOnEvent : Event::kNoteOffEvent;
        if (noteOn)
            e.noteOn = {0, 60, 0, 0.8f, 0, -1};
        else
            e.noteOff = {0, 60, 0, -1, 0};
        host::EventList in;
        in.events.push_back(e);
        host::EventList out;
        float* inPtr[2] = {silence[0].data(), silence[1].data()};
        float* outPtr[2] = {output[0].data(), output[1].data()};
        processCall(*wrap, inPtr, outPtr, kFrames, {.in = &in, .out = &out});
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    host::HostApplication hostApp;
    VST3Wrap* wrap = nullptr;
    std::vector<float> silence[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<float> output[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
};

TEST_F(StandInMidi, ControllerValuesFromTheHostsUiThreadWaitForTheAudioThread)
{
    std::atomic<bool> done{false};
    std::thread ui([this, &done] {
        for (int i = 1; i <= 400; ++i) {
            wrap->setParamNormalized(VST3Wrap::kControllerId + 1, (i % 128) / 127.0);
            if (i % 8 == 0) std::this_thread::yield();
        }
        done = true;
    });
    bool on = true;
    while (!done) {
        block(on);
        on = !on;
    }
    ui.join();
    block(false);
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(VST3Wrap::kControllerId + 1), (400 % 128) / 127.0);
    waitForWorker(*static_cast<Plug*>(wrap->getEffect()));
}

}  // namespace
