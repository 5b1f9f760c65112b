// The "Orvix Rareri" bundle through orvix-host, as a host loads it: the
// class is listed with the master's parameters, two instances run in one
// chain with the shared tuning library, a saved state loads again, and the
// MIDI client beside the master plays the tuning it publishes.

#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Platform/midifile/MidiFile.h"

#include <cJSON.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string hostPath = ORVIX_HOST_PATH;
const std::string bundle = ORVIX_RARERI_BUNDLE;
const std::string library = ORVIX_LIBRARY_PATH;
const std::string client = ORVIX_CLIENT_BUNDLE;

class RareriBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvix-rareri-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::string q(const std::string& s) { return "'" + s + "'"; }

    // Runs orvix-host with a home folder of its own and the built library.
    int host(const std::string& args, std::string* output = nullptr)
    {
        const std::string out = path("stdout.txt");
        const std::string command = "HOME=" + q(dir) + " ORVIX_LIBRARY=" + q(library) + " " + q(hostPath) + " " + args +
                                    " > " + q(out) + " 2> " + q(path("stderr.txt"));
        const int status = std::system(command.c_str());
        if (output) *output = read(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir;
};

TEST_F(RareriBundle, ListsTheMasterClass)
{
    std::string out;
    ASSERT_EQ(host("list " + q(bundle), &out), 0) << read(path("stderr.txt"));
    EXPECT_NE(out.find("name=\"Orvix Rareri\""), std::string::npos) << out;
    EXPECT_NE(out.find("factory vendor=\"Halvane\""), std::string::npos);
    EXPECT_NE(out.find("parameters 432"), std::string::npos);
    EXPECT_NE(out.find("title=\"Morph Scale\""), std::string::npos);
}

TEST_F(RareriBundle, TwoInstancesRunAndStateRoundTrips)
{
    ASSERT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --plugin " + q(bundle)), 0)
        << read(path("stderr.txt"));
    ASSERT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --set 2=0 --state-out " + q(path("a.state"))), 0)
        << read(path("stderr.txt"));
    ASSERT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --state-in " + q(path("a.state")) + " --state-out " +
                   q(path("b.state"))),
              0)
        << read(path("stderr.txt"));
    EXPECT_FALSE(read(path("b.state")).empty());
}

// A damaged state is refused with a failing exit, whatever the damage: the
// plug-in's alert says why, and the host's line says it refused.
TEST_F(RareriBundle, ADamagedStateIsRefusedWithItsReason)
{
    for (const char* scale : {R"({"scaleDef":{"reffreq":null}})", R"({"scaleDef":{"octscalediv":0}})",
                              R"({"scaleDef":{"mapping":[0,"junk"]}})"}) {
        std::ofstream(path("damaged.state"), std::ios::binary)
            << R"({"presets":[{"name":"x","parameters":{}}],"ab":[],"scaleList":[)" << scale << "]}";
        EXPECT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --state-in " + q(path("damaged.state"))), 1)
            << scale;
        const std::string error = read(path("stderr.txt"));
        EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
        EXPECT_NE(error.find("refused the state"), std::string::npos) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 2) << error;
    }
}

// A 12-TET scale on A 440 (key 69) with its tonic at key 60; `justThird`
// makes step 4 a 5/4.
std::string scaleJSON(const std::string& name, bool justThird)
{
    std::ostringstream out;
    out.precision(17);
    out << R"({"scaleDef":{"tonickey":60,"refkey":69,"reffreq":440,"octsize":12,"octscale":2,"octscalediv":1,)"
        << R"("mapsize":12,"name":")" << name << R"(","steps":[)";
    for (int i = 1; i < 12; ++i) {
        if (i > 1) out << ",";
        if (justThird && i == 4)
            out << R"({"num":5,"den":4})";
        else
            out << R"({"num":)" << std::pow(2.0, i / 12.0) << R"(,"den":1})";
    }
    out << "]}}";
    return out.str();
}

