// The held keys: the chord the editor's interval text shows, and the release
// of keys a mapping change leaves without a step.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "master/engine/HeldChord.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace rareri;

namespace {

// Kept only so the registration runs at load time, before any test here starts.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Ratios of steps 1 to 11 above the unison, so keys 61 to 71 over key 60. For example, key 64
// gives 5/4 and key 67 gives 3/2, so the triad reads 5/4 then 6/5 (3/2 ÷ 5/4).
const Ratio kJustSteps[11] = {{16, 15}, {9, 8}, {6, 5}, {5, 4}, {4, 3}, {45, 32},
                              {3, 2},   {8, 5}, {5, 3}, {9, 5}, {15, 8}};

// Writes only the eleven step ratios. The mapping and the period keep whatever the definition
// already holds.
void makeJust(ScaleDefinition& d)
{
    for (size_t i = 0; i < 11; ++i) d.steps[i].ratio = kJustSteps[i];
}

void press(Plug& plug, int key) { post(plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, 0, key)); }

class HeldNotes : public ::testing::Test {
protected:
    // Each fresh plug is taken out of the idle timer's instances and waited on until its worker is
    // done, so each test starts from settled state.
    void SetUp() override
    {
        plug = std::make_unique<Plug>(nullptr);
        removeIdleInstance(plug.get());
        waitForWorker(*plug);
    }
    // Holds the scale's own lock while the edit runs, so the worker never reads a definition the
    // edit has only half written.
    void editActive(const std::function<void(ScaleDefinition&)>& edit)
    {
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        edit(active->definition);
    }
    std::string chordText()
    {
        // The buffer starts as "given" so that a call writing nothing is told apart from an empty
        // text.
        char buffer[kTagTextSize] = "given";
        plug->getDisplayText(720, buffer, false, -1);
        return buffer;
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug;
};

struct ChordCase {
    const char* name;
    // Press order does not decide the text. 67, 60, 64 still reads upward from 60 as 5/4 then 6/5.
    std::vector<int> keys;  // in the order pressed
    // Mode 1 shows cents: 1200·log2(5/4) = 386.31 and 1200·log2(6/5) = 315.64.
    int intervalMode;
    int chordMode;
    const char* expected;
};

// For the minor triad, 64, 67, 71 over 64 reads 10 : 12 : 15. Its reciprocal, 1/10 : 1/12 : 1/15
// times 60, is 6 : 5 : 4, which is the smaller one, so that is shown.
const ChordCase kChordCases[] = {
    {"triad as intervals", {67, 60, 64}, 0, 0, "5/4, 6/5"},
    {"triad as a chord", {60, 64, 67}, 0, 1, "4 : 5 : 6"},
    {"reciprocal is larger", {60, 64, 67}, 0, 2, "4 : 5 : 6"},
    {"minor triad over its reciprocal", {64, 67, 71}, 0, 2, "1 / 6 : 5 : 4"},
    {"two keys stay intervals", {60, 72}, 0, 1, "2/1"},
    {"a period higher", {60, 76}, 0, 0, "5/2"},
    {"unmapped key plays no part", {60, 61, 64}, 0, 0, "5/4"},
    {"logarithmic units show intervals", {60, 64, 67}, 1, 1, "386.31, 315.64"},
    {"one key", {60}, 0, 0, "-"},
};

TEST_F(HeldNotes, ChordTextOfAJustScale)
{
    for (const ChordCase& c : kChordCases) {
        // Replaces the plug, so each case starts with no held keys and an unedited scale.
        SetUp();
        editActive([](ScaleDefinition& d) {
            makeJust(d);
            // Unmaps the second step, so key 61 sounds nothing, as the "unmapped key" case needs.
            d.mapping[1] = -1;
        });
        EditorLink& editor = *plug->editorObject();
        editor.intervalDisplayMode = c.intervalMode;
        editor.chordDisplayMode = c.chordMode;
        for (int key : c.keys) press(*plug, key);
        EXPECT_EQ(chordText(), c.expected) << c.name;
    }
}

TEST_F(HeldNotes, TheNoticeRebuildsTheChordForANewDisplayMode)
{
    editActive(makeJust);
    for (int key : {60, 64, 67}) press(*plug, key);
    EXPECT_EQ(chordText(), "5/4, 6/5");
    plug->editorObject()->chordDisplayMode = 1;
    // The new display mode shows only once this notice has been handled.
    post(*plug, makePlainEntry(kEDLHeldNotesNotice));
    EXPECT_EQ(chordText(), "4 : 5 : 6");
}

TEST(HeldChordRecord, TransposedKeysWrapIntoTheLowerPeriod)
{
    ScaleDefinition d;
    makeJust(d);
    // Shifted down a step, key 60 plays 15/8 a period below and key 64 plays 6/5.
    const HeldChord record = makeHeldChord(d, {64, 60}, 1, 0);
    // Shifted by one, key 60 gives 15/16 and key 64 gives 6/5. Their interval is 6/5 ÷ 15/16 =
    // 96/75 = 32/25. Chord mode 0 builds no reciprocal.
    ASSERT_EQ(record.chord.size(), 2u);
    EXPECT_EQ(record.chord[1].num, 32);
    EXPECT_EQ(record.chord[1].den, 25);
    EXPECT_TRUE(record.reciprocal.empty());
}

struct LargeChordCase {
    const char* name;
    std::vector<Ratio> steps;  // of keys 61, 62, ...
    Ratio period;
    std::vector<uint8_t> keys;
    int chordMode;
    std::vector<Ratio> chord, reciprocal;
};

// Primes near 2^22: three such numerators, or denominators, multiply past 2^64.
constexpr double kN1 = 4194301, kN2 = 4194287, kN3 = 4194277, kD1 = 4194271, kD2 = 4194247, kD3 = 4194217;
// Primes near 2^33 over 2^33: the chord fits, its reciprocal (over their product) does not.
constexpr double kTwo33 = 8589934592, kQ1 = 8589934609, kQ2 = 8589934621;

// Three numerators near 2^22 multiply to about 2^66, so the chord reads each value over the first
// numerator: 1, kN1/kD1 and so on. In the third case, keys a period apart with a period of 2^32
// would reach 2^64, and what comes back are the two intervals.
const LargeChordCase kLargeChordCases[] = {
    {"numerators past 2^64 over the first one",
     {{kN1, kD1}, {kN2, kD2}, {kN3, kD3}},
     {2, 1},
     {60, 61, 62, 63},
     1,
     {{1, 1}, {kN1 / kD1, 1}, {kN2 / kD2, 1}, {kN3 / kD3, 1}},
     {}},
    {"and their reciprocal with smaller values",
     {{kN1, kD1}, {kN2, kD2}, {kN3, kD3}},
     {2, 1},
     {60, 61, 62, 63},
     2,
     {{1, 1}, {kN1 / kD1, 1}, {kN2 / kD2, 1}, {kN3 / kD3, 1}},
     {{1, 1}, {kD1 / kN1, 1}, {kD2 / kN2, 1}, {kD3 / kN3, 1}}},
    {"a first numerator of 1 leaves the intervals",
     {},
     {4294967296, 1},
     {60, 72, 84},
     1,
     {{1, 1}, {4294967296, 1}, {4294967296, 1}},
     {}},
    {"whole chord, reciprocal past 2^64 left out",
     {{kQ1, kTwo33}, {kQ2, kTwo33}},
     {2, 1},
     {60, 61, 62},
     2,
     {{kTwo33, 1}, {kQ1, kTwo33}, {kQ2, kTwo33}},
     {}},
};

TEST(HeldChordRecord, NumeratorsPast2To64ReadOverTheFirstNumerator)
{
    // An ASSERT inside the lambda returns only from the lambda. A size mismatch skips that case's
    // element checks while the loop goes on.
    auto expectRatios = [](const std::vector<Ratio>& got, const std::vector<Ratio>& expected, const char* name) {
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].num, expected[i].num) << name << " " << i;
            EXPECT_EQ(got[i].den, expected[i].den) << name << " " << i;
        }
    };
    for (const LargeChordCase& c : kLargeChordCases) {
        ScaleDefinition d;
        // Steps past the listed ones keep the ratios of a default definition.
        for (size_t i = 0; i < c.steps.size(); ++i) d.steps[i].ratio = c.steps[i];
        d.period = c.period;
        const HeldChord record = makeHeldChord(d, c.keys, 0, c.chordMode);
        expectRatios(record.chord, c.chord, c.name);
        expectRatios(record.reciprocal, c.reciprocal, c.name);
    }
}

