// MIDI control of macros on the edit worker: value maps, learns, scale
// selection, note ranges, triggers and the controller pickup.
#include "Libraries/PlugBase/IdleTimer.h"
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/MidiMap.h"

#include <cmath>
#include <vector>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class PlugMacroMidi : public ::testing::Test {
protected:
    // A global macro of the type at list position 0 (parameter 8).
    void insertMacro(int32_t type)
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = type;
        post(*plug, std::move(insert));
    }
    void macroEdit(int32_t action, double value, double value2, int midiControl = 0)
    {
        auto e = std::make_unique<MacroEDLEntry>(action, -1, 0);
        e->value = value;
        e->value2 = value2;
        e->midiControl = midiControl;
        post(*plug, std::move(e));
    }
    Macro& macro() { return *plug->macros.macroAt(0); }
    // One host message the way the audio thread hands it over.
    void host(uint8_t status, uint8_t data1, uint8_t data2)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        VstEvents block{};
        block.numEvents = 1;
        block.events[0] = reinterpret_cast<VstEvent*>(&e);
        plug->processEvents(&block);
        waitForWorker(*plug);
    }
    // One message straight to the handler with the worker held; answers the
    // records it posted.
    std::vector<EDLEntryPtr> handle(uint8_t status, uint8_t data1, uint8_t data2)
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        const uint8_t m[3] = {status, data1, data2};
        EDLEntryList scratch;
        plug->handleMacroMidi(m, false, scratch);
        std::vector<EDLEntryPtr> posted;
        EDLEntryPtr entry;
        while (plug->entryQueue.try_dequeue(entry)) posted.push_back(std::move(entry));
        return posted;
    }
    float parameter(int32_t index) { return plug->getParameter(index); }
    // The user drags global macro 0's value to v in the editor.
    void gesture(float v)
    {
        plug->beginEdit(kGlobalMacroParamOffset);
        plug->setParameterAutomated(kGlobalMacroParamOffset, v);
        plug->endEdit(kGlobalMacroParamOffset);
        waitForWorker(*plug);
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
};

}  // namespace

TEST_F(PlugMacroMidi, ControllerAndPitchBendValues)
{
    insertMacro(kMacroTypeBend);
    macroEdit(MacroEDLEntry::kMidi, 10, -1, 3);
    struct Case {
        int value;
        float expected;
    };
    for (const Case c : {Case{0, 0.0f}, Case{64, 0.5f}, Case{65, 0.5079365f}, Case{127, 1.0f}}) {
        host(0xB0, 10, static_cast<uint8_t>(c.value));
        EXPECT_NEAR(parameter(kGlobalMacroParamOffset), c.expected, 1e-6) << c.value;
    }
    macroEdit(MacroEDLEntry::kMidi, 0, -1, 1);
    struct Bend {
        int value;
        float expected;
    };
    for (const Bend b : {Bend{0, 0.0f}, Bend{8192, 0.5f}, Bend{16383, 1.0f}}) {
        host(0xE0, static_cast<uint8_t>(b.value & 0x7F), static_cast<uint8_t>(b.value >> 7));
        EXPECT_NEAR(parameter(kGlobalMacroParamOffset), b.expected, 1e-6) << b.value;
    }
}

TEST_F(PlugMacroMidi, ControllerThenItsPartnerLearnsFourteenBitControl)
{
    insertMacro(kMacroTypeBend);
    plug->clearHistories();
    plug->setMacroLearnTarget(0);
    EXPECT_EQ(plug->macroLearn(), 0);
    host(0xB0, 7, 10);
    EXPECT_EQ(macro().midiControl, 3);
    EXPECT_EQ(plug->macroLearn(), -1);
    host(0xB0, 39, 10);
    EXPECT_EQ(macro().midiControl, 4);
    EXPECT_EQ(macro().midiCC, 7);
    EXPECT_EQ(plug->undoHistory.size(), 1u);  // the controller learn was undone
    // The pair now drives the macro: 64 * 128 + 0 is the middle.
    host(0xB0, 7, 64);
    host(0xB0, 39, 0);
    EXPECT_NEAR(parameter(kGlobalMacroParamOffset), 0.5f, 1e-6);
}

// Once another edit came after the controller learn, the partner controller
// no longer undoes: it would undo that edit.
TEST_F(PlugMacroMidi, APartnerAfterAnotherEditLeavesTheLearnAsItIs)
{
    insertMacro(kMacroTypeBend);
    plug->clearHistories();
    plug->setMacroLearnTarget(0);
    host(0xB0, 7, 10);
    ASSERT_EQ(macro().midiControl, 3);
    post(*plug, std::make_unique<ScaleNameEDLEntry>(0, "Renamed"));
    host(0xB0, 39, 10);
    EXPECT_EQ(scaleName(*plug, 0), "Renamed");
    EXPECT_EQ(macro().midiControl, 3);
    EXPECT_EQ(macro().midiCC, 7);
    EXPECT_EQ(plug->undoHistory.size(), 2u);
}

