// The VST 2 effect base: the AEffect record reaches the effect's operations,
// and the effect's host notifications reach the host callback.
#include "Platform/vst2/AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One call to the host callback, with every argument kept, so tests can check what the effect
// sent.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

// Globals, because the host callback is a plain function with no context pointer; tests that
// inspect calls clear the list first.
std::vector<HostCall> hostCalls;
VstTimeInfo hostTime{};

// Answers GetTime with the address of hostTime, the process level with offline, and the vendor
// query by copying "Host Co" into ptr and returning 1; every other opcode returns 0.
intptr_t recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    hostCalls.push_back({opcode, index, value, ptr, opt});
    if (opcode == audioMasterGetTime) return reinterpret_cast<intptr_t>(&hostTime);
    if (opcode == audioMasterGetCurrentProcessLevel) return kVstProcessLevelOffline;
    if (opcode == audioMasterGetVendorString) std::strcpy(static_cast<char*>(ptr), "Host Co");
    return opcode == audioMasterGetVendorString ? 1 : 0;
}

class ProbeEffect : public AudioEffectX {
public:
    // Three programs and four parameters, which the record's numPrograms and numParams report.
    ProbeEffect() : AudioEffectX(recordingHost, 3, 4) {}
    void setParameter(int32_t index, float value) override
    {
        lastIndex = index;
        lastValue = value;
    }
    // Returns index / 10, so parameter 3 reads as 0.3, and the test can see which index arrived.
    float getParameter(int32_t index) override { return static_cast<float>(index) / 10.0f; }
    void processReplacing(float**, float**, int32_t frames) override { replacedFrames = frames; }
    void processDoubleReplacing(double**, double**, int32_t frames) override { doubleFrames = frames; }
    void resume() override { ++resumes; }
    bool getVendorString(char* text) override
    {
        std::strcpy(text, "Maker");
        return true;
    }
    int32_t canDo(char* text) override { return std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : 0; }

    int32_t lastIndex = -1;
    float lastValue = 0;
    int32_t replacedFrames = 0;
    int32_t doubleFrames = 0;
    int resumes = 0;
};

// Counts destructions through an int outside the editor, so the count can still be read after the
// effect has deleted the editor.
class CountingEditor : public AEffEditor {
public:
    explicit CountingEditor(int* destroyed) : destroyed(destroyed) {}
    ~CountingEditor() override { ++*destroyed; }
    void idle() override { ++idles; }
    int idles = 0;
    int* destroyed;
};

TEST(AudioEffectX, RecordRoutesToTheEffect)
{
    ProbeEffect effect;
    AEffect* record = effect.getAeffect();
    EXPECT_EQ(record->magic, kEffectMagic);
    EXPECT_EQ(record->numPrograms, 3);
    EXPECT_EQ(record->numParams, 4);

    record->setParameter(record, 2, 0.25f);
    EXPECT_EQ(effect.lastIndex, 2);
    EXPECT_FLOAT_EQ(effect.lastValue, 0.25f);
    EXPECT_FLOAT_EQ(record->getParameter(record, 3), 0.3f);
    record->processReplacing(record, nullptr, nullptr, 64);
    record->processDoubleReplacing(record, nullptr, nullptr, 32);
    EXPECT_EQ(effect.replacedFrames, 64);
    EXPECT_EQ(effect.doubleFrames, 32);

    // effMainsChanged with value 1 reaches resume.
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0);
    EXPECT_EQ(effect.resumes, 1);
    record->dispatcher(record, effSetProgram, 0, 2, nullptr, 0);
    EXPECT_EQ(record->dispatcher(record, effGetProgram, 0, 0, nullptr, 0), 2);
    // Programs run 0 to 2 here, so 3 is past the end.
    record->dispatcher(record, effSetProgram, 0, 3, nullptr, 0);  // out of range: ignored
    EXPECT_EQ(effect.getProgram(), 2);

    char text[64] = {};
    EXPECT_EQ(record->dispatcher(record, effGetVendorString, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "Maker");
    char ask[] = "receiveVstMidiEvent";
    EXPECT_EQ(record->dispatcher(record, effCanDo, 0, 0, ask, 0), 1);
}

