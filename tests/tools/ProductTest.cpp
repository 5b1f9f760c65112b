// The products' bundles as a host sees them through orvix-host: the master's
// and the client's host parameters, units, program list and MIDI mapping.
// Skipped in builds without the products.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "Platform/midifile/MidiFile.h"
#include "tests/support/SkipOutsideCI.h"

namespace {

// Runs the host's list command and returns stdout and stderr together, so an error message lands
// in the text the tests search; pclose runs when the pointer goes out of scope, and a failed popen
// gives an empty result.
std::string list(const std::string& bundle, const std::string& options = "--midimap --all")
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        popen((std::string(ORVIX_HOST_PATH) + " list " + options + " '" + bundle + "' 2>&1").c_str(), "r"), pclose);
    // A line longer than the buffer arrives in pieces that still join to the same text.
    std::array<char, 4096> buffer;
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe.get())) out += buffer.data();
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ProductBundles, MasterParametersUnitsAndMapping)
{
#ifndef ORVIX_MASTER_BUNDLE
    // Without a master bundle in the build the test compiles to a skip.
    GTEST_SKIP() << "no master bundle in this build";
#else
    std::string out = list(ORVIX_MASTER_BUNDLE);
    for (const char* line : {
             "class 0 cid=565345485A566D4F7276697820526172 category=\"Audio Module Class\" name=\"Orvix Rareri\"",
             "factory vendor=\"Halvane\"",
             "bus audio in 0 \"Stereo In\" channels=2",
             "bus event in 0 \"MIDI In\" channels=16 type=main flags=0",
             "bus event out 0 \"MIDI Out\"",
             "parameters 432",
             "param 300 id=0x70726F67 title=\"Program\" short=\"Program\" units=\"\" steps=1 default=0.000000 unit=0 "
             "flags=0x8001",
             "param 301 id=0x70697463 title=\"Pitch Bend\" short=\"Pitch Bend\" units=\"\" steps=0 default=0.500000",
             "param 303 id=0x6374726C title=\"CC0\" short=\"CC0\" units=\"\" steps=0 default=0.000000 unit=4",
             "param 430 id=0x637472EB title=\"CC127\" short=\"CC127\" units=\"\" steps=0 default=0.000000 unit=4",
             "unit 4 id=4 parent=0 name=\"MIDI\"",
             "programlist 0 id=0 name=\"Presets\" count=1",
             "midimap ch=3 num=7 id=0x63747273",
             // Whole-step parameters declare their steps, so hosts automate them in steps.
             "param 2 id=0x00000002 title=\"Scale\" short=\"Scale\" units=\"\" steps=127 ",
             "param 3 id=0x00000003 title=\"Morph Scale\" short=\"Morph Scale\" units=\"\" steps=127 ",
             "param 4 id=0x00000004 title=\"Synth Mode\" short=\"Synth Mode\" units=\"\" steps=4 ",
             "param 1 id=0x00000001 title=\"Update MIDI Clients\" short=\"Update MIDI Clients\" units=\"\" steps=1 ",
         })
        EXPECT_TRUE(contains(out, line)) << line;
    // The listing declares no sidechain bus and no fifth unit anywhere.
    EXPECT_FALSE(contains(out, "Sidechain"));
    EXPECT_FALSE(contains(out, "unit 5 "));
    // The two parts are searched separately, so they may sit on different lines.
    EXPECT_TRUE(contains(out, "title=\"Bypass\"") && contains(out, "flags=0x10001"));
#endif
}

TEST(ProductBundles, ClientHasPerChannelControllers)
{
#ifndef ORVIX_CLIENT_BUNDLE
    GTEST_SKIP() << "no client bundle in this build";
#else
    std::string out = list(ORVIX_CLIENT_BUNDLE);
    for (const char* line : {
             "class 0 cid=565345485A56634F72766978204D4944 category=\"Audio Module Class\" name=\"Orvix MIDI Client\"",
             "parameters 2135",
             "param 38 id=0x70726F67 title=\"Program\"",
             "param 39 id=0x70697463 title=\"Pitch Bend Chan 1\"",
             "param 2118 id=0x63747A6B title=\"CC127 Chan 16\"",
             "midimap ch=3 num=7 id=0x637473F3",
             "param 1 id=0x00000001 title=\"Retuning Method\" short=\"Retuning Method\" units=\"\" steps=4 ",
             "param 2 id=0x00000002 title=\"Voice Mode\" short=\"Voice Mode\" units=\"\" steps=2 ",
             "param 30 id=0x0000001E title=\"Auto-send Sysex\" short=\"Auto-send Sysex\" units=\"\" steps=2 ",
         })
        EXPECT_TRUE(contains(out, line)) << line;
    // By default the 2,096 stand-ins take one line.
    std::string brief = list(ORVIX_CLIENT_BUNDLE, "");
    // Empty options drop --all and --midimap, folding the 2,096 controller parameters into one
    // count line; the trailing space keeps a longer number from matching.
    EXPECT_TRUE(contains(brief, "midi-controller parameters 2096 ")) << brief;
    // Under 100 lines shows the per-channel parameters were not listed one by one.
    EXPECT_LT(std::count(brief.begin(), brief.end(), '\n'), 100);
#endif
}