TEST_F(PlugMacroMidi, ANoteLearnsASwitchANoteRangeOnItsChannel)
{
    insertMacro(kMacroTypeSwitch);
    plug->setMacroLearnTarget(0);
    host(0x92, 70, 100);
    EXPECT_EQ(macro().midiControl, 5);
    EXPECT_EQ(macro().midiCC, 0x037F00);
}

TEST_F(PlugMacroMidi, ArmingAMacroLearnCancelsTheParameterLearn)
{
    insertMacro(kMacroTypeBend);
    MidiMap::instance().armLearn(5);
    plug->setMacroLearnTarget(kMacroLearnKindStride + 0);
    EXPECT_FALSE(MidiMap::instance().isLearning());
    plug->setMacroLearnTarget(3);  // no macro 3
    EXPECT_EQ(plug->macroLearn(), -1);
}

// The key selects a scale at once (a key past the list the last one), and
// the Scale parameter with it.
TEST_F(PlugMacroMidi, NoteRangeScaleSelection)
{
    removeIdleInstance(plug.get());
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(plug->insertNewScale(1));
    struct Case {
        bool startAtZero;
        int key;
        int expected;
    };
    for (const Case c : {Case{true, 48, 0}, Case{true, 59, 11}, Case{false, 48, 20}, Case{false, 59, 20}}) {
        const int32_t word = 48 | 59 << 8 | (c.startAtZero ? static_cast<int32_t>(0x80000000u) : 0);
        post(*plug, std::make_unique<ScaleSelectMidiEDLEntry>(false, 5, word, -1));
        host(0x90, static_cast<uint8_t>(c.key), 100);
        EXPECT_EQ(plug->activeIndex.load(), c.expected) << c.startAtZero << " " << c.key;
        EXPECT_EQ(std::lround(plug->getPlain(kParamScale)), c.expected) << c.startAtZero << " " << c.key;
        host(0x80, static_cast<uint8_t>(c.key), 0);
    }
}

// A note range on one channel, program changes and step controllers, for
// the active and for the morph scale: each message in turn and the index it
// leaves.
TEST_F(PlugMacroMidi, ScaleSelectionFollowsItsChannelProgramChangesAndStepControllers)
{
    removeIdleInstance(plug.get());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(plug->insertNewScale(1));
    const int32_t range = 48 | 59 << 8 | 3 << 16 | static_cast<int32_t>(0x80000000u);  // channel 3, from scale 1
    const int32_t steps = 20 << 24 | 127 << 16 | 21 << 8 | 127;  // up: CC20 at 127, down: CC21 at 127
    struct Step {
        uint8_t status, data1, data2;
        int expected;
    };
    const Step sequence[] = {
        {0x92, 50, 100, 2},  // key 50 on channel 3
        {0x90, 55, 100, 2},  // channel 1: not this range
        {0xB0, 20, 127, 3},  {0xB0, 20, 126, 3},  // another value is no step
        {0xB0, 21, 127, 2},  {0x92, 48, 100, 0},  {0xB0, 21, 127, 0},  // no step below the first
        {0x92, 52, 100, 4},  {0xB0, 20, 127, 4},  // nor past the last
    };
    for (const bool morph : {false, true}) {
        post(*plug, std::make_unique<ScaleSelectMidiEDLEntry>(morph, 5, range, steps));
        for (const Step& s : sequence) {
            host(s.status, s.data1, s.data2);
            if ((s.status & 0xF0) == 0x90) host(static_cast<uint8_t>(s.status - 0x10), s.data1, 0);
            EXPECT_EQ(morph ? plug->morphIndex.load() : plug->activeIndex.load(), s.expected)
                << morph << " " << int(s.status) << " " << int(s.data1) << " " << int(s.data2);
        }
        // Program changes select by number, and the step controllers stay.
        post(*plug, std::make_unique<ScaleSelectMidiEDLEntry>(morph, 6, 0, steps));
        for (const Step& s : {Step{0xC0, 3, 0, 3}, Step{0xC5, 1, 0, 1}, Step{0xB0, 20, 127, 2}}) {
            host(s.status, s.data1, s.data2);
            EXPECT_EQ(morph ? plug->morphIndex.load() : plug->activeIndex.load(), s.expected)
                << morph << " " << int(s.status) << " " << int(s.data1);
        }
        post(*plug, std::make_unique<ScaleSelectMidiEDLEntry>(morph, 0, 0, -1));
    }
}

