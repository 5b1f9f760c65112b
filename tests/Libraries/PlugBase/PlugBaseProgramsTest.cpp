// Programs, A/B slots and the host hooks of the effect base.
#include <gtest/gtest.h>

#include "PlugBaseTestEffect.h"

namespace {

TEST(PlugBasePrograms, SetProgramAppliesSnappedValuesAndTellsTheHost)
{
    TestHost host;
    TestEffect effect(2, 0, &host);
    effect.setCurrentProgramIndex(1);
    effect.setParameter(kMode, 0.43f);  // stored as given
    effect.setParameter(kGain, 0.75f);
    effect.setCurrentProgramIndex(0);
    EXPECT_FLOAT_EQ(effect.program(1).values[kMode], 0.43f);

    host.calls.clear();
    // Selecting the program applies its values snapped to each curve, and kGain 0.75 becomes -12 +
    // 0.75 × 24 = 6 dB.
    effect.setProgram(1);
    EXPECT_EQ(effect.getProgram(), 1);
    EXPECT_FLOAT_EQ(effect.program(1).values[kMode], 0.4f);  // snapped to its step
    EXPECT_FLOAT_EQ(effect.getParameter(kMode), 0.4f);
    EXPECT_FLOAT_EQ(effect.getPlain(kGain), 6.0f);
    EXPECT_FALSE(effect.isLoading());

    // One notice, no edit per value (a host writing automation would record
    // a point on every lane): the host reads the values anew.
    const auto vendorCalls = host.callsOf(audioMasterVendorSpecific);
    ASSERT_EQ(vendorCalls.size(), 1u);
    // A vendor-specific notice with the 'prch' code; its value here is 1, with program 1 just
    // chosen.
    EXPECT_EQ(vendorCalls[0].index, fourCharCode('p', 'r', 'c', 'h'));
    EXPECT_EQ(vendorCalls[0].value, 1);
    EXPECT_EQ(vendorCalls[0].opt, 0.0f);  // not a state load
    EXPECT_EQ(host.callsOf(audioMasterAutomate).size(), 0u);
    EXPECT_EQ(host.callsOf(audioMasterBeginEdit).size(), 0u);
    EXPECT_EQ(host.callsOf(audioMasterEndEdit).size(), 0u);

    // Two programs exist, so index 2 is out of range and the current program stays 1.
    effect.setProgram(2);  // out of range: ignored
    EXPECT_EQ(effect.getProgram(), 1);
}

TEST(PlugBasePrograms, NamesAreCutTo63Characters)
{
    TestEffect effect;
    const std::string longName(80, 'x');
    // 80 characters are cut to 63, keeping room for the terminating zero.
    effect.setProgramName(const_cast<char*>(longName.c_str()));
    char text[PlugProgram::kNameSize];
    effect.getProgramName(text);
    EXPECT_EQ(std::string(text), std::string(63, 'x'));
    effect.setProgramNameIndexed("Second", 1);
    EXPECT_TRUE(effect.getProgramNameIndexed(0, 1, text));
    EXPECT_STREQ(text, "Second");
    // Program 2 does not exist with two programs, so the read fails; the write to program 5 below
    // must simply do nothing harmful to the test.
    EXPECT_FALSE(effect.getProgramNameIndexed(0, 2, text));
    effect.setProgramNameIndexed("Nowhere", 5);
}

TEST(PlugBasePrograms, ABSwitchParameterLoadsTheChosenSlot)
{
    TestHost host;
    TestEffect effect(1, 2, &host);
    auto* editor = new RecordingEditor;
    effect.setEditor(editor);
    effect.setABSwitchParameter(kABSwitch);

    effect.setParameter(kGain, 0.75f);  // slot 0
    // Slot 1 takes a copy of the slot-0 values, and after loading it later sets write into slot 1
    // while slot 0 keeps 0.75.
    effect.storeABSlot(1);
    effect.loadABSlot(1);
    EXPECT_EQ(effect.getCurrentABSlot(), 1);
    effect.setParameter(kGain, 0.25f);  // now slot 1
    EXPECT_FLOAT_EQ(effect.abSlot(1).values[kGain], 0.25f);
    EXPECT_FLOAT_EQ(effect.abSlot(0).values[kGain], 0.75f);

    editor->shown.clear();
    // Selecting slot 0 restores its kGain of 0.75 and sets the switch parameter's plain value to
    // 0.
    effect.selectABSlot(0);
    EXPECT_EQ(effect.getCurrentABSlot(), 0);
    EXPECT_FLOAT_EQ(effect.getParameter(kGain), 0.75f);
    EXPECT_FLOAT_EQ(effect.getPlain(kABSwitch), 0.0f);
    // The editor sees every other parameter, then the switch itself.
    ASSERT_FALSE(editor->shown.empty());
    EXPECT_EQ(editor->shown.back().index, kABSwitch);

    // The value of the current slot behaves like any other parameter.
    effect.setParameter(kABSwitch, 0.0f);
    EXPECT_EQ(effect.getCurrentABSlot(), 0);
    effect.loadABSlot(2);  // out of range: ignored
    EXPECT_EQ(effect.getCurrentABSlot(), 0);
}

TEST(PlugBaseHooks, SampleRateResumeAndOfflineMode)
{
    TestHost host;
    TestEffect effect(1, 0, &host);
    // A zero rate is ignored: no refresh, and the rate keeps 44100.
    effect.setSampleRate(0.0f);
    EXPECT_EQ(effect.singleRefreshes, 0);
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    effect.setSampleRate(48000.0f);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.singleRefreshes, 1);

