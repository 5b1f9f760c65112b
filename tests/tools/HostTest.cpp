// orvix-host drives the test bundle through the binary interface only: the
// host executable loads it with dlopen, as a real host does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <filesystem>

#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Platform/midifile/MidiFile.h"
#include "tools/orvix-host/Wav.h"

namespace {

// Both paths come from build definitions; every command below is made by pasting them into a shell
// line, and bundle is the folder whose module and resources the Bundle test checks.
const std::string hostPath = ORVIX_HOST_PATH;
const std::string bundle = ORVIX_TEST_BUNDLE;

// Each test gets its own folder under /tmp, made in SetUp and removed in TearDown, and every
// input, output and captured stream of the host lives in it, so no test sees another's files.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X in place, so the pattern must be a writable array; when it
        // fails the assertion ends SetUp and the test body is not run.
        char pattern[] = "/tmp/orvix-host-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // Removal goes through the shell; the single quotes keep the generated folder name one word.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Runs the host through the shell with args pasted in unquoted, so callers wrap paths in q().
    // Both streams go to fixed files that every call overwrites, which is why a test reads
    // stderr.txt straight after the call it checks. The result is the exit status, or -1 when the
    // shell did not end by exiting, for example when a signal killed it.
    int host(const std::string& args, std::string* output = nullptr)
    {
        std::string out = path("stdout.txt");
        int status = std::system((hostPath + " " + args + " > '" + out + "' 2> '" + path("stderr.txt") + "'").c_str());
        if (output) *output = read(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A file that cannot be opened yields an empty string instead of an error.
    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A MIDI file: a note with a controller and pitch bend in between, a
    // sysex, the program switch (controller 119) and the test pattern
    // (controller 118), at 120 beats per minute, 480 ticks per quarter.
    std::string writeInput()
    {
        MidiFile f;
        f.division = 480;
        f.tracks.resize(1);
        // Ticks are absolute: at 480 per quarter and 120 beats per minute a tick lasts 1/960 s, so
        // tick 120 is 0.125 s, which in a 48 kHz run is sample 6000, the @6000 the run test
        // expects; ticks 240, 360 and 480 give 12000, 18000 and 24000, and the program switch at
        // 600 falls at 0.625 s.
        f.tracks[0].events = {
            {0, {0x90, 60, 100}}, {120, {0xB0, 7, 100}}, {240, {0xE0, 0x7F, 0x5F}}, {360, {0xF0, 0x7D, 0x05, 0xF7}},
            {480, {0x80, 60, 0}}, {600, {0xB0, 119, 1}}, {720, {0xB0, 118, 1}}};
        std::string file = path("in.mid"), error;
        // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
        // returning void; on failure the path is still returned.
        EXPECT_TRUE(writeMidiFile(file, f, error)) << error;
        return file;
    }

    std::string writeWav(float value, int channels, double seconds)
    {
        host::Audio a;
        a.sampleRate = 48000;
        // Every channel holds the same constant for seconds × 48000 frames, truncated, so any
        // output sample is an exact check of the gain applied.
        a.channels.assign(size_t(channels), std::vector<float>(size_t(seconds * 48000), value));
        std::string file = path("in.wav"), error;
        EXPECT_TRUE(host::writeWav(file, a, error)) << error;
        return file;
    }

    // Single quotes keep paths with spaces, such as the module's name, one shell word.
    std::string q(const std::string& s) const { return "'" + s + "'"; }

    std::string dir;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(Bundle, LayoutAndResources)
{
    std::ifstream module(bundle + "/Contents/x86_64-linux/Orvix Test.so");
    EXPECT_TRUE(module.good());
    std::ifstream resource(bundle + "/Contents/Resources/TestResource.json");
    std::string text((std::istreambuf_iterator<char>(resource)), std::istreambuf_iterator<char>());
    // The resource must arrive byte for byte, trailing newline included.
    EXPECT_EQ(text, "{\"test\": true}\n");

    // The module exports the entry points and nothing else.
    std::string symbols;
    // nm -D --defined-only prints one line per exported symbol ending in its name; keeping the
    // text after the last space, newline included, builds a list in nm's order that must equal
    // exactly these five names.
    FILE* nm = popen(("nm -D --defined-only '" + bundle + "/Contents/x86_64-linux/Orvix Test.so'").c_str(), "r");
    ASSERT_NE(nm, nullptr);
    char line[512];
    while (fgets(line, sizeof line, nm)) symbols += std::string(line).substr(std::string(line).rfind(' ') + 1);
    pclose(nm);
    EXPECT_EQ(symbols, "GetPluginFactory\nModuleEntry\nModuleExit\nbundleEntry\nbundleExit\n");
}

TEST_F(HostTest, ListsClassParametersUnitsProgramsAndMapping)
{
    std::string out;
    // The listing is kept in out; on failure the host's stderr is printed.
    ASSERT_EQ(host("list --midimap --all " + q(bundle), &out), 0) << read(path("stderr.txt"));
    for (const char* line : {
             "factory vendor=\"Halvane\"",
             "class 0 cid=565345485A56744F7276697820546573 category=\"Audio Module Class\" name=\"Orvix Test\"",
             "sdk=\"VST 3.6.9\"",
             "bus event in 0 \"MIDI In\" channels=16 type=main flags=0",
             "parameters 137",
             "param 0 id=0x00000000 title=\"Bypass\" short=\"Bypass\" units=\"\" steps=1 default=0.000000 unit=0 "
             "flags=0x10001 value=0.000000 texts=\"Off\",\"On\"",
             "param 2 id=0x00000002 title=\"Key\" short=\"Key\" units=\"\" steps=127",
             "param 5 id=0x70726F67 title=\"Program\" short=\"Program\" units=\"\" steps=2 default=0.000000 unit=0 "
             "flags=0x8001",
             "param 6 id=0x70697463 title=\"Pitch Bend\" short=\"Pitch Bend\" units=\"\" steps=0 default=0.500000 "
             "unit=4",
             "param 135 id=0x637472EB title=\"CC127\"",
             "unit 3 id=3 parent=0 name=\"Filter\" programlist=0",
             "unit 4 id=4 parent=0 name=\"MIDI\"",
             "programlist 0 id=0 name=\"Presets\" count=2",
             "program 0 1 \"None\"",
             "midimap ch=3 num=7 id=0x63747273",
             "midimap ch=0 num=129 id=0x70697463",
         })
        EXPECT_TRUE(contains(out, line)) << line;
    EXPECT_TRUE(contains(out, "midimap ch=0 num=130 id=0x70726763"));  // program changes
}

TEST_F(HostTest, EventsBothWaysAudioAndEdits)
{
    std::string midi = writeInput();
    std::string wav = writeWav(0.5f, 2, 1.0);
    // Blocks of 250 samples at the WAV's 48 kHz put every event time above on a block start; --set
    // 1=0.25 gives parameter 1 that normalised value before the run.
    ASSERT_EQ(host("run --block 250 --midi " + q(midi) + " --wav " + q(wav) + " --events-out " + q(path("ev.txt")) +
                   " --midi-out " + q(path("out.mid")) + " --wav-out " + q(path("out.wav")) + " --edits-out " +
                   q(path("edits.txt")) + " --plugin " + q(bundle) + " --set 1=0.25"),
              0)
        << read(path("stderr.txt"));
    std::string events = read(path("ev.txt"));
    for (const char* line : {
             "p0 @0 noteon ch=0 pitch=60",  // the note returns tuned by 25 cents
             "tuning=25.000",
             // controllers through the MIDI mapping and sysex come back at the
             // start of their block (blocks of 250 samples)
             "p0 @6000 cc ch=0 num=7 value=100 value2=0",
             "p0 @12000 cc ch=0 num=129 value=127 value2=95",
             "p0 @18000 sysex n=4 F0 7D 05 F7",
             "p0 @24000 noteoff ch=0 pitch=60",
             // the test pattern
             "noteon ch=0 pitch=60 vel=0.000000 tuning=0.000",
             "cc ch=3 num=129 value=0 value2=64",
             "noteon ch=0 pitch=61 vel=0.500000 tuning=25.000",
             "noteoff ch=0 pitch=61",
             "sysex n=4 F0 7D 01 F7",
         })
        EXPECT_TRUE(contains(events, line)) << line << "\n" << events;

    std::string edits = read(path("edits.txt"));
    // The three calls must be adjacent and in this order; 0.5 is program 1 normalised over the
    // Program parameter's 2 steps, switched to by controller 119 at tick 600.
    EXPECT_TRUE(contains(edits, "p0 beginEdit 0x70726F67\np0 performEdit 0x70726F67 0.500000\np0 endEdit 0x70726F67"))
        << edits;

    host::Audio out;
    std::string error;
    ASSERT_TRUE(host::readWav(path("out.wav"), out, error)) << error;
    ASSERT_EQ(out.channels.size(), 2u);
    // The output has exactly as many frames as the one-second input.
    EXPECT_EQ(out.frames(), 48000u);
    // Tick 600 is 0.625 s, sample 30000, so sample 29000 still carries the set gain while sample
    // 47999 carries the program's.
    EXPECT_FLOAT_EQ(out.channels[1][29000], 0.25f);  // gain 50 %
    EXPECT_FLOAT_EQ(out.channels[1][47999], 0.5f);   // program 1 (from 0.625 s) has the default gain

    MidiFile back;
    ASSERT_TRUE(readMidiFile(path("out.mid"), back, error)) << error;
    ASSERT_EQ(back.tracks.size(), 1u);
    // Counting by status byte, the 0x90 nibble includes velocity-zero note-ons, so the three notes
    // are the input's, the pattern's silent one and its note 61; the two sysex are the input's and
    // the pattern's.
    size_t sysex = 0, notes = 0;
    for (const auto& e : back.tracks[0].events) {
        sysex += e.isSysex();
        notes += !e.bytes.empty() && (e.bytes[0] & 0xF0) == 0x90;
    }
    EXPECT_EQ(sysex, 2u);
    EXPECT_EQ(notes, 3u);
}

// Two --plugin options make a chain whose instances are p0 and p1 in the events file; only p1's
// lines are checked here.
TEST_F(HostTest, ChainPassesEventsFromOneToTheNext)
{
    std::string midi = writeInput();
    ASSERT_EQ(host("run --block 250 --midi " + q(midi) + " --events-out " + q(path("ev.txt")) + " --plugin " +
                   q(bundle) + " --plugin " + q(bundle)),
              0)
        << read(path("stderr.txt"));
    std::string events = read(path("ev.txt"));
    // The second receives the first's tuned note (detune 25) and adds 25 more.
    EXPECT_TRUE(contains(events, "p1 @0 noteon ch=0 pitch=60")) << events;
    EXPECT_TRUE(contains(events, "tuning=50.000")) << events;
    EXPECT_TRUE(contains(events, "p1 @6000 cc ch=0 num=7 value=100")) << events;
    EXPECT_TRUE(contains(events, "p1 @18000 sysex n=4 F0 7D 05 F7")) << events;
}

TEST_F(HostTest, StateRoundTripAndGarbageStates)
{
    // Three runs: the default state, a state after two sets, and that state loaded and saved
    // again; a equal to b shows the load keeps everything the save wrote.
    ASSERT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --state-out " + q(path("default.state"))), 0);
    ASSERT_EQ(
        host("run --seconds 0.1 --plugin " + q(bundle) + " --set 1=0.25 --set 4=0.5 --state-out " + q(path("a.state"))),
        0);
    ASSERT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --state-in " + q(path("a.state")) + " --state-out " +
                   q(path("b.state"))),
              0);
    std::string a = read(path("a.state"));
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, read(path("default.state")));
    EXPECT_EQ(a, read(path("b.state")));