// A global Bend of 9/8 on step 1 at full value (within the client's bend
// range of 2 semitones around the key), then a Scale morph that
// follows the morph scale (the one with the 5/4), half way.
std::string bendAndMorphState()
{
    return R"({"presets":[{"name":"Morph","parameters":{"kMacro0":1,"kMacro1":0.5}}],"ab":[],"scales":[)" +
           scaleJSON("Equal", false) + "," + scaleJSON("Just third", true) +
           R"(],"activeScale":0,"morphScale":1,"globalMacros":{"versionNumber":109,"macros":[)"
           R"({"stepMods":[{"steps":[0],"amountNum":9,"amountDen":8}]},{"type":4}]}})";
}

// One beat per key, the note starting half a beat in.
MidiFile notesFile(const std::vector<int>& keys)
{
    MidiFile file;
    file.division = 480;
    MidiFileTrack track;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto start = static_cast<uint32_t>(i * 480 + 240);
        track.events.push_back({start, {0x90, static_cast<uint8_t>(keys[i]), 100}});
        track.events.push_back({start + 200, {0x80, static_cast<uint8_t>(keys[i]), 0}});
    }
    track.events.push_back({static_cast<uint32_t>(keys.size() * 480 + 480), {0xFF, 0x2F, 0x00}});
    file.tracks.push_back(track);
    return file;
}

// The frequency of every note-on the first plug-in sent, from its key and
// the last pitch bend (legacy controller 129, bend range 2 semitones) on its
// channel, in order, read from orvix-host's event lines.
std::vector<double> playedFrequencies(const std::string& eventLines)
{
    std::vector<double> played;
    std::map<int, int> bend;
    std::istringstream lines(eventLines);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("p0 ", 0) != 0) continue;
        int channel = 0, pitch = 0, number = 0, lsb = 0, msb = 0;
        double velocity = 0.0;
        if (const auto at = line.find("noteon "); at != std::string::npos) {
            if (std::sscanf(line.c_str() + at, "noteon ch=%d pitch=%d vel=%lf", &channel, &pitch, &velocity) == 3 &&
                velocity > 0.0)
                played.push_back(440.0 * std::pow(2.0, (pitch - 69 + 2.0 * bend[channel] / 8192.0) / 12.0));
        } else if (const auto cc = line.find("cc "); cc != std::string::npos) {
            if (std::sscanf(line.c_str() + cc, "cc ch=%d num=%d value=%d value2=%d", &channel, &number, &lsb, &msb) ==
                    4 &&
                number == 129)
                bend[channel] = (lsb | (msb << 7)) - 8192;
        }
    }
    return played;
}

TEST_F(RareriBundle, TheClientPlaysTheBentAndMorphedTuning)
{
    {
        std::ofstream state(path("morph.state"), std::ios::binary);
        state << bendAndMorphState();
    }
    const std::vector<int> keys{60, 61, 62, 64, 73, 76};
    // The host runs faster than real time while the master publishes on its
    // worker: the keys are played twice and the second pass is measured.
    std::vector<int> twice = keys;
    twice.insert(twice.end(), keys.begin(), keys.end());
    std::string error;
    ASSERT_TRUE(writeMidiFile(path("in.mid"), notesFile(twice), error)) << error;
    // The client first (the MIDI reaches it), in Poly mode over channels
    // 1-8 with bend ranges of 2; the master beside it in the same chain.
    const std::string step2 = std::to_string(1.25 / 2), step96 = std::to_string(2.25 / 96),
                      step15 = std::to_string(7.25 / 15);
    ASSERT_EQ(host("run --rate 44100 --block 64 --seconds " + std::to_string(twice.size() * 0.5 + 1.0) + " --midi " +
                   q(path("in.mid")) + " --events-out " + q(path("events.txt")) + " --plugin " + q(client) +
                   " --set 2=" + step2 + " --set 12=" + step96 + " --set 13=" + step96 + " --set 15=" + step15 +
                   " --plugin " + q(bundle) + " --state-in " + q(path("morph.state"))),
              0)
        << read(path("stderr.txt"));
    const std::vector<double> played = playedFrequencies(read(path("events.txt")));
    ASSERT_EQ(played.size(), twice.size());

    // By hand: the Bend raises step 1 by 9/8; the morph then moves each step
    // half way (in cents) to the morph scale's step, measured from the bent
    // value: step 1 back by sqrt(8/9), step 4 by sqrt((5/4) / 2^(4/12)).
    const double c = 440.0 * std::pow(2.0, -9.0 / 12.0);
    const double step1 = c * std::pow(2.0, 1.0 / 12.0) * std::sqrt(9.0 / 8.0);
    const double step4 = c * std::sqrt(std::pow(2.0, 4.0 / 12.0) * 1.25);
    const std::vector<double> expected{c, step1, c * std::pow(2.0, 2.0 / 12.0), step4, 2.0 * step1, 2.0 * step4};
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_NEAR(1200.0 * std::log2(played[keys.size() + i] / expected[i]), 0.0, 0.5) << "key " << keys[i];
}