#if defined(ORVIX_MASTER_BUNDLE) && defined(ORVIX_CLIENT_BUNDLE)
namespace {

// A scratch folder that is the working folder of the commands run in it.
struct Scratch {
    Scratch()
    {
        char pattern[] = "/tmp/orvix-product-test-XXXXXX";
        // mkdtemp rewrites the pattern in place, and the folder name is copied out before the
        // array goes away.
        dir = mkdtemp(pattern) ? pattern : "";
    }
    // The folder and every file a command left in it go with the object.
    ~Scratch() { std::filesystem::remove_all(dir); }
    int run(const std::string& command) const
    {
        // Each command runs inside the folder, so relative names such as master.state are written
        // and read there, and its streams land in stdout.txt and stderr.txt there; the && keeps it
        // from running if cd fails.
        int status = std::system(("cd '" + dir + "' && " + command + " > stdout.txt 2> stderr.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir;
};

// The README's orvix-host example: the "orvix-host run" line and its continuations.
std::string readmeRunExample()
{
    // Skips to the first line containing "orvix-host run ", keeps it from there, and while a part
    // ends in a backslash drops the backslash and appends the next line whole; it stops after the
    // first part without one and returns an empty string when no such line exists.
    std::ifstream in(ORVIX_README);
    std::string line, command;
    bool inside = false;
    while (std::getline(in, line)) {
        const size_t at = line.find("orvix-host run ");
        if (!inside && at == std::string::npos) continue;
        std::string part = inside ? line : line.substr(at);
        // An empty line also ends the command.
        inside = !part.empty() && part.back() == '\\';
        if (inside) part.pop_back();
        command += part;
        if (!inside) break;
    }
    return command;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // Searching resumes after the inserted text, so text the replacement brings in is never
    // replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(ProductBundles, TheReadmeExampleWritesTheRetunedMidi)
{
    Scratch s;
    const std::string host = std::string("'") + ORVIX_HOST_PATH + "'";
    // The inputs it names: a master state and a MIDI file of three notes.
    ASSERT_EQ(s.run(host + " run --seconds 0.1 --plugin '" ORVIX_MASTER_BUNDLE "' --state-out master.state"), 0)
        << s.read("stderr.txt");
    MidiFile in;
    in.tracks.resize(1);
    // A three-note chord from tick 0 to tick 480; the division is left at MidiFile's default.
    in.tracks[0].events = {{0, {0x90, 60, 100}}, {0, {0x90, 64, 100}}, {0, {0x90, 67, 100}},
                           {480, {0x80, 60, 0}}, {480, {0x80, 64, 0}}, {480, {0x80, 67, 0}}};
    std::string error;
    ASSERT_TRUE(writeMidiFile(s.dir + "/in.mid", in, error)) << error;

    std::string command = readmeRunExample();
    ASSERT_FALSE(command.empty());
    // The README's bundle paths under $HOME become the built bundles, and the bare command name
    // becomes the built host, quoted.
    command = replaceAll(command, "\"$HOME/.vst3/Orvix MIDI Client.vst3\"", "'" ORVIX_CLIENT_BUNDLE "'");
    command = replaceAll(command, "\"$HOME/.vst3/Orvix Rareri.vst3\"", "'" ORVIX_MASTER_BUNDLE "'");
    command = replaceAll(command, "orvix-host run", host + " run");
    ASSERT_EQ(s.run(command), 0) << command << "\n" << s.read("stderr.txt");

    // The client's retuned MIDI: its notes, each with its pitch bend.
    MidiFile out;
    ASSERT_TRUE(readMidiFile(s.dir + "/out.mid", out, error)) << error;
    ASSERT_EQ(out.tracks.size(), 1u);
    // The chord sounds whole: no note ends before the input's note-offs.
    int noteOns = 0, bends = 0, earlyNoteOffs = 0;
    for (const MidiFileEvent& e : out.tracks[0].events) {
        if (e.bytes.empty() || e.isMeta() || e.isSysex()) continue;
        // A note-on needs a velocity above zero; a 0x90 with velocity zero counts as a note-off
        // like 0x80, and any note-off before tick 240, half the input notes' length, is early.
        const bool on = (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
        noteOns += on;
        bends += (e.bytes[0] & 0xF0) == 0xE0;
        earlyNoteOffs += !on && ((e.bytes[0] & 0xF0) == 0x80 || (e.bytes[0] & 0xF0) == 0x90) && e.tick < 240;
    }
    // Exactly one note-on per input note, and at least one bend each.
    EXPECT_EQ(noteOns, 3);
    EXPECT_GE(bends, 3);
    EXPECT_EQ(earlyNoteOffs, 0);
    // events.txt is another output the example writes in the same folder.
    EXPECT_FALSE(s.read("events.txt").empty());
}

// An alert a plug-in raises while a run loads its state reaches the
// terminal as one line: here a master state naming a scale creator this
// version does not have, which loads with the last creator in its place.
TEST(ProductBundles, AnAlertDuringARunIsPrinted)
{
    Scratch s;
    std::ifstream example(ORVIX_EXAMPLE_STATE);
    std::string state((std::istreambuf_iterator<char>(example)), std::istreambuf_iterator<char>());
    // The key goes in front of scaleDef, so it joins the same object and the text stays valid
    // JSON.
    const size_t scale = state.find("\"scaleDef\":");
    ASSERT_NE(scale, std::string::npos);
    state.insert(scale, "\"scaleCreator\": 99999, ");
    std::ofstream(s.dir + "/hostile.state") << state;
    const std::string host = std::string("'") + ORVIX_HOST_PATH + "'";
    // The run still ends with 0: the state loads with a replacement creator, and only the alert
    // tells of it.
    ASSERT_EQ(s.run(host + " run --seconds 0.01 --plugin '" ORVIX_MASTER_BUNDLE "' --state-in hostile.state"), 0)
        << s.read("stderr.txt");
    const std::string error = s.read("stderr.txt");
    EXPECT_TRUE(contains(error, "Orvix Rareri: ")) << error;
    EXPECT_TRUE(contains(error, "scale creator 99999 does not exist")) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

// orvix-host takes the user's locale, as desktop hosts do: with one that has a
// decimal comma, each product's saved state (a value with decimals in it)
// loads back whole.
TEST(ProductBundles, StatesSavedUnderACommaLocaleLoadBack)
{
    // Probes whether the locale is installed; the handle is freed at once since only its presence
    // matters.
    if (locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(nullptr)))
        freelocale(comma);
    else
        SKIP_OUTSIDE_CI("de_DE.UTF-8 is missing: run scripts/deps.sh");
    const struct {
        const char* bundle;
        const char* set;
    } products[] = {{ORVIX_MASTER_BUNDLE, "--set 6=0.3"}, {ORVIX_CLIENT_BUNDLE, "--set 16=0.3"}};
    // The LC_ALL prefix sets the locale for the host's process only.
    const std::string host = std::string("LC_ALL=de_DE.UTF-8 '") + ORVIX_HOST_PATH + "'";
    for (const auto& p : products) {
        Scratch s;
        ASSERT_EQ(s.run(host + " run --seconds 0.1 --plugin '" + p.bundle + "' " + p.set + " --state-out saved.state"),
                  0)
            << p.bundle << "\n" << s.read("stderr.txt");
        EXPECT_EQ(s.run(host + " run --seconds 0.1 --plugin '" + p.bundle +
                        "' --state-in saved.state --state-out loaded.state"),
                  0)
            << p.bundle << "\n" << s.read("stderr.txt");
        // Loading and saving again must reproduce the saved bytes exactly.
        EXPECT_EQ(s.read("loaded.state"), s.read("saved.state")) << p.bundle;  // nothing lost on the way
    }
}

// Each product refuses the other's state with the same one line.
TEST(ProductBundles, EachProductRefusesTheOthersState)
{
    const struct {
        const char* saving;
        const char* loading;
    } pairs[] = {{ORVIX_MASTER_BUNDLE, ORVIX_CLIENT_BUNDLE}, {ORVIX_CLIENT_BUNDLE, ORVIX_MASTER_BUNDLE}};
    const std::string host = std::string("'") + ORVIX_HOST_PATH + "'";
    // Both directions are tried, each in a fresh scratch folder.
    for (const auto& p : pairs) {
        Scratch s;
        ASSERT_EQ(s.run(host + " run --seconds 0.1 --plugin '" + p.saving + "' --state-out saved.state"), 0)
            << s.read("stderr.txt");
        EXPECT_EQ(s.run(host + " run --seconds 0.1 --plugin '" + p.loading +
                        "' --state-in saved.state --state-out loaded.state"),
                  1)
            << p.loading;
        const std::string error = s.read("stderr.txt");
        // The message names the state file as given, relative to the folder.
        EXPECT_TRUE(contains(error, "refused the state saved.state")) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        // A refused load writes no output state.
        EXPECT_FALSE(std::filesystem::exists(s.dir + "/loaded.state"));
    }
}

#endif