    // A state of more than the plug-in takes once inflated.
    std::vector<char> bomb;
    // Level 9 compression of more spaces than kMaxStateTextBytes gives a small chunk that only its
    // inflated size makes too large.
    ASSERT_TRUE(compressChunk(std::string(kMaxStateTextBytes + 1024, ' '), 9, bomb));
    // Garbage, cut off, a zip bomb: the plug-in refuses each, and the run
    // stops with one line and writes nothing.
    for (std::string garbage :
         {std::string(), std::string("{\"presets\": [", 12), std::string("ZIP \x01\x02", 6),
          std::string("\xff\xfe\x00\x01", 4), a.substr(0, a.size() / 2), std::string(bomb.begin(), bomb.end())}) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the host runs.
        std::ofstream(path("bad.state"), std::ios::binary) << garbage;
        // Exit code 1 marks a failed run, apart from the 2 that bad command lines get below.
        EXPECT_EQ(host("run --seconds 0.1 --plugin " + q(bundle) + " --state-in " + q(path("bad.state")) +
                       " --state-out " + q(path("c.state"))),
                  1);
        const std::string error = read(path("stderr.txt"));
        EXPECT_TRUE(contains(error, "refused the state")) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_FALSE(std::filesystem::exists(path("c.state")));
    }
}