    effect.setParameter(kGain, 0.5f);
    effect.setParameter(kGain, 0.6f);
    const int fullBefore = effect.fullRefreshes;
    // The host reports the offline level, so resume switches the effect offline, tells the
    // subclass once and asks the host for MIDI.
    host.processLevel = kVstProcessLevelOffline;
    effect.resume();
    EXPECT_TRUE(effect.isOffline());
    EXPECT_EQ(effect.offlineChanges, std::vector<bool>{true});
    ASSERT_EQ(host.callsOf(audioMasterWantMidi).size(), 1u);
    EXPECT_EQ(host.callsOf(audioMasterWantMidi)[0].value, 1);
    // The first set after a resume asks for a full refresh again.
    effect.setParameter(kGain, 0.7f);
    EXPECT_EQ(effect.fullRefreshes, fullBefore + 2);

    host.processLevel = kVstProcessLevelRealtime;
    // A block processed at the realtime level switches back, which the subclass sees as a second,
    // false notice.
    effect.processReplacing(nullptr, nullptr, 0);
    EXPECT_EQ(effect.offlineChanges, (std::vector<bool>{true, false}));
}

// One pin layout with the host vendor string and the flags and arrangements expected for input 0
// and output 0.
struct PinCase {
    int32_t inputs, outputs;
    const char* hostVendor;
    int32_t inputFlags, inputArrangement, outputFlags, outputArrangement;
};

TEST(PlugBaseHooks, PinProperties)
{
    // The flags use the standard VST 2 pin bits: 7 is active, stereo and speaker arrangement; the
    // two named hosts get 3 on stereo inputs, without the speaker bit; mono gets 5, without the
    // stereo bit.
    const PinCase cases[] = {
        {2, 2, "Test Host", 7, kSpeakerArrStereo, 7, kSpeakerArrStereo},
        {2, 2, "Ableton", 3, kSpeakerArrStereo, 7, kSpeakerArrStereo},
        {2, 2, "Cakewalk, Inc", 3, kSpeakerArrStereo, 7, kSpeakerArrStereo},
        {1, 1, "Test Host", 5, kSpeakerArrMono, 5, kSpeakerArrMono},
        {3, 2, "Test Host", 7, kSpeakerArr30Music, 7, kSpeakerArrStereo},
    };
    for (const PinCase& c : cases) {
        TestHost host;
        host.vendor = c.hostVendor;
        TestEffect effect(1, 0, &host);
        effect.setNumInputs(c.inputs);
        effect.setNumOutputs(c.outputs);
        VstPinProperties pin{};
        ASSERT_TRUE(effect.getInputProperties(0, &pin));
        EXPECT_STREQ(pin.label, "Input 1");
        EXPECT_EQ(pin.flags, c.inputFlags) << c.hostVendor;
        EXPECT_EQ(pin.arrangementType, c.inputArrangement);
        ASSERT_TRUE(effect.getOutputProperties(0, &pin));
        EXPECT_STREQ(pin.label, "Output 1");
        EXPECT_EQ(pin.flags, c.outputFlags);
        EXPECT_EQ(pin.arrangementType, c.outputArrangement);
        // A pin index equal to the pin count is out of range.
        EXPECT_FALSE(effect.getInputProperties(c.inputs, &pin));
        EXPECT_FALSE(effect.getOutputProperties(c.outputs, &pin));
    }
}

TEST(PlugBaseHooks, NamesAndDeclarations)
{
    TestEffect effect;
    char text[64] = {};
    EXPECT_TRUE(effect.getVendorString(text));
    EXPECT_STREQ(text, "KyrrAudio");
    EXPECT_TRUE(effect.getEffectName(text));
    EXPECT_STREQ(text, "Test Effect");
    EXPECT_EQ(effect.getPlugCategory(), kPlugCategEffect);
    // -1 is the answer when the effect gives no gain reduction.
    EXPECT_EQ(effect.getGainReduction(0), -1.0f);
    const AEffect* record = effect.getAeffect();
    EXPECT_EQ(record->numInputs, 2);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_NE(record->flags & effFlagsCanMono, 0);
    EXPECT_NE(record->flags & effFlagsCanDoubleReplacing, 0);
    EXPECT_NE(record->flags & effFlagsProgramChunks, 0);
    ASSERT_EQ(effect.getChannelNames().size(), 2u);
    EXPECT_EQ(effect.getChannelNames()[1].alternativeName, "Side");
    // No unit name is given for index 0.
    EXPECT_EQ(effect.getUnitName(0), nullptr);
}

}  // namespace