// A note-range word is kept as it plays: a learned key alone reads as the
// range key..key, a zero key past the end as the end, and the lowest-held
// and start-at-zero bits and the channel stay. Both the scale selection's
// word and a macro's.
TEST_F(PlugMacroMidi, NoteRangeWordsAreStoredAsTheyPlay)
{
    insertMacro(kMacroTypeSwitch);
    struct Case {
        uint32_t given;
        uint32_t stored;
    };
    const Case cases[] = {
        {60, 60 | 60u << 8},                                                   // a learned key
        {60 | 50u << 8 | 4u << 16, 60 | 60u << 8 | 4u << 16},                  // end below the start
        {48 | 59u << 8 | 30u << 24 | 1u << 23, 48 | 59u << 8 | 11u << 24 | 1u << 23},  // zero key past the end
        {48 | 59u << 8 | 0x80000000u, 48 | 59u << 8 | 0x80000000u},            // already as it plays
    };
    for (const Case& c : cases) {
        const auto given = static_cast<int32_t>(c.given);
        post(*plug, std::make_unique<ScaleSelectMidiEDLEntry>(false, 5, given, -1));
        EXPECT_EQ(static_cast<uint32_t>(plug->scaleSelectMidi[0].load().word), c.stored) << std::hex << c.given;
        macroEdit(MacroEDLEntry::kMidi, given, -1, 5);
        EXPECT_EQ(static_cast<uint32_t>(macro().midiCC), c.stored) << std::hex << c.given;
    }
}

TEST_F(PlugMacroMidi, TransposeNoteRangeCountsFromTheOffsetKey)
{
    insertMacro(kMacroTypeTranspose);
    macroEdit(MacroEDLEntry::kMidi, 48 | 72 << 8 | 12 << 24, -1, 5);
    ASSERT_EQ(macro().midiControl, 5);
    host(0x90, 60, 100);
    EXPECT_NEAR(parameter(kGlobalMacroParamOffset), 64 / 127.0f, 1e-6);
    host(0x90, 61, 100);
    EXPECT_NEAR(parameter(kGlobalMacroParamOffset), 65 / 127.0f, 1e-6);
}

// A host's All Notes Off (123) and All Sound Off (120) let go of every held
// key, as each key's note-off would: a "lowest held key" Transpose then
// follows the next key alone.
TEST_F(PlugMacroMidi, AllNotesOffReleasesTheHeldKeys)
{
    for (const uint8_t controller : {123, 120}) {
        SCOPED_TRACE(int(controller));
        plug = std::make_unique<Plug>(nullptr);
        insertMacro(kMacroTypeTranspose);
        macroEdit(MacroEDLEntry::kMidi, 48 | 72 << 8 | 1 << 23 | 12 << 24, -1, 5);
        host(0x90, 60, 100);
        host(0x93, 62, 100);
        ASSERT_TRUE(plug->isKeyHeld(60));
        ASSERT_NEAR(parameter(kGlobalMacroParamOffset), 64 / 127.0f, 1e-6);
        host(0xB5, controller, 0);
        for (int key = 0; key < kNumKeys; ++key) EXPECT_EQ(plug->heldKeys[static_cast<size_t>(key)].load(), 0) << key;
        host(0x90, 66, 100);
        EXPECT_NEAR(parameter(kGlobalMacroParamOffset), 70 / 127.0f, 1e-6);
    }
}

TEST_F(PlugMacroMidi, RandomiseTriggerControllerFiresOnlyAt127)
{
    insertMacro(kMacroTypeRandomise);
    macroEdit(MacroEDLEntry::kRandomRegen, 3, 20);
    for (const uint8_t channel : {0, 5}) {
        auto posted = handle(static_cast<uint8_t>(0xB0 | channel), 20, 127);
        int seeds = 0;
        for (auto& entry : posted)
            if (entry->kind == kEDLMacro) {
                auto& e = static_cast<MacroEDLEntry&>(*entry);
                EXPECT_EQ(e.action, MacroEDLEntry::kRandomSeed);
                EXPECT_FALSE(e.newEdit);
                ++seeds;
            }
        EXPECT_EQ(seeds, 1) << int(channel);
    }
    for (auto& entry : handle(0xB0, 20, 126)) EXPECT_NE(entry->kind, kEDLMacro);
}