TEST_F(HostTest, MonoRunAndBadInput)
{
    std::string wav = writeWav(0.5f, 2, 0.2);
    ASSERT_EQ(host("run --mono --wav " + q(wav) + " --wav-out " + q(path("mono.wav")) + " --plugin " + q(bundle)), 0)
        << read(path("stderr.txt"));
    host::Audio out;
    std::string error;
    ASSERT_TRUE(host::readWav(path("mono.wav"), out, error)) << error;
    EXPECT_EQ(out.channels.size(), 1u);
    EXPECT_FLOAT_EQ(out.channels[0].back(), 0.5f);

    // A missing plug-in or a bad MIDI, WAV or state file ends the run with 1, and the message
    // names the bad file.
    EXPECT_EQ(host("run --plugin " + q(path("missing.vst3"))), 1);
    std::ofstream(path("bad.mid"), std::ios::binary) << "MThd junk";
    EXPECT_EQ(host("run --midi " + q(path("bad.mid")) + " --plugin " + q(bundle)), 1);
    EXPECT_TRUE(contains(read(path("stderr.txt")), "bad.mid"));
    EXPECT_EQ(host("run --plugin " + q(bundle) + " --state-in " + q(path("none.state"))), 1);
    for (std::string wav :
         {std::string("RIFF\0\0\0\0WAVE", 12), std::string("not a wav"),
          std::string("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\0\0\x80\xbb\0\0\0\0\0\0\0\0\x10\0", 36)}) {
        std::ofstream(path("bad.wav"), std::ios::binary) << wav;  // no data, no header, no channels
        EXPECT_EQ(host("run --wav " + q(path("bad.wav")) + " --plugin " + q(bundle)), 1);
        EXPECT_TRUE(contains(read(path("stderr.txt")), "bad.wav"));
    }
    // Unparsable or out-of-range numbers, a zero or fractional block, an unknown command and a run
    // without a plug-in all end with 2.
    for (std::string option : {"--rate nan", "--rate inf", "--tempo nan", "--seconds nan", "--seconds 1e300",
                               "--seconds -5", "--seconds abc", "--block 0", "--block 2.5"})
        EXPECT_EQ(host("run " + option + " --plugin " + q(bundle)), 2) << option;
    EXPECT_EQ(host("frobnicate"), 2);
    EXPECT_EQ(host("run --set 1=0.5"), 2);
}