TEST_F(HeldNotes, AMappingChangeReleasesOnlyTheKeysItUnmaps)
{
    std::vector<std::pair<int, int>> released;
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        // The callback is swapped while the worker is held, so no record can call it half set.
        plug->synthNoteOff = [&released](int channel, int key) { released.emplace_back(channel, key); };
    }
    static char window;
    plug->getEditor()->open(&window);
    for (int key : {60, 61, 64}) press(*plug, key);
    // The default steps read as decimals: 2^(1/12) ≈ 1.059 and 2^(3/12) ≈ 1.189.
    EXPECT_EQ(chordText(), "1.059, 1.189");
    // Empties the editor queue, so only the records from the mapping change are counted below.
    takeEditorKinds(*plug);

    post(*plug, std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kMap, 0, 1, -1));
    EXPECT_EQ(released, (std::vector<std::pair<int, int>>{{0, 61}}));
    EXPECT_EQ(plug->heldNotes, (std::vector<uint8_t>{60, 64}));
    std::vector<int> noteOffs;
    EDLEntryPtr entry;
    while (plug->editorQueue.try_dequeue(entry)) {
        const auto* keyboard = dynamic_cast<const KeyboardEDLEntry*>(entry.get());
        if (keyboard && keyboard->action == KeyboardEDLEntry::kNoteOff) noteOffs.push_back(keyboard->noteNum);
    }
    EXPECT_EQ(noteOffs, std::vector<int>{61});
    // With key 61 released, only 64 over 60 remains: 2^(4/12) ≈ 1.260.
    EXPECT_EQ(chordText(), "1.260");
    plug->getEditor()->close();
}

// The editor asks which steps sound while the worker counts the keys the
// records press and release (run under the thread sanitizer too); the last
// count stands once the worker is done.
TEST_F(HeldNotes, SoundingStepsReadWhileTheWorkerCounts)
{
    for (int round = 0; round < 200; ++round) {
        // Even rounds press 60 and release 64, and odd rounds do the reverse. Round 199 is odd, so
        // it ends with 64 held and 60 released.
        plug->postEntry(std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOn, 0, 60 + round % 2 * 4));
        plug->postEntry(std::make_unique<KeyboardEDLEntry>(KeyboardEDLEntry::kNoteOff, 0, 64 - round % 2 * 4));
        // The answers are thrown away. Only the reads made while the worker counts matter here.
        for (int step = 0; step < 12; ++step) plug->isStepSounding(step);
    }
    waitForWorker(*plug);
    EXPECT_FALSE(plug->isStepSounding(0));  // key 60 released last
    EXPECT_TRUE(plug->isStepSounding(4));   // key 64 held
}

}  // namespace
