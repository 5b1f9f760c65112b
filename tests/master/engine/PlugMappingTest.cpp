// Tuning-table, keyboard-mapping and macro-preset records on the worker,
// each with its undo.
#include "tests/master/engine/PlugTestSupport.h"

#include "master/engine/synth/Envelope.h"
#include "master/engine/synth/PreviewSynth.h"

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class PlugMapping : public ::testing::Test {
protected:
    // Each test starts only once the worker has gone idle, so the definition copies read below are
    // not taken while the worker is still busy.
    void SetUp() override { waitForWorker(*plug); }
    // Copies scale 0's definition under that scale's own lock and returns it by value, so the
    // tests compare fields after the lock is released.
    ScaleDefinition definition()
    {
        ScaleHandle& handle = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*handle);
        return handle->definition;
    }
    void undo() { post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false)); }
    void redo() { post(*plug, std::make_unique<EDLEntry>(kEDLRedo, false)); }

    // Declared before plug, so it is built first and destroyed after it: the plug lives its whole
    // life with an empty OrvixFunctions table installed.
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
};

// With the default identity map, mapping holds degree numbers, and steps[i] is degree i + 1.
// Inserting at index 0 makes 21/20 the new degree 1, so every mapped degree from 1 up moves up
// one: position 1 goes from 1 to 2, and position 11 from 11 to 12. The unison at position 0 stays
// 0.
TEST_F(PlugMapping, InsertingAStepKeepsMappedKeysOnTheirRatios)
{
    const ScaleDefinition before = definition();
    auto insert = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleLine, 0);
    insert->ratios = {{0, 21, 20}};
    post(*plug, std::move(insert));
    ScaleDefinition after = definition();
    EXPECT_EQ(after.octsize, 13);
    EXPECT_EQ(after.mapping[0], 0);
    EXPECT_EQ(after.mapping[1], 2);
    EXPECT_EQ(after.mapping[11], 12);
    EXPECT_NEAR(after.steps[0].ratio.value(), 21.0 / 20.0, 1e-12);
    undo();
    after = definition();
    EXPECT_EQ(after.octsize, 12);
    EXPECT_EQ(after.mapping, before.mapping);
    EXPECT_NEAR(after.steps[0].ratio.value(), before.steps[0].ratio.value(), 1e-12);
}

TEST_F(PlugMapping, RemovingStepsRecordsTheirRatiosLowestFirst)
{
    const ScaleDefinition before = definition();
    auto remove = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kRemove, 0);
    // Of the four items, only indexes 2 and 5 are removed, so octsize goes from 12 to 10.
    remove->ratios = {{2, 1, 1}, {5, 1, 1}, {11, 1, 1}, {5, 1, 1}};  // the period stays; 5 counts once
    post(*plug, std::move(remove));
    EXPECT_EQ(definition().octsize, 10);
    // The record the worker keeps for undo is the inverse insert, not the removal as posted.
    auto* inverse = dynamic_cast<TuningTableEDLEntry*>(plug->undoHistory.back().get());
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->action, TuningTableEDLEntry::kInsertUndo);
    ASSERT_EQ(inverse->ratios.size(), 2u);
    EXPECT_EQ(inverse->ratios[0].index, 2);
    EXPECT_EQ(inverse->ratios[1].index, 5);
    undo();
    const ScaleDefinition after = definition();
    EXPECT_EQ(after.octsize, 12);
    // Only indexes 0 to 10 are compared. In both definitions, index 11 is the period.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(after.steps[static_cast<size_t>(i)].ratio.value(),
                    before.steps[static_cast<size_t>(i)].ratio.value(), 1e-12)
            << i;
    EXPECT_EQ(after.mapping, before.mapping);
}

