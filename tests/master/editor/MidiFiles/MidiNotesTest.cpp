// Note pairing, key conversion and the subset renumbering of MIDI files.
#include "master/editor/MidiFiles/MidiNotes.h"

#include "master/editor/MidiFiles/SubsetScale.h"
#include "master/model/ScaleDefinition.h"
#include "tests/master/editor/MidiFiles/MidiFixtures.h"
#include "tests/master/model/FakeEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

using namespace rareri;

namespace {

// n-tone equal temperament on middle C, mapped one key per step.
ScaleDefinition equalTemperament(int n)
{
    // Step i holds the ratio of step i+1, 2^((i+1)/n), with the tonic left implicit and every
    // other slot empty. Map entries past mapsize stay -1, and mapsize is capped at 128.
    ScaleDefinition d;
    d.octsize = n;
    d.mapsize = std::min(n, 128);
    d.period = {2.0, 1.0};
    d.steps.assign(kStepSlots, {});
    for (int i = 0; i + 1 < n; ++i) d.steps[size_t(i)].ratio = {std::pow(2.0, (i + 1) / double(n)), 1.0};
    d.mapping.assign(128, -1);
    for (int i = 0; i < d.mapsize; ++i) d.mapping[size_t(i)] = i;
    d.computeFrequencies();
    return d;
}

// The subset as the editor makes it: the steps counted over all the files,
// then each file renumbered; with no note on a mapped key nothing changes.
std::optional<SubsetSteps> subsetOfFiles(std::vector<MidiFile>& files, const ScaleDefinition& source)
{
    // One count per step, with at least one slot even for an octsize of 0.
    std::vector<long> counts(size_t(std::max(source.octsize, 1)), 0);
    // Steps are counted over every file before any file is renumbered, so all the files share a
    // single subset.
    for (const MidiFile& file : files) countSubsetSteps(file, source, counts);
    const std::optional<SubsetSteps> subset = subsetOf(counts);
    if (subset)
        for (MidiFile& file : files) renumberForSubset(file, source, *subset);
    return subset;
}

// Each entry is the index of its event's partner, or -1. Event 3 closes the oldest sounding
// channel 0 key 60, event 0. The velocity-0 note-on at 4 closes event 2. Event 5 on channel 1
// closes event 1. The unmatched off at 6 and the controller at 7 get -1.
TEST(MidiNotes, PairsEachNoteOffWithTheOldestSoundingNoteOfItsChannelAndKey)
{
    MidiFileTrack track;
    track.events = {{0, {0x90, 60, 10}}, {1, {0x91, 60, 10}}, {2, {0x90, 60, 20}}, {3, {0x80, 60, 0}},
                    {4, {0x90, 60, 0}},  {5, {0x81, 60, 0}},  {6, {0x80, 61, 0}},  {7, {0xB0, 60, 1}}};
    EXPECT_EQ(pairNotes(track), (std::vector<int>{3, 5, 4, 0, 2, 1, -1, -1}));
}

TEST(MidiNotes, ConversionKeysFollowTheNearestDestinationFrequency)
{
    const ScaleDefinition twelve = equalTemperament(12);
    const ScaleDefinition twentyFour = equalTemperament(24);
    // Identical frequency tables must map every key to itself.
    const auto same = conversionKeyMap(twelve.freqs, twelve.freqs);
    for (int k = 0; k < 128; ++k) EXPECT_EQ(same[size_t(k)], k);
    const auto finer = conversionKeyMap(twelve.freqs, twentyFour.freqs);
    // Against 24 steps, each 12-step key lands on the key two steps per semitone from 60: 61 goes
    // to 62, 36 to 12, 72 to 84.
    for (int k : {36, 59, 60, 61, 66, 72}) EXPECT_EQ(finer[size_t(k)], 60 + 2 * (k - 60)) << k;
}

TEST(MidiNotes, ConversionChangesOnlyKeysOfNotesAndTheirNoteOffs)
{
    std::vector<MidiFile> files{notesFile({60, 61, 62, 63})};
    const std::vector<MidiFileEvent> before = withoutKeys(files[0]);
    std::array<int, 128> map{};
    // Reversing keys sends 60 to 67 and 63 to 64; everything else, ticks and velocities included,
    // must match before.
    for (int k = 0; k < 128; ++k) map[size_t(k)] = 127 - k;
    convertNotes(files[0], map);
    EXPECT_EQ(noteOnKeys(files[0]), (std::vector<int>{67, 66, 65, 64}));
    EXPECT_EQ(noteOffKeys(files[0]), (std::vector<int>{67, 66, 65, 64}));
    EXPECT_EQ(withoutKeys(files[0]), before);
}

struct SubsetCase {
    const char* name;
    std::vector<int> keys;
    std::vector<int> steps;
    std::vector<int> newKeys;
};

TEST(MidiNotes, SubsetRenumbersNotesByTheStepsThePiecePlays)
{
    const ScaleDefinition twelve = equalTemperament(12);
    const SubsetCase cases[] = {
        {"triad over octaves", {60, 64, 67, 72, 48, 55}, {0, 4, 7}, {60, 61, 62, 63, 57, 59}},
        {"tonic only", {60, 72, 36}, {0}, {60, 61, 58}},
        {"tonic unused", {64, 67, 76, 55}, {4, 7}, {60, 61, 62, 59}},
        {"the lowest and highest keys", {0, 127}, {0, 7}, {50, 71}},
    };
    for (const SubsetCase& c : cases) {
        std::vector<MidiFile> files{notesFile(c.keys)};
        const std::vector<MidiFileEvent> before = withoutKeys(files[0]);
        const auto subset = subsetOfFiles(files, twelve);
        ASSERT_TRUE(subset) << c.name;
        EXPECT_EQ(subset->steps, c.steps) << c.name;
        EXPECT_EQ(noteOnKeys(files[0]), c.newKeys) << c.name;
        EXPECT_EQ(noteOffKeys(files[0]), c.newKeys) << c.name;
        EXPECT_EQ(withoutKeys(files[0]), before) << c.name;
    }
}

TEST(MidiNotes, NotesOnUnmappedKeysGoWithTheirNoteOffs)
{
    ScaleDefinition twelve = equalTemperament(12);
    // With step 1 unmapped, keys 61 and 73 are dropped along with their note-offs. What remains is
    // 60 and 62, which use steps {0,2} and become 60 and 61.
    twelve.mapping[1] = -1;  // C# and every key an octave from it
    std::vector<MidiFile> files{notesFile({60, 61, 62, 73})};
    const auto subset = subsetOfFiles(files, twelve);
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->steps, (std::vector<int>{0, 2}));
    EXPECT_EQ(noteOnKeys(files[0]), (std::vector<int>{60, 61}));
    EXPECT_EQ(noteOffKeys(files[0]), (std::vector<int>{60, 61}));
    // Tempo, controller, bend, two notes with their offs, end of track.
    EXPECT_EQ(files[0].tracks[0].events.size(), 8u);
}

