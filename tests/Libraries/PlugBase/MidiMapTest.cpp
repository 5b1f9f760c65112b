// Host-parameter MIDI learn: controller values, learning, the stored table
// and refused input.
#include "Libraries/PlugBase/MidiMap.h"
#include "Platform/os/PreferenceStore.h"
#include "Platform/vst2/AudioEffectX.h"
#include "tests/Platform/os/TemporaryHome.h"

#include <cJSON.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Records what the table sets.
class RecordingEffect : public AudioEffect {
public:
    // Keeps the last value set for each parameter index, so the tests can read what the map sent.
    RecordingEffect() : AudioEffect(nullptr, 1, 16) {}
    void setParameterAutomated(int32_t index, float value) override { values[index] = value; }
    std::map<int, float> values;
};

// The data bytes are not masked, so tests can pass values of 128 or more.
VstMidiEvent controller(int number, int value, int channel = 0)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.midiData[0] = static_cast<char>(0xB0 | channel);
    e.midiData[1] = static_cast<char>(number);
    e.midiData[2] = static_cast<char>(value);
    return e;
}

// Wraps one event in a single-event VstEvents block; the map sets parameters on the effect passed
// with it.
void send(MidiMap& map, RecordingEffect& effect, VstMidiEvent event)
{
    VstEvents block{};
    block.numEvents = 1;
    block.events[0] = reinterpret_cast<VstEvent*>(&event);
    map.processEvents(&block, &effect);
}

constexpr const char* kDomain = "com.orvix.test.midimap";

}  // namespace

TEST(MidiMap, ControllerValuesMapToHalfAtTheMiddle)
{
    struct Case {
        int value;
        float expected;
    };
    // 64 maps to exactly half and the upper half steps by 1/126: 65 gives 0.5 + 1/126 ≈ 0.5079365
    // and 127 gives 0.5 + 63/126 = 1.
    for (const Case c : {Case{0, 0.0f}, Case{64, 0.5f}, Case{65, 0.5079365f}, Case{127, 1.0f}}) {
        MidiMap map;
        RecordingEffect effect;
        // Binds parameter 9 to controller 10.
        map.assign(9, 10);
        send(map, effect, controller(10, c.value));
        EXPECT_NEAR(effect.values[9], c.expected, 1e-6) << c.value;
    }
}

TEST(MidiMap, LearningMovesTheParameterToTheNewControllerAndStoresIt)
{
    TemporaryHome home;
    MidiMap map;
    map.attachPreferences(kDomain);
    RecordingEffect effect;
    map.assign(5, 7);
    map.armLearn(5);
    send(map, effect, controller(3, 64));
    // A parameter keeps one controller: learning it on 3 frees 7.
    EXPECT_EQ(map.parameterOf(3), 5);
    EXPECT_EQ(map.parameterOf(7), -1);
    EXPECT_FALSE(map.isLearning());
    EXPECT_FLOAT_EQ(effect.values[5], 0.5f);  // in the same pass

    // The stored table is a JSON array of 128 entries, indexed by controller number, each holding
    // the bound parameter or -1.
    map.storeIfChanged();
    std::string text;
    ASSERT_TRUE(readPreference(kDomain, "MIDIMap", text));
    cJSON* tree = cJSON_Parse(text.c_str());
    ASSERT_TRUE(cJSON_IsArray(tree));
    EXPECT_EQ(cJSON_GetArraySize(tree), 128);
    int index = 0;
    for (const cJSON* item = tree->child; item; item = item->next, ++index) {
        ASSERT_TRUE(cJSON_IsNumber(item));
        EXPECT_EQ(item->valueint, index == 3 ? 5 : -1) << index;
    }
    cJSON_Delete(tree);
    EXPECT_EQ(text.find(' '), std::string::npos);  // unformatted

    MidiMap later;  // another session reads the binding back
    later.attachPreferences(kDomain);
    EXPECT_EQ(later.parameterOf(3), 5);
    EXPECT_EQ(later.controllerOf(5), 3);
}

// A learn armed by one instance's editor completes only with that
// instance's MIDI; one armed without an owner, with anyone's.
TEST(MidiMap, ALearnArmedForOneInstanceWaitsForItsOwnController)
{
    MidiMap map;
    RecordingEffect armedBy, other;
    map.armLearn(5, &armedBy);
    // Another instance's controller leaves the learn armed and binds nothing.
    send(map, other, controller(3, 64));
    EXPECT_EQ(map.learningParameter(), 5);
    EXPECT_EQ(map.parameterOf(3), -1);
    send(map, armedBy, controller(4, 64));
    EXPECT_EQ(map.parameterOf(4), 5);
    EXPECT_FALSE(map.isLearning());
    // Armed with no owner, so other's controller completes it.
    map.armLearn(6);
    send(map, other, controller(8, 64));
    EXPECT_EQ(map.parameterOf(8), 6);
}