TEST_F(PlugMacroMidi, ATriggerNoteIsNoKeyWhileControlNotesAreFiltered)
{
    insertMacro(kMacroTypeRandomise);
    macroEdit(MacroEDLEntry::kRandomRegen, 2, 50);
    for (const bool filtered : {true, false}) {
        plug->filterControlNotes.store(filtered);
        auto posted = handle(0x90, 50, 100);
        bool seeded = false, gridNote = false;
        for (auto& entry : posted) {
            seeded |= entry->kind == kEDLMacro;
            gridNote |= entry->kind == kEDLController;
        }
        EXPECT_TRUE(seeded);
        EXPECT_EQ(gridNote, !filtered);
        EXPECT_EQ(plug->heldKeys[50].load() != 0, !filtered);
        EXPECT_EQ(plug->heldNotes.empty(), filtered);
    }
}

// The release of a control note the filter kept off the keyboard lets
// nothing go: another key of its step still sounds.
TEST_F(PlugMacroMidi, AFilteredControlNotesReleaseLeavesItsStepHeld)
{
    insertMacro(kMacroTypeRandomise);
    macroEdit(MacroEDLEntry::kRandomRegen, 2, 50);
    plug->filterControlNotes.store(true);
    const auto held = [&] {
        int count = 0;
        for (const auto& step : plug->heldStepCounts) count += step.load();
        return count;
    };
    // A note-off, and a note-on of velocity 0.
    for (const uint8_t release : {0x80, 0x90}) {
        handle(0x90, 62, 100);  // an octave above the trigger note: its step
        handle(0x90, 50, 100);
        handle(release, 50, 0);
        EXPECT_EQ(held(), 1) << int(release);
        handle(0x80, 62, 0);
        EXPECT_EQ(held(), 0) << int(release);
    }
}

TEST_F(PlugMacroMidi, PickupWaitsUntilTheControllerReachesTheValueAGestureLeft)
{
    struct Case {
        float start;
        std::vector<float> ignored;
        float reaching;
    };
    const Case cases[] = {{0.8f, {0.30f, 0.50f, 0.71f}, 0.85f}, {0.2f, {0.5f, 0.3f}, 0.1f}, {0.4f, {}, 0.4f}};
    for (const Case& c : cases) {
        plug = std::make_unique<Plug>(nullptr);
        insertMacro(kMacroTypeBend);
        gesture(c.start);
        EDLHold hold(*plug);
        hold.waitForExclusive();
        for (float v : c.ignored) {
            plug->applyControllerPickup(0, v);
            EXPECT_EQ(parameter(kGlobalMacroParamOffset), c.start) << v;
        }
        plug->applyControllerPickup(0, c.reaching);
        EXPECT_EQ(parameter(kGlobalMacroParamOffset), c.reaching);
        plug->applyControllerPickup(0, 0.05f);  // picked up: later values follow
        EXPECT_EQ(parameter(kGlobalMacroParamOffset), 0.05f);
    }
}

// Only a user's gesture leaves a value to pick up: after automation, and
// after a state load that follows a gesture, the controller moves the macro
// at once; a controller last seen on the other side of a gesture's value
// takes it at its next move.
TEST_F(PlugMacroMidi, AControllerFollowsAtOnceUnlessAGestureLeftAValueOnTheWay)
{
    insertMacro(kMacroTypeBend);
    const auto controller = [this](float v) {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        plug->applyControllerPickup(0, v);
    };
    plug->setParameterAutomated(kGlobalMacroParamOffset, 0.8f);
    controller(0.3f);
    EXPECT_EQ(parameter(kGlobalMacroParamOffset), 0.3f) << "after automation";

    gesture(0.8f);
    char* chunk = nullptr;
    const int32_t size = plug->getChunk(reinterpret_cast<void**>(&chunk), false);
    ASSERT_GT(size, 0);
    const std::string state(chunk, static_cast<size_t>(size));
    ASSERT_NE(plug->setChunk(const_cast<char*>(state.data()), size, false), 0);
    waitForWorker(*plug);
    controller(0.5f);
    EXPECT_EQ(parameter(kGlobalMacroParamOffset), 0.5f) << "after a state load";

    gesture(0.6f);
    controller(0.9f);  // from 0.5 across 0.6
    EXPECT_EQ(parameter(kGlobalMacroParamOffset), 0.9f) << "across the gesture's value";
}

TEST_F(PlugMacroMidi, PickupAppliesToLearnedControllersWhenOn)
{
    insertMacro(kMacroTypeBend);
    macroEdit(MacroEDLEntry::kMidi, 10, -1, 3);
    gesture(0.8f);
    plug->midiCcPickup.store(true);
    host(0xB0, 10, 20);
    EXPECT_EQ(parameter(kGlobalMacroParamOffset), 0.8f);
    host(0xB0, 10, 127);
    EXPECT_EQ(parameter(kGlobalMacroParamOffset), 1.0f);
}