TEST(MidiNotes, ARemovedNoteThatBridgesAGapNoDeltaTimeHoldsStaysAsEmptyText)
{
    ScaleDefinition twelve = equalTemperament(12);
    twelve.mapping[1] = -1;
    // 0x0FFFFFFF is the largest delta a MIDI variable-length quantity can hold. Once the note at
    // L..2L is removed, the gap from 0 to 3L is wider than one delta. The file must still write,
    // read back with only key 60, and end at 3L.
    const uint32_t longest = 0x0FFFFFFF;
    MidiFile file;
    file.tracks.resize(1);
    file.tracks[0].events = {{longest, {0x90, 61, 90}}, {2 * longest, {0x80, 61, 0}}, {3 * longest, {0x90, 60, 90}},
                             {3 * longest, {0x80, 60, 0}}, {3 * longest, {0xFF, 0x2F}}};
    std::vector<MidiFile> files{file};
    ASSERT_TRUE(subsetOfFiles(files, twelve));
    const std::vector<uint8_t> bytes = writeMidiFile(files[0]);
    MidiFile again;
    std::string error;
    ASSERT_TRUE(readMidiFile(bytes.data(), bytes.size(), again, error)) << error;
    EXPECT_EQ(noteOnKeys(again), std::vector<int>{60});
    EXPECT_EQ(again.tracks[0].events.back().tick, 3 * longest);
}

TEST(MidiNotes, NoMappedNoteLeavesTheFilesAsTheyWere)
{
    ScaleDefinition twelve = equalTemperament(12);
    twelve.mapping[1] = -1;
    // Keys 61, 49 and 85 all fall on unmapped step 1, and the second file has no notes at all. So
    // there is no subset, and both files must come out byte for byte as before.
    std::vector<MidiFile> files{notesFile({61, 49, 85}), notesFile({})};
    const std::vector<MidiFile> before = files;
    EXPECT_FALSE(subsetOfFiles(files, twelve));
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(writeMidiFile(files[i]), writeMidiFile(before[i]));
}

// The subset's tonic, its lowest used step, sounds at the source's tonic
// frequency and the other steps keep their intervals to it: a piece that
// plays the tonic sounds as before, one that does not moves by its lowest
// step.
TEST(MidiNotes, SubsetScalePutsItsLowestStepAtTheTonicFrequency)
{
    const ScaleDefinition twelve = equalTemperament(12);
    // The second set uses steps 2, 5 and 9. Every new key sounds at the old frequency divided by
    // the ratio of step 2.
    for (const std::vector<int>& keys : {std::vector<int>{60, 64, 67, 72, 48}, {62, 65, 69, 50, 86}, {60}}) {
        std::vector<MidiFile> files{notesFile(keys)};
        const auto subset = subsetOfFiles(files, twelve);
        ASSERT_TRUE(subset);
        FakeEngine engine;
        Scale scale = makeScale(engine);
        buildSubsetScale(scale, twelve, *subset);
        std::lock_guard<Scale> lock(scale);
        EXPECT_EQ(scale.definition.octsize, int(subset->steps.size()));
        EXPECT_EQ(scale.definition.mapsize, int(subset->steps.size()));
        // The subset's tonic is on key 60, as in the source.
        EXPECT_EQ(scale.definition.tonickey, 60);
        const std::vector<int> newKeys = noteOnKeys(files[0]);
        const double lowest = twelve.stepRatio(subset->steps.front()).value();
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_NEAR(scale.definition.freqs[size_t(newKeys[i])], twelve.freqs[size_t(keys[i])] / lowest, 1e-9)
                << keys[i];
        // The new scale starts unchanged.
        EXPECT_EQ(scale.savedDefinition.octsize, scale.definition.octsize);
        // A freshly made subset starts with no unsaved changes to its steps or mapping.
        EXPECT_FALSE(scale.stepsModified);
        EXPECT_FALSE(scale.mappingModified);
    }
}

}  // namespace