TEST(AudioEffectX, DeclarationsSetFlags)
{
    ProbeEffect effect;
    effect.canProcessReplacing();
    effect.canDoubleReplacing();
    effect.programsAreChunks();
    effect.canMono();
    effect.isSynth();
    // fourCharCode puts the first character in the high byte: 'H', 'Z', 'V', 'c' give 0x48, 0x5A,
    // 0x56, 0x63, so the ID is 0x485A5663.
    effect.setUniqueID(fourCharCode('H', 'Z', 'V', 'c'));
    const AEffect* record = effect.getAeffect();
    EXPECT_EQ(record->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsProgramChunks |
                                 effFlagsCanMono | effFlagsIsSynth);
    EXPECT_EQ(record->uniqueID, 0x485A5663);
    // Passing false clears only the synth flag and leaves the other flags set.
    effect.isSynth(false);
    EXPECT_EQ(record->flags & effFlagsIsSynth, 0);
}

TEST(AudioEffectX, HostNotificationsReachTheCallback)
{
    hostCalls.clear();
    ProbeEffect effect;
    effect.setParameterAutomated(1, 0.5f);
    ASSERT_EQ(hostCalls.size(), 1u);
    EXPECT_EQ(hostCalls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(hostCalls[0].index, 1);
    EXPECT_FLOAT_EQ(hostCalls[0].opt, 0.5f);
    EXPECT_EQ(effect.lastIndex, 1);

    // There are four parameters, so index 4 is past the last one.
    effect.setParameterAutomated(4, 0.5f);  // an editor tag: set, but not automated
    EXPECT_EQ(effect.lastIndex, 4);
    EXPECT_EQ(hostCalls.size(), 1u);

    effect.beginEdit(3);
    effect.endEdit(3);
    EXPECT_EQ(hostCalls[1].opcode, audioMasterBeginEdit);
    EXPECT_EQ(hostCalls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(hostCalls[2].index, 3);

    // The requested flags travel to the host as the call's value, and the host's pointer comes
    // back unchanged.
    EXPECT_EQ(effect.getTimeInfo(kVstTempoValid), &hostTime);
    EXPECT_EQ(hostCalls.back().value, kVstTempoValid);
    EXPECT_EQ(effect.getCurrentProcessLevel(), kVstProcessLevelOffline);
    char vendor[64];
    EXPECT_TRUE(effect.getHostVendorString(vendor));
    EXPECT_STREQ(vendor, "Host Co");

    // A note-on message (status 0x90) for key 60 at velocity 100, sent in a block of one event.
    VstMidiEvent note{kVstMidiType, sizeof(VstMidiEvent), 0, 0, 0, 0, {char(0x90), 60, 100, 0}, 0, 0, 0, 0};
    VstEvents block{1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
    EXPECT_TRUE(effect.sendVstEventsToHost(&block));
    EXPECT_EQ(hostCalls.back().opcode, audioMasterProcessEvents);
    EXPECT_EQ(hostCalls.back().ptr, &block);
}

// With a null host callback, each query gives its empty answer instead of calling the host.
TEST(AudioEffectX, WithoutHostEveryQueryAnswersNothing)
{
    class Lone : public AudioEffectX {
    public:
        Lone() : AudioEffectX(nullptr, 1, 1) {}
    } effect;
    EXPECT_EQ(effect.getTimeInfo(0), nullptr);
    EXPECT_EQ(effect.getCurrentProcessLevel(), 0);
    EXPECT_FALSE(effect.sendVstEventsToHost(nullptr));
    EXPECT_EQ(effect.getMasterVersion(), 0);
}

TEST(AudioEffectX, EffectOwnsItsEditor)
{
    int destroyed = 0;
    {
        ProbeEffect effect;
        auto* editor = new CountingEditor(&destroyed);
        effect.setEditor(editor);
        AEffect* record = effect.getAeffect();
        EXPECT_NE(record->flags & effFlagsHasEditor, 0);
        EXPECT_FALSE(editor->isOpen());
        int window = 0;
        // Opening through the dispatcher returns 1 and marks the editor open; closing it later
        // does not delete it.
        EXPECT_EQ(record->dispatcher(record, effEditOpen, 0, 0, &window, 0), 1);
        EXPECT_TRUE(editor->isOpen());
        record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0);
        EXPECT_EQ(editor->idles, 1);
        record->dispatcher(record, effEditClose, 0, 0, nullptr, 0);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(destroyed, 0);
    }
    // Only destroying the effect deletes the editor, and it does so exactly once.
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