// A removal of steps that leaves the reference key unmapped moves the
// reference onto a mapped key with the frequency that key had: the steps
// that stay keep their pitch (A4 = 440 Hz without A is G4 = 392 Hz, not
// G4 = 440 Hz). Undo brings the reference key and frequency back.
TEST_F(PlugMapping, ARemovalThatUnmapsTheReferenceKeepsThePitchOfTheStepsThatStay)
{
    {
        // These fields are set directly under the scale lock, not through a record, so no undo
        // entry is made for them.
        ScaleHandle& handle = plug->scaleAt(0);
        std::lock_guard<Scale> lock(*handle);
        handle->tonicLinked = false;  // A4 is the reference, C4 the map's start
        handle->setRefKey(69, false);
        handle->setRefFreq(true, 440.0);
    }
    struct Case {
        std::vector<int> removed;  // step indexes
        int refKey;
    };
    // Index i is degree i + 1 from C4. Removing 7, 8 and 9 drops G#, A and A#, so the reference
    // falls to G (67). Removing 8 alone drops A, so it falls to G# (68). Removing 1 and 3 drops D
    // and E, which leaves A (69) in place.
    const Case cases[] = {{{7, 8, 9}, 67}, {{8}, 68}, {{1, 3}, 69}};
    for (const Case& c : cases) {
        const ScaleDefinition before = definition();
        auto remove = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kRemove, 0);
        for (int i : c.removed) remove->ratios.push_back({i, 1, 1});
        post(*plug, std::move(remove));
        const ScaleDefinition after = definition();
        EXPECT_EQ(after.refkey, c.refKey) << c.removed.size();
        EXPECT_NEAR(after.reffreq, before.freqs[size_t(c.refKey)], 1e-9) << c.removed.size();
        for (int key = 0; key < kNumKeys; ++key) {
            // The + 120 keeps the left side non-negative for keys below the tonic; key 0 with
            // tonic 60 gives 60 % 12 = 0. Keys mapped to -1 are skipped, since they have no pitch
            // to keep.
            if (after.mapping[size_t((key - after.tonickey + 120) % after.mapsize)] < 0) continue;
            EXPECT_NEAR(after.freqs[size_t(key)], before.freqs[size_t(key)], 1e-9 * before.freqs[size_t(key)])
                << "key " << key;
        }
        // Undo restores the reference exactly (EXPECT_EQ, not NEAR), and redo moves it again. The
        // final undo returns to the starting state, so each case begins from the same scale.
        undo();
        EXPECT_EQ(definition().refkey, 69);
        EXPECT_EQ(definition().reffreq, 440.0);
        EXPECT_EQ(definition().freqs, before.freqs);
        redo();
        EXPECT_EQ(definition().refkey, c.refKey);
        EXPECT_NEAR(definition().reffreq, before.freqs[size_t(c.refKey)], 1e-9);
        undo();
    }
}

// A single insert accepts exactly one item. With two, nothing changes and no undo entry is
// recorded.
TEST_F(PlugMapping, TwoItemsForASingleInsertDoNothing)
{
    auto insert = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleTable, 0);
    insert->ratios = {{0, 1, 1}, {1, 1, 1}};
    post(*plug, std::move(insert));
    EXPECT_EQ(definition().octsize, 12);
    EXPECT_TRUE(plug->undoHistory.empty());
}

// Position 3 starts at degree 3 under the identity map, so undo must bring back 3.
TEST_F(PlugMapping, OneMappingEntryAndItsUndo)
{
    auto map = std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMap, 0, 3, 7);
    post(*plug, std::move(map));
    EXPECT_EQ(definition().mapping[3], 7);
    undo();
    EXPECT_EQ(definition().mapping[3], 3);
    redo();
    EXPECT_EQ(definition().mapping[3], 7);
}

// Key 62 is map position 2 from tonic 60, and that position holds degree 2, so heldStepCounts[2]
// is the slot that counts it.
TEST_F(PlugMapping, HeldNotesCountMappedStepsOnly)
{
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, 0, 62));
    EXPECT_EQ(plug->heldStepCounts[2], 1);
    // Keys outside 0..127 are no keys (318 is not key 62).
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOff, 0, 318));
    // A negative key is also out of range and is ignored.
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, 0, -1));
    EXPECT_EQ(plug->heldNotes, std::vector<uint8_t>{62});
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOff, 0, 62));
    // The second release of key 62 must not push the count below zero.
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOff, 0, 62));
    EXPECT_EQ(plug->heldStepCounts[2], 0);
    EXPECT_TRUE(plug->heldNotes.empty());
    // Notes are played, not edits, so they leave no undo entries.
    EXPECT_TRUE(plug->undoHistory.empty());
}

// Steps 5, 6 and 40 land on keys 58, 59 and 60. The two keys below the old tonic grow the map from
// 12 to 14, with the tonic at 58. Step 40 is no step of the scale, so key 60 (position 2) becomes
// -1. Old positions 1 to 11 shift up by two.
TEST_F(PlugMapping, DroppedStepsGrowTheMapDownward)
{
    const ScaleDefinition before = definition();
    auto drop = std::make_unique<KeyboardDropEDLEntry>(0, 58, false);
    drop->dragSteps = {5, 6, 40};  // 40 is no step of the scale
    post(*plug, std::move(drop));
    ScaleDefinition after = definition();
    EXPECT_EQ(after.tonickey, 58);
    EXPECT_EQ(after.mapsize, 14);
    EXPECT_EQ(after.mapping[0], 5);
    EXPECT_EQ(after.mapping[1], 6);
    EXPECT_EQ(after.mapping[2], -1);
    for (int p = 3; p < 14; ++p)
        EXPECT_EQ(after.mapping[static_cast<size_t>(p)], before.mapping[static_cast<size_t>(p - 2)]) << p;
    undo();
    after = definition();
    EXPECT_EQ(after.tonickey, 60);
    EXPECT_EQ(after.mapsize, 12);
    EXPECT_EQ(after.mapping, before.mapping);
    redo();
    EXPECT_EQ(definition().tonickey, 58);
}