TEST_F(HostTest, BadValuesGetOneLineAndAFailingExit)
{
    const std::string b = q(bundle);
    MidiFile stopped;
    stopped.division = 480;
    stopped.tracks.resize(1);
    stopped.tracks[0].events = {{0, {0xFF, 0x51, 0, 0, 0}}, {480, {0x90, 60, 100}}};  // tempo 0
    std::string error;
    ASSERT_TRUE(writeMidiFile(path("tempo0.mid"), stopped, error)) << error;
    // Each case fails, in parsing or in the run, with exactly one line starting with the host's
    // prefix: negative or unparsable lengths, a tiny rate, a tempo-zero MIDI file, out-of-range or
    // unknown parameter values and missing classes.
    const std::string cases[] = {
        "run --seconds -5 --plugin " + b,
        "run --rate 1 --plugin " + b,
        "run --midi " + q(path("tempo0.mid")) + " --plugin " + b,
        "run --seconds abc --plugin " + b,
        "run --seconds 0.1 --plugin " + b + " --set 1=5",
        "run --seconds 0.1 --plugin " + b + " --set 99999999=1",
        "run --seconds 0.1 --plugin " + b + " --set 1=nan",
        "run --seconds 0.1 --plugin " + b + " --set 4=plain:9",
        "run --seconds 0.1 --plugin " + b + " --set 4=Loud",
        "run --seconds 0.1 --plugin " + b + " --set 1=",
        "run --seconds 0.1 --plugin " + b + " --class 3",
        "list --class 99 " + b,
        "list --class x " + b,
    };
    for (const std::string& args : cases) {
        EXPECT_NE(host(args), 0) << args;
        const std::string error = read(path("stderr.txt"));
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << args << "\n" << error;
        EXPECT_TRUE(contains(error, "orvix-host: ")) << args;
    }
}