// A state with the key names of the previous version: the scale list under
// "scales", the global macros under "globalMacros", the selection by index;
// the active scale's MIDI selection on controller 20.
std::string previousVersionState()
{
    return R"({"presets":[{"name":"Scales","parameters":{"kBypass":0}}],"ab":[],"scales":[)" +
           scaleJSON("Equal", false) + "," + scaleJSON("Just third", true) +
           R"(],"activeScale":0,"morphScale":0,"globalMacros":{"versionNumber":109,"macros":[{"type":1}]},)"
           R"("activeScaleMidiControl":3,"activeScaleMidi":20,"activeScaleStepMidi":-1})";
}

// The master's state file as its JSON tree.
cJSON* stateTree(const std::string& bytes)
{
    std::string text;
    if (decompressChunk(bytes.data(), bytes.size(), text) == ChunkTextResult::kTooLarge) return nullptr;
    return cJSON_Parse(text.c_str());
}

// What the command line gives the master is in effect from the first block:
// its state (a Reference frequency bend of 16/15) and --set (the macro at
// full value) move the notes the client plays a few blocks into the run.
// (The client reads the published tuning in its block step, after the
// block's events: a note at the very first sample still has 12-TET.)
TEST_F(RareriBundle, StateAndSetReachTheClientFromTheStart)
{
    std::ofstream(path("bend.state"), std::ios::binary)
        << R"({"presets":[{"name":"Bend","parameters":{}}],"ab":[],"scaleList":[)" << scaleJSON("Equal", false)
        << R"(],"macros":{"versionNumber":109,"macros":[{"type":3,"refFreqRangeNum":16,"refFreqRangeDen":15}]}})";
    const std::vector<int> keys{69, 60};
    MidiFile file;
    file.division = 480;
    file.tracks.push_back({{{48, {0x90, 69, 100}}, {48, {0x90, 60, 100}}, {240, {0x80, 69, 0}}, {240, {0x80, 60, 0}}}});
    std::string error;
    ASSERT_TRUE(writeMidiFile(path("soon.mid"), file, error)) << error;
    const std::string step2 = std::to_string(1.25 / 2), step96 = std::to_string(2.25 / 96),
                      step15 = std::to_string(7.25 / 15);
    ASSERT_EQ(host("run --rate 44100 --block 64 --seconds 0.5 --midi " + q(path("soon.mid")) + " --events-out " +
                   q(path("events.txt")) + " --plugin " + q(client) + " --set 2=" + step2 + " --set 12=" + step96 +
                   " --set 13=" + step96 + " --set 15=" + step15 + " --beside " + q(bundle) + " --state-in " +
                   q(path("bend.state")) + " --set 8=1"),
              0)
        << read(path("stderr.txt"));
    const std::vector<double> played = playedFrequencies(read(path("events.txt")));
    ASSERT_EQ(played.size(), keys.size()) << read(path("events.txt"));
    const double bend = 1200.0 * std::log2(16.0 / 15.0);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_NEAR(1200.0 * std::log2(played[i] / (440.0 * std::pow(2.0, (keys[i] - 69) / 12.0))), bend, 0.5)
            << "key " << keys[i];
}

