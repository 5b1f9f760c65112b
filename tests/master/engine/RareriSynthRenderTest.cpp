// The master as an instrument through orvix-host: it loads the example state
// (a just major scale on the white keys), plays a MIDI file through its
// preview synth to a WAV whose notes sound at the published frequencies,
// drops the notes its note filter holds back, and lets a controller learned
// for a macro move that macro.

#include "Platform/midifile/MidiFile.h"
#include "tests/support/PitchMeasure.h"
#include "tools/orvix-host/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr double kBeat = 0.5;  // 120 beats per minute, 480 ticks a beat
// The white keys of two octaves around the tonic, then a black key (unmapped).
const int kKeys[] = {57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 61};
constexpr int kUnmappedKey = 61;
constexpr int kModulationBeat = 15;  // controller 1 at 127

std::string q(const std::string& s) { return "'" + s + "'"; }

std::string readText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The example scale: 1/1 9/8 5/4 4/3 3/2 5/3 15/8 on the white keys from
// middle C, with A above it at 440 Hz.
double publishedFrequency(int key)
{
    const int whiteSteps[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    const double ratios[7] = {1.0, 9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8};
    const int offset = key - 60;
    const int octave = static_cast<int>(std::floor(offset / 12.0));
    const int step = whiteSteps[offset - 12 * octave];
    return 440.0 / (5.0 / 3) * ratios[step] * std::pow(2.0, octave);
}

// Beat i + 1 of the file holds key i of kKeys, from half a beat in for 400 ticks.
double noteStart(size_t i) { return (static_cast<double>(i) + 1.5) * kBeat; }

MidiFile inputFile()
{
    MidiFile file;
    MidiFileTrack track;
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const auto start = static_cast<uint32_t>((i + 1) * 480 + 240);
        const auto key = static_cast<uint8_t>(kKeys[i]);
        track.events.push_back({start, {0x90, key, 100}});
        track.events.push_back({start + 400, {0x80, key, 0}});
    }
    track.events.push_back({kModulationBeat * 480, {0xB0, 1, 127}});
    std::stable_sort(track.events.begin(), track.events.end(),
                     [](const MidiFileEvent& a, const MidiFileEvent& b) { return a.tick < b.tick; });
    track.events.push_back({(kModulationBeat + 1) * 480, {0xFF, 0x2F, 0x00}});
    file.tracks.push_back(track);
    return file;
}

class RareriSynthRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvix-rareri-synth-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::string error;
        ASSERT_TRUE(writeMidiFile(dir + "/input.mid", inputFile(), error)) << error;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The master's "globals" preferences, as its preference store keeps them.
    void writePreferences(const std::string& globals)
    {
        std::filesystem::create_directories(dir + "/config/Orvix");
        std::ofstream(dir + "/config/Orvix/com.halvane.OrvixRareri.json") << "{\"globals\": \"" << globals << "\"}";
    }

    // Plays the file through the master with the example state (a sine).
    host::Audio render()
    {
        return renderWith(ORVIX_EXAMPLE_STATE, dir + "/input.mid", (kModulationBeat + 2) * kBeat, "");
    }

    // Plays a MIDI file through the master with a state and further options.
    host::Audio renderWith(const std::string& state, const std::string& midi, double seconds,
                           const std::string& options)
    {
        const std::string command =
            "HOME=" + q(dir) + " XDG_CONFIG_HOME=" + q(dir + "/config") + " ORVIX_LIBRARY=" + q(ORVIX_LIBRARY_PATH) +
            " " + q(ORVIX_HOST_PATH) + " run --rate 48000 --block 64 --seconds " + std::to_string(seconds) +
            " --midi " + q(midi) + " --wav-out " + q(dir + "/out.wav") + " --edits-out " + q(dir + "/edits.txt") +
            " --plugin " + q(ORVIX_RARERI_BUNDLE) + " --state-in " + q(state) + " " + options + " > " +
            q(dir + "/stdout.txt") + " 2> " + q(dir + "/stderr.txt");
        host::Audio audio;
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << command << "\n" << readText(dir + "/stderr.txt");
            return audio;
        }
        std::string error;
        EXPECT_TRUE(host::readWav(dir + "/out.wav", audio, error)) << error;
        return audio;
    }

    // The largest sample of note i's steady part.
    static float peak(const std::vector<float>& samples, size_t i)
    {
        const auto from = static_cast<size_t>((noteStart(i) + 0.05) * kRate);
        const auto to = static_cast<size_t>((noteStart(i) + 0.3) * kRate);
        float value = 0;
        for (size_t n = from; n < to && n < samples.size(); ++n) value = std::max(value, std::fabs(samples[n]));
        return value;
    }

    std::string dir;
};

}  // namespace

TEST_F(RareriSynthRender, NotesSoundAtThePublishedFrequencies)
{
    const host::Audio audio = render();
    ASSERT_EQ(audio.channels.size(), 2u);
    const std::vector<float>& left = audio.channels[0];
    EXPECT_EQ(left, audio.channels[1]);  // mono on both outputs
    const auto length = static_cast<size_t>(0.12 * kRate);
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        if (kKeys[i] == kUnmappedKey) continue;
        const double expected = publishedFrequency(kKeys[i]);
        const auto from = static_cast<size_t>((noteStart(i) + 0.05) * kRate);
        const double measured = measurePitch(left, kRate, from, length, expected);
        EXPECT_LT(std::fabs(1200.0 * std::log2(measured / expected)), 1.0)
            << "key " << kKeys[i] << ": published " << expected << " Hz, measured " << measured << " Hz";
        EXPECT_GT(peak(left, i), 0.05f) << "key " << kKeys[i];
    }
}