TEST_F(HostTest, SetTakesNormalisedPlainAndChoiceValues)
{
    // Mode (id 4) has the steps 0..4, Bypass (id 0) the choices Off and On.
    const auto state = [&](const std::string& sets) {
        // States are compared instead of parameter values: plain:3 over Mode's 4 steps is 3/4 =
        // 0.75 and On is Bypass's normalised 1, so all three spellings must save the same bytes,
        // and lower-case on shows choice names match without case.
        EXPECT_EQ(host("run --seconds 0.05 --plugin " + q(bundle) + " " + sets + " --state-out " + q(path("s.state"))),
                  0)
            << sets << "\n"
            << read(path("stderr.txt"));
        return read(path("s.state"));
    };
    const std::string normalised = state("--set 4=0.75 --set 0=1");
    // The sets must change the state, or the equalities below would hold trivially.
    EXPECT_NE(normalised, state(""));
    EXPECT_EQ(state("--set 4=plain:3 --set 0=On"), normalised);
    EXPECT_EQ(state("--set 4=plain:3 --set 0=on"), normalised);
}

TEST_F(HostTest, HelpExplainsEveryOption)
{
    for (const char* ask : {"help", "--help", "-h"}) {
        std::string out;
        ASSERT_EQ(host(ask, &out), 0) << ask;
        // --midi and --wav carry a trailing space so that --midi-out and --wav-out cannot satisfy
        // them.
        for (const char* option : {"list",        "run",       "--plugin",     "--beside",    "--midi ",   "--wav ",
                                   "--seconds",   "--rate",    "--block",      "--tempo",     "--offline", "--mono",
                                   "--midi-out",  "--wav-out", "--events-out", "--edits-out", "--class",   "--state-in",
                                   "--state-out", "--set",     "--midimap",    "--all",       "plain:"})
            EXPECT_TRUE(contains(out, option)) << ask << ": " << option;
    }
}

TEST_F(HostTest, ListCountsTheMidiControllerStandInsUnlessAskedForAll)
{
    std::string out, all;
    ASSERT_EQ(host("list " + q(bundle), &out), 0);
    // The trailing space stops a larger count starting with 131 from matching.
    EXPECT_TRUE(contains(out, "midi-controller parameters 131 ")) << out;
    EXPECT_FALSE(contains(out, "title=\"CC7\""));
    EXPECT_TRUE(contains(out, "title=\"Gain\""));
    ASSERT_EQ(host("list --all " + q(bundle), &all), 0);
    EXPECT_TRUE(contains(all, "title=\"CC7\""));
    EXPECT_FALSE(contains(all, "midi-controller parameters"));
}

TEST_F(HostTest, AFailedOutputLeavesNoOtherOutputBehind)
{
    std::ofstream(path("ev.txt")) << "older";
    std::string midi = writeInput();
    // missing/out.mid names a folder that does not exist, so the run fails; every other output,
    // even one that could be written, must be left unmade or untouched.
    EXPECT_EQ(host("run --midi " + q(midi) + " --events-out " + q(path("ev.txt")) + " --wav-out " + q(path("w.wav")) +
                   " --midi-out " + q(path("missing/out.mid")) + " --plugin " + q(bundle) + " --state-out " +
                   q(path("s.state"))),
              1);
    EXPECT_EQ(read(path("ev.txt")), "older");  // neither replaced nor half written
    // Only files made before the run may remain: no w.wav, no s.state, no temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "ev.txt" || name == "in.mid" || name == "stdout.txt" || name == "stderr.txt") << name;
    }
}

namespace {
// On Linux ru_maxrss for RUSAGE_CHILDREN is the largest peak, in kilobytes, of any waited-for
// child; it only grows, so after the long run it is the larger of both runs' peaks.
long childPeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}
}  // namespace