// An instance ends only its own learn, and only the arming it read: a
// learn armed since, even of the same parameter, stays.
TEST(MidiMap, AnInstanceEndsOnlyItsOwnLearn)
{
    MidiMap map;
    RecordingEffect first, second;
    map.armLearn(5, &first);
    EXPECT_FALSE(map.cancelLearnOf(&second));
    // An instance with no learn of its own reads parameter -1.
    EXPECT_EQ(map.learnOf(&second).parameter(), -1);
    EXPECT_EQ(map.learningParameter(), 5);
    // learnOf returns the arming as a token. Arming again, even for parameter 5, leaves the token
    // stale, so endLearn fails on it.
    const MidiMap::Learn read = map.learnOf(&first);
    EXPECT_EQ(read.parameter(), 5);
    map.armLearn(5, &first);
    EXPECT_FALSE(map.endLearn(read));
    EXPECT_EQ(map.learningParameter(), 5);
    EXPECT_TRUE(map.cancelLearnOf(&first));
    EXPECT_FALSE(map.isLearning());
}

TEST(MidiMap, AssignMasksTheControllerWith127)
{
    MidiMap map;
    // 135 & 127 is 7.
    map.assign(12, 135);
    EXPECT_EQ(map.parameterOf(7), 12);
}

TEST(MidiMap, ForgetParameterUnbindsAndStores)
{
    TemporaryHome home;
    MidiMap map;
    map.attachPreferences(kDomain);
    map.assign(4, 20);
    // Stored at once, with no storeIfChanged call, as the new session below shows.
    map.forgetParameter(4);
    EXPECT_EQ(map.controllerOf(4), -1);
    MidiMap later;
    later.attachPreferences(kDomain);
    EXPECT_EQ(later.controllerOf(4), -1);
}

TEST(MidiMap, DataBytesOf0x80OrMoreAreNotMidi)
{
    MidiMap map;
    RecordingEffect effect;
    map.armLearn(6);
    // First a controller number of 200, then a value of 200; both events are dropped, so the learn
    // stays armed.
    send(map, effect, controller(200, 10));
    send(map, effect, controller(10, 200));
    EXPECT_TRUE(map.isLearning());
    EXPECT_TRUE(effect.values.empty());
    for (int cc = 0; cc < MidiMap::kControllers; ++cc) EXPECT_EQ(map.parameterOf(cc), -1);
}

TEST(MidiMap, UnreadableStoredTablesChangeNothing)
{
    // Each is refused whole: not JSON, an object, a string item, a fraction, and a negative below
    // -1.
    for (const char* text : {"not json", "{\"a\":1}", "[1, \"x\", 3]", "[1.5, 2]", "[-7, 2]"}) {
        TemporaryHome home;
        ASSERT_TRUE(writePreference(kDomain, "MIDIMap", text));
        MidiMap map;
        map.attachPreferences(kDomain);
        for (int cc = 0; cc < MidiMap::kControllers; ++cc) ASSERT_EQ(map.parameterOf(cc), -1) << text;
    }
}

TEST(MidiMap, AShortStoredArrayFillsItsFirstSlots)
{
    TemporaryHome home;
    // Slots past the end of the stored array stay unbound.
    ASSERT_TRUE(writePreference(kDomain, "MIDIMap", "[8, -1, 9]"));
    MidiMap map;
    map.attachPreferences(kDomain);
    EXPECT_EQ(map.parameterOf(0), 8);
    EXPECT_EQ(map.parameterOf(2), 9);
    EXPECT_EQ(map.parameterOf(3), -1);
}

TEST(MidiMap, StoredSlotsAndLearnsBeyondTheParameterCountAreRefused)
{
    struct Case {
        const char* text;
        int slot0;  // -2: the table is refused whole
    };
    // With 300 parameters, 299 is kept, while 300 or the largest 32-bit int anywhere refuses the
    // whole table.
    for (const Case c : {Case{"[299, -1]", 299}, Case{"[300, 4]", -2}, Case{"[-1, 2147483647]", -2}}) {
        TemporaryHome home;
        ASSERT_TRUE(writePreference(kDomain, "MIDIMap", c.text));
        MidiMap map;
        map.attachPreferences(kDomain, 300);
        if (c.slot0 == -2) {
            for (int cc = 0; cc < MidiMap::kControllers; ++cc) ASSERT_EQ(map.parameterOf(cc), -1) << c.text;
        } else {
            EXPECT_EQ(map.parameterOf(0), c.slot0) << c.text;
        }
    }
    TemporaryHome home;
    MidiMap map;
    map.attachPreferences(kDomain, 300);
    RecordingEffect effect;
    // Parameter 300 is past the count, so the assign leaves controller 5 unbound.
    map.assign(300, 5);
    map.armLearn(671);  // an editor tag is not a parameter the table may hold
    send(map, effect, controller(6, 1));
    EXPECT_EQ(map.parameterOf(5), -1);
    EXPECT_EQ(map.parameterOf(6), -1);
    // The controller ends a learn of an out-of-range parameter without binding it.
    EXPECT_FALSE(map.isLearning());
}
