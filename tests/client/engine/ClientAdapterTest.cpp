// The client in a host through the VST3 adapter: the notes of a block and
// the MIDI controllers the host hands as mapped parameters reach the event
// road in frame order, repeated values included.
#include "Libraries/vst3wrap/VST3Wrap.h"
#include "client/engine/Plug.h"
#include "tests/client/engine/TestMaster.h"
#include "tests/support/ManualIdleTimer.h"
#include "tests/support/ProcessCall.h"
#include "tools/orvix-host/HostObjects.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace midiclient;

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new Plug(audioMaster); }

namespace {

// MIDI channel 2 (index 1): a member channel of MPE Zone 1.
constexpr int kChannel = 1;

class ClientInAdapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(master.loaded()) << "ORVIX_LIBRARY must name the built library";
        wrap = new VST3Wrap;
        ASSERT_EQ(wrap->initialize(&hostApp), kResultOk);
        ProcessSetup s{kRealtime, kSample32, kFrames, 48000};
        ASSERT_EQ(wrap->setupProcessing(s), kResultOk);
        master.publishTwelveTet();
        set(kRetuningMethod, kMethodMidiPB);
        set(kVoiceMode, kVoiceModeMPE);
        set(kMPEReceive, 1);
        set(kMPEVoices, 15);
        set(kInstPBUpRange, 48);
        set(kInstPBDownRange, 48);
        run();
        run();
    }
    void TearDown() override
    {
        wrap->terminate();
        wrap->release();
    }
    Plug& plug() { return *static_cast<Plug*>(wrap->getEffect()); }
    void set(int index, float plain) { plug().setParameter(index, plug().toNormalised(index, plain)); }

    // A point of a mapped MIDI controller of kChannel.
    void controller(int number, int value, int32 frame)
    {
        int32 index;
        changes.addParameterData(VST3Wrap::kControllerId + kChannel * 128 + ParamID(number), index)
            ->addPoint(frame, value / 127.0, index);
    }
    void bend(double value, int32 frame)
    {
        int32 index;
        changes.addParameterData(VST3Wrap::kPitchBendId + kChannel, index)->addPoint(frame, value, index);
    }
    void note(int16 key, int32 frame, bool on)
    {
        Event e{};
        e.sampleOffset = frame;
        e.type = on ? Event::kNoteOnEvent : Event::kNoteOffEvent;
        if (on)
            e.noteOn = {kChannel, key, 0.0f, 100 / 127.0f, 0, -1};
        else
            e.noteOff = {kChannel, key, 0.0f, -1, 0.0f};
        in.addEvent(e);
    }
    // One process call with the notes and points given since the last; of
    // no samples, a host's parameter flush.
    void run(int32 frames = kFrames)
    {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* channels[2] = {left.data(), right.data()};
        out.clear();
        processCall(*wrap, channels, channels, frames, {.in = &in, .out = &out, .changes = &changes});
        in.clear();
        changes.clear();
    }
    // The pitch bends the client sent on kChannel in the last call, as 14-bit values.
    std::vector<int> sentBends() const
    {
        std::vector<int> bends;
        for (const Event& e : out.events)
            if (e.type == Event::kLegacyMIDICCOutEvent && e.midiCCOut.controlNumber == 129 &&
                e.midiCCOut.channel == kChannel)
                bends.push_back(e.midiCCOut.value | e.midiCCOut.value2 << 7);
        return bends;
    }

    static constexpr int32 kFrames = 64;
    ManualIdleTimer idleTimer;  // before the effect, which joins the timer when made
    TestMaster master;
    host::HostApplication hostApp;
    host::EventList in, out;
    host::ParameterChanges changes;
    VST3Wrap* wrap = nullptr;
};

}  // namespace

// An RPN message names its parameter with the same two controller values
// every time: a second pitch-bend sensitivity message is heard whole.
TEST_F(ClientInAdapter, ARepeatedRpnMessageSetsTheWheelRangeAgain)
{
    const int messages[][2] = {{48, 50}, {24, 0}};
    const float ranges[] = {48.5f, 24.0f};
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        controller(101, 0, 0);
        controller(100, 0, 1);
        controller(6, messages[m][0], 2);
        controller(38, messages[m][1], 3);
        run();
        EXPECT_NEAR(plug().getPlain(kPBUpRange), ranges[m], 1e-3);
        EXPECT_NEAR(plug().getPlain(kPBDownRange), ranges[m], 1e-3);
    }
}

// Values a host set through the controller alone (a project's stored
// controller values) leave no echo to expect: the player's first message
// naming the same RPN parameter is heard whole.
TEST_F(ClientInAdapter, AnRpnMessageAfterTheSameValuesSetThroughTheControllerSetsTheWheelRange)
{
    const std::pair<ParamID, double> stored[] = {{101, 0.0}, {100, 0.0}, {7, 100 / 127.0}};
    for (auto [number, value] : stored)
        wrap->setParamNormalized(VST3Wrap::kControllerId + kChannel * 128 + number, value);
    run();
    controller(101, 0, 0);
    controller(100, 0, 1);
    controller(6, 48, 2);
    run();
    EXPECT_NEAR(plug().getPlain(kPBUpRange), 48.0f, 1e-3);
    EXPECT_NEAR(plug().getPlain(kPBDownRange), 48.0f, 1e-3);
}

// A host's parameter flush is a call of no samples: a member channel's bend
// it carries, and the bend it leaves pending, go out at its only frame.
TEST_F(ClientInAdapter, AFlushCallsBendGoesOutAtFrameZero)
{
    note(60, 0, true);
    run();
    bend(0.75, 0);
    run(0);
    ASSERT_FALSE(sentBends().empty());
    for (const Event& e : out.events) EXPECT_EQ(e.sampleOffset, 0);
    note(60, 0, false);
    run();
}

// A member channel's bend after its note-on bends the note: in the note's
// block, at the note's frame (it replaces the bend pending after the note)
// or later (the note-on, which resets the channel's wheel, comes first), or
// in a later block with the value the channel's last note had.
TEST_F(ClientInAdapter, ABendAfterItsNoteOnBendsTheNote)
{
    set(kPBUpRange, 48);
    set(kPBDownRange, 48);
    run();
    const struct {
        const char* what;
        int32 frame;
        bool sameBlock;
    } cases[] = {{"at the note's frame", 10, true}, {"later in the block", 20, true}, {"next block", 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        note(60, 10, true);
        if (!c.sameBlock) run();
        bend(0.75, c.frame);  // half the wheel up: 24 semitones
        run();
        const std::vector<int> bends = sentBends();
        ASSERT_FALSE(bends.empty());
        EXPECT_GT(bends.back(), 8192 + 4000);
        note(60, 0, false);
        run();
    }
}