TEST_F(HostTest, LongRunsStreamTheirOutputsWithFlatMemory)
{
    // Ten minutes of audio at 8 kHz is 38 MB of WAV: kept in memory, the
    // peak would grow by at least that much over a one-minute run.
    const std::string outputs = " --rate 8000 --block 4096 --wav-out " + q(path("o.wav")) + " --events-out " +
                                q(path("e.txt")) + " --midi-out " + q(path("o.mid")) + " --plugin " + q(bundle);
    ASSERT_EQ(host("run --seconds 60" + outputs), 0) << read(path("stderr.txt"));
    const long shortPeak = childPeakKilobytes();
    ASSERT_EQ(host("run --seconds 600" + outputs), 0) << read(path("stderr.txt"));
    // 16 * 1024 kilobytes is 16 MB, well under the 38 MB a WAV held in memory would add.
    EXPECT_LT(childPeakKilobytes(), shortPeak + 16 * 1024);
    // 44 header bytes plus 600 s × 8000 frames × 2 channels × 4 bytes per sample: 38,400,044
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(path("o.wav")), 44u + 600u * 8000u * 2u * 4u);
    host::Audio back;
    std::string error;
    ASSERT_TRUE(host::readWav(path("o.wav"), back, error)) << error;
    EXPECT_EQ(back.frames(), 600u * 8000u);
    EXPECT_TRUE(read(path("stderr.txt")).empty());  // no terminal: no progress
}

TEST_F(HostTest, ATerminalShowsTheProgressOfALongRun)
{
    // script gives the host a terminal.
    std::ofstream(path("run.sh")) << hostPath << " run --seconds 20 --rate 8000 --plugin " << q(bundle) << "\n";
    std::string out;
    // script runs the command on a pseudo-terminal, quietly and returning its exit status, and
    // copies what the terminal showed to stdout; /dev/null takes its own log.
    ASSERT_EQ(std::system(("script -qec 'sh " + path("run.sh") + "' /dev/null > " + q(path("tty.txt"))).c_str()), 0);
    out = read(path("tty.txt"));
    // Twenty seconds at 8000 Hz must report both the halfway point and completion.
    EXPECT_TRUE(contains(out, "orvix-host: 20.0 of 20.0 seconds (100%)")) << out;
    EXPECT_TRUE(contains(out, "(50%)")) << out;
}

TEST_F(HostTest, RunsAPluginWithASeparateController)
{
    const std::string split = ORVIX_SPLIT_BUNDLE;
    std::string out;
    ASSERT_EQ(host("list " + q(split), &out), 0) << read(path("stderr.txt"));
    EXPECT_TRUE(contains(out, "class 1 cid=55555555666666667777777788888888 category=\"Component Controller Class\""));
    EXPECT_TRUE(contains(out, "instance 0 \"Split\""));
    // The component's message, made by the host, reached the controller; the
    // controller learnt the component's state.
    EXPECT_TRUE(contains(out, "param 0 id=0x00000000 title=\"Level connected\" short=\"Lvl\"")) << out;
    EXPECT_TRUE(contains(out, "value=0.125000")) << out;

    std::string midi = writeInput();
    std::string wav = writeWav(0.25f, 2, 0.5);
    ASSERT_EQ(host("run --midi " + q(midi) + " --wav " + q(wav) + " --events-out " + q(path("ev.txt")) + " --wav-out " +
                   q(path("out.wav")) + " --plugin " + q(split) + " --set 0=0.75 --state-out " + q(path("s.state"))),
              0)
        << read(path("stderr.txt"));
    EXPECT_TRUE(contains(read(path("ev.txt")), "p0 @0 noteon ch=0 pitch=61"));
    host::Audio audio;
    std::string error;
    ASSERT_TRUE(host::readWav(path("out.wav"), audio, error)) << error;
    EXPECT_FLOAT_EQ(audio.channels[0][100], 0.5f);
    double saved = 0;
    std::string state = read(path("s.state"));
    // The split plug-in's state is exactly one double in host byte order, compared after copying
    // it out.
    ASSERT_EQ(state.size(), sizeof saved);
    std::memcpy(&saved, state.data(), sizeof saved);
    EXPECT_EQ(saved, 0.75);
    // A state the plug-in refuses is reported.
    std::ofstream(path("short.state"), std::ios::binary) << "abc";
    // Three bytes are fewer than a double needs.
    EXPECT_EQ(host("run --plugin " + q(split) + " --state-in " + q(path("short.state"))), 1);
}