TEST_F(RareriBundle, TheScaleParameterAndAStateRoundTripReachTheClient)
{
    {
        std::ofstream state(path("previous.state"), std::ios::binary);
        state << previousVersionState();
    }
    const std::vector<int> keys{60, 64, 60, 64};  // the second pass is measured
    std::string error;
    ASSERT_TRUE(writeMidiFile(path("in.mid"), notesFile(keys), error)) << error;
    const std::string step2 = std::to_string(1.25 / 2), step96 = std::to_string(2.25 / 96),
                      step15 = std::to_string(7.25 / 15);
    // The client in Poly mode with bend ranges of 2 plays what the master
    // publishes; returns the two keys' frequencies of the second pass.
    auto play = [&](const std::string& masterOptions, const std::string& events) {
        EXPECT_EQ(host("run --rate 44100 --block 64 --seconds " + std::to_string(keys.size() * 0.5 + 1.0) + " --midi " +
                       q(path("in.mid")) + " --events-out " + q(path(events)) + " --plugin " + q(client) +
                       " --set 2=" + step2 + " --set 12=" + step96 + " --set 13=" + step96 + " --set 15=" + step15 +
                       " --plugin " + q(bundle) + " " + masterOptions),
                  0)
            << read(path("stderr.txt"));
        const std::vector<double> played = playedFrequencies(read(path(events)));
        EXPECT_EQ(played.size(), keys.size());
        return played.size() == keys.size() ? std::vector<double>{played[2], played[3]} : std::vector<double>{};
    };
    auto cents = [](double a, double b) { return 1200.0 * std::log2(a / b); };
    const double c = 440.0 * std::pow(2.0, -9.0 / 12.0);

    // The old keys load: the first scale, equal thirds.
    const auto equal = play("--state-in " + q(path("previous.state")), "equal.txt");
    ASSERT_EQ(equal.size(), 2u);
    EXPECT_NEAR(cents(equal[0], c), 0.0, 0.5);
    EXPECT_NEAR(cents(equal[1], c * std::pow(2.0, 4.0 / 12.0)), 0.0, 0.5);

    // "Scale" set to the second scale: the published table has its 5/4.
    const auto just =
        play("--state-in " + q(path("previous.state")) + " --set 2=plain:1 --state-out " + q(path("saved.state")),
             "just.txt");
    ASSERT_EQ(just.size(), 2u);
    EXPECT_NEAR(cents(just[1], c * 1.25), 0.0, 0.5);

    // A new instance loads what the first saved: the same table, list,
    // macros and MIDI selection, saved again unchanged.
    const auto again =
        play("--state-in " + q(path("saved.state")) + " --state-out " + q(path("again.state")), "again.txt");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NEAR(cents(again[0], just[0]), 0.0, 0.01);
    EXPECT_NEAR(cents(again[1], just[1]), 0.0, 0.01);
    cJSON* saved = stateTree(read(path("saved.state")));
    cJSON* reloaded = stateTree(read(path("again.state")));
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(reloaded, nullptr);
    for (const char* key : {"scaleList", "macros", "activeScaleMidiControl", "morphScaleMidiControl", "activeScaleMidi",
                            "morphScaleMidi", "activeScaleStepMidi", "morphScaleStepMidi", "refScaleIndex"}) {
        const cJSON* a = cJSON_GetObjectItem(saved, key);
        ASSERT_NE(a, nullptr) << key;
        EXPECT_TRUE(cJSON_Compare(a, cJSON_GetObjectItem(reloaded, key), true)) << key;
    }
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(saved, "scaleList")), 2);
    EXPECT_EQ(cJSON_GetObjectItem(saved, "activeScaleMidi")->valueint, 20);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetObjectItem(saved, "macros"), "macros")), 1);
    cJSON_Delete(saved);
    cJSON_Delete(reloaded);
}

}  // namespace