// With Alt the steps keep the colour of the key they were dropped on, also
// where the map runs on past the last key.
TEST_F(PlugMapping, AltDroppedStepsKeepTheKeyColour)
{
    auto drop = std::make_unique<KeyboardDropEDLEntry>(0, 125, true);  // F, white
    drop->dragSteps = {3, 4, 5};
    post(*plug, std::move(drop));
    const ScaleDefinition after = definition();
    EXPECT_EQ(after.tonickey, 60);
    // Positions 0 to 69 run from key 60 through 129, so the map reaches two keys past the last
    // MIDI key to place step 5 on a white key.
    EXPECT_EQ(after.mapsize, 70);
    EXPECT_EQ(after.mapping[65], 3);  // key 125
    EXPECT_EQ(after.mapping[66], -1);
    EXPECT_EQ(after.mapping[67], 4);  // key 127, G
    EXPECT_EQ(after.mapping[68], -1);  // "key 128" would be a G#
    EXPECT_EQ(after.mapping[69], 5);
}

// A click on a key that incoming MIDI holds lets the sounding note go before
// the click's note starts, which plays at velocity 100.
TEST_F(PlugMapping, AClickOnAHeldKeyReleasesItFirst)
{
    plug->previewSynth().setSampleRate(48000.0);
    plug->previewSynth().setVelocitySensitivity(1.0);
    // A voice already sounds on key 60 at velocity 20, and bit 0 of heldKeys[60] marks it as held
    // by incoming MIDI.
    plug->previewSynth().noteOn(60, 0, 20);
    plug->heldKeys[60] = 1;
    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMouseNoteOn, 0, 60));
    std::vector<float> left(64), right(64);
    float* outputs[] = {left.data(), right.data()};
    // Rendering one block lets both voices move into their stages. Only the click's voice may be
    // outside release, and its gain of 100/127 shows velocity 100 at full sensitivity.
    plug->previewSynth().render(outputs, 2, 64);
    int sustained = 0;
    for (int v = 0; v < PreviewSynth::kVoices; ++v) {
        const PreviewSynth::VoiceView voice = plug->previewSynth().voice(v);
        if (voice.active && voice.key == 60 && voice.stage != Envelope::kRelease) {
            ++sustained;
            EXPECT_NEAR(voice.gain, 100.0 / 127.0, 1e-9);
        }
    }
    EXPECT_EQ(sustained, 1);
}

TEST_F(PlugMapping, PresetMapMovesTheTonicToTheWantedColour)
{
    struct Case {
        uint64_t tag;
        int octaves;
        int tonic;
        int size;
    };
    // Each case gives the tag, octaves, expected tonic and expected map size. An octave count of 0
    // still gives a 12-key map. The undo after each case puts the tonic back on 60 with size 12
    // before the next tag.
    for (const Case& c : {Case{609, 1, 61, 12}, Case{605, 2, 60, 24}, Case{601, 0, 60, 12}}) {
        auto preset = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kPresetMap, 0);
        preset->presetTag = c.tag;
        preset->octaves = c.octaves;
        post(*plug, std::move(preset));
        EXPECT_EQ(definition().tonickey, c.tonic) << c.tag;
        EXPECT_EQ(definition().mapsize, c.size) << c.tag;
        undo();
        EXPECT_EQ(definition().tonickey, 60) << c.tag;
        EXPECT_EQ(definition().mapsize, 12) << c.tag;
    }
}

TEST_F(PlugMapping, MacroPresetLoadUndoAndRedo)
{
    // The preset holds two default macros, bend and transpose, plus a value for each, in the same
    // order.
    cJSON* preset = cJSON_CreateObject();
    cJSON* list = cJSON_AddArrayToObject(preset, "macros");
    for (int type : {kMacroTypeBend, kMacroTypeTranspose}) {
        Macro macro(type);
        cJSON_AddItemToArray(list, macro.toJSON());
    }
    cJSON* values = cJSON_AddArrayToObject(preset, "macroVals");
    cJSON_AddItemToArray(values, cJSON_CreateNumber(0.25));
    cJSON_AddItemToArray(values, cJSON_CreateNumber(0.5));
    post(*plug, makeSubPresetEntry(2, -1, "p.DorireZariri", preset));
    ASSERT_EQ(plug->macros.count(), 2);
    EXPECT_EQ(plug->macros.macroAt(1)->type, kMacroTypeTranspose);
    // The value of macro i is read back as parameter kGlobalMacroParamOffset + i, so 0.5 belongs
    // to the transpose macro.
    EXPECT_FLOAT_EQ(plug->getParameter(kGlobalMacroParamOffset + 1), 0.5f);
    undo();
    // Undo removes both loaded macros. Redo brings them back along with their values.
    EXPECT_EQ(plug->macros.count(), 0);
    redo();
    ASSERT_EQ(plug->macros.count(), 2);
    EXPECT_FLOAT_EQ(plug->getParameter(kGlobalMacroParamOffset), 0.25f);
}

}  // namespace