TEST_F(RareriSynthRender, FilteredNotesAreDroppedAndOthersStillSound)
{
    const size_t unmapped = std::size(kKeys) - 1;
    {
        const host::Audio audio = render();
        ASSERT_FALSE(audio.channels.empty());
        EXPECT_GT(peak(audio.channels[0], unmapped), 0.05f);  // unfiltered: it plays its neighbour's pitch
    }
    writePreferences("{\\\"Filter Unmapped Notes\\\": \\\"On\\\"}");
    const host::Audio audio = render();
    ASSERT_FALSE(audio.channels.empty());
    EXPECT_EQ(peak(audio.channels[0], unmapped), 0.0f);
    EXPECT_GT(peak(audio.channels[0], unmapped - 1), 0.05f);
}

TEST_F(RareriSynthRender, ALearnedControllerMovesItsMacro)
{
    render();
    const std::string edits = readText(dir + "/edits.txt");
    // "Global Macro 1" is parameter 8; the state binds it to controller 1.
    EXPECT_NE(edits.find("performEdit 0x00000008 1.000000"), std::string::npos) << edits;
}

namespace {

// A 12-EDO scale on A 440 with the synth sounding and one global macro.
std::string equalStateWith(const std::string& macro)
{
    std::ostringstream out;
    out.precision(17);
    out << R"({"presets":[{"name":"Macro","parameters":{"kSynthMode":0.25,"kSynthRelease":0.1}}],"ab":[],)"
        << R"("scaleList":[{"scaleDef":{"tonickey":60,"refkey":69,"reffreq":440,"octsize":12,"octscale":2,)"
        << R"("octscalediv":1,"mapsize":12,"name":"12-EDO","steps":[)";
    for (int i = 1; i < 12; ++i) out << (i > 1 ? "," : "") << R"({"num":)" << std::pow(2.0, i / 12.0) << R"(,"den":1})";
    out << R"(]}}],"macros":{"versionNumber":109,"macros":[)" << macro << "]}}";
    return out.str();
}

double equalFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

struct Note {
    int key;
    double start, end;  // seconds
};

// The notes at 120 beats per minute, 480 ticks a beat.
MidiFile notesFile(const std::vector<Note>& notes)
{
    MidiFile file;
    MidiFileTrack track;
    for (const Note& n : notes) {
        track.events.push_back({static_cast<uint32_t>(n.start * 960), {0x90, static_cast<uint8_t>(n.key), 100}});
        track.events.push_back({static_cast<uint32_t>(n.end * 960), {0x80, static_cast<uint8_t>(n.key), 0}});
    }
    std::stable_sort(track.events.begin(), track.events.end(),
                     [](const MidiFileEvent& a, const MidiFileEvent& b) { return a.tick < b.tick; });
    file.tracks.push_back(track);
    return file;
}

}  // namespace

// A Priority adjuster that follows the last held key, temporary, range 9/8,
// at full value: with key 64 held, keys 76 and 52 (the same step) sound a
// 9/8 above their equal-tempered pitch.
TEST_F(RareriSynthRender, APriorityAdjusterMovesTheStepOfTheHeldKey)
{
    std::ofstream(dir + "/adjuster.state")
        << equalStateWith(R"({"type":8,"adjusterTemporary":true,"adjusterRangeNum":9,"adjusterRangeDen":8})");
    std::string error;
    ASSERT_TRUE(writeMidiFile(dir + "/held.mid", notesFile({{64, 0.1, 3.0}, {76, 1.0, 1.5}, {52, 2.0, 2.5}}), error))
        << error;
    const host::Audio audio = renderWith(dir + "/adjuster.state", dir + "/held.mid", 3.0, "--set 8=1");
    ASSERT_FALSE(audio.channels.empty());
    const auto length = static_cast<size_t>(0.12 * kRate);
    for (const Note& played : {Note{76, 1.0, 1.5}, Note{52, 2.0, 2.5}}) {
        const double expected = equalFrequency(played.key) * 9.0 / 8.0;
        const auto from = static_cast<size_t>((played.start + 0.1) * kRate);
        const double measured = measurePitch(audio.channels[0], kRate, from, length, expected);
        EXPECT_NEAR(1200.0 * std::log2(measured / equalFrequency(played.key)), 203.91, 1.0) << "key " << played.key;
    }
}

// A state and a --set are in effect from the first block: a Reference
// frequency bend of 3/2 at full value moves a note that starts at once.
TEST_F(RareriSynthRender, StateAndSetParametersApplyFromTheFirstBlock)
{
    std::ofstream(dir + "/bend.state")
        << equalStateWith(R"({"type":3,"refFreqRangeNum":3,"refFreqRangeDen":2})");
    std::string error;
    ASSERT_TRUE(writeMidiFile(dir + "/at-once.mid", notesFile({{69, 0.0, 0.5}}), error)) << error;
    const host::Audio audio = renderWith(dir + "/bend.state", dir + "/at-once.mid", 0.6, "--set 8=1");
    ASSERT_FALSE(audio.channels.empty());
    const double measured = measurePitch(audio.channels[0], kRate, 0, static_cast<size_t>(0.05 * kRate), 660.0);
    EXPECT_NEAR(1200.0 * std::log2(measured / 440.0), 701.96, 1.0);
}

