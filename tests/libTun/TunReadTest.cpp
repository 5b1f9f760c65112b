/*
 * Checks CSingleScale::Read on tuning-map text given as strings or as files. readTun returns 1 on
 * success, 0 when no data set is found or the file does not open, and -1 on an error, with err
 * holding a message prefixed by the line number. read packs the result and the message into an
 * Outcome so table-driven cases compare both at once. The tests cover section headers and version
 * compliance, key matching, periodic continuation of exact tunings, priority between tuning
 * sections, value errors, kept metadata and the cap on kept lines.
 */
#include "TunTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TUN;
using tuntest::readTun;

namespace {

// Header declaring format version 200, under which more sections are allowed and [Scale End] is
// required.
const std::string kV2Head = "[Scale Begin]\nFormat = \"AnaMark-TUN\"\nFormatVersion = 200\n";

struct Outcome {
    long result;
    std::string error;
};

// Reads into a fresh scale on every call, so one case cannot affect another.
Outcome read(const std::string& text)
{
    CSingleScale scale;
    const long result = readTun(scale, text);
    return {result, scale.err.GetError()};
}

// Expected default frequency of a note: twelve-tone equal temperament with note 69 at 440 Hz.
double tet(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace

// A file that starts with [Tuning] and has no [Scale Begin] is read as version 100 with the
// default format fields. The value 6900 is in cents above note 0 and gives 440 Hz for note 69,
// while unlisted notes keep equal temperament.
TEST(TunRead, HeaderlessTuningSectionIsVersion100)
{
    CSingleScale scale;
    ASSERT_EQ(readTun(scale, "[Tuning]\nnote 69 = 6900\n"), 1) << scale.err.GetError();
    EXPECT_EQ(scale.formatVersion, 100);
    EXPECT_EQ(scale.format, "AnaMark-TUN");
    EXPECT_EQ(scale.formatSpecs, kFormatSpecsAddress);
    EXPECT_NEAR(scale.frequencies[69], 440.0, 1e-9);
    EXPECT_NEAR(scale.frequencies[60], tet(60), 1e-9);
    EXPECT_EQ(scale.highestTuningSection, kSectionTuning);
}

// A section beyond the version in effect fails at its header line. Unknown sections such as [Foo]
// are skipped along with their lines. Text without any tuning section returns 0 and names the last
// line read, if there is one. A version 200 file with no tuning data fails at [Scale End].
TEST(TunRead, VersionComplianceOfHeaders)
{
    const struct {
        std::string text;
        long result;
        std::string error;
    } cases[] = {
        {"[Tuning]\nnote 69 = 6900\n[Scale End]\n", -1, "Line 3: Section not version compliant."},
        {"[Tuning]\n[_DataSet_]\n", -1, "Line 2: Section not version compliant."},
        {kV2Head + "[_DataSet_]\n[Scale End]\n", -1, "Line 4: Section not version compliant."},
        {"[Scale Begin]\n[Tuning]\n", -1, "Line 2: Section not version compliant."},
        {"[Mapping]\nLoopSize = 12\n", -1, "Line 1: Section not version compliant."},
        {"[Mapping]\r\nLoopSize = 12\r\n", -1, "Line 1: Section not version compliant."},
        {"[Foo]\nanything at all\n[Tuning]\nNote 1 = 50\n", 1, ""},
        {"; only a comment\n\n", 0, "Line 2: No scale dataset found"},
        {"", 0, "No scale dataset found"},
        {"[Info]\n", -1, "Line 1: Section not version compliant."},
        {kV2Head + "[Info]\n[Scale End]\n", -1, "Line 5: No tuning data found!"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = read(c.text);
        EXPECT_EQ(outcome.result, c.result) << c.text;
        EXPECT_EQ(outcome.error, c.error) << c.text;
    }
}

// Section names and keys match regardless of letter case and of spaces inside the key.
TEST(TunRead, KeysAreCaseAndSpaceInsensitive)
{
    CSingleScale upper, compact;
    ASSERT_EQ(readTun(upper, "[TUNING]\nNOTE 5 = 500\n"), 1);
    ASSERT_EQ(readTun(compact, "[tuning]\nnote5=500\n"), 1);
    EXPECT_EQ(upper.frequencies[5], compact.frequencies[5]);
    EXPECT_NEAR(upper.frequencies[5], kNote0Frequency * std::pow(2.0, 5.0 / 12.0), 1e-12);
    CSingleScale ignored;
    // Indices outside 0..127, a missing index and unknown keys are all skipped silently, leaving
    // equal temperament.
    ASSERT_EQ(readTun(ignored, "[Tuning]\nNote 128 = 0\nNote = 5\nNote -1 = 7\nunknown = 3\n"), 1);
    for (int i = 0; i < 128; ++i) EXPECT_NEAR(ignored.frequencies[i], tet(i), 1e-9);
}

TEST(TunRead, ExactTuningContinuesPeriodically)
{
    // Notes 0..12 are 100-cent steps above BaseFreq 100. Note 12, at 1200 cents, closes a 12-note
    // period that repeats up to 127: note 24 is 400 Hz, and note 31 is 400 Hz raised by 700 cents.
    std::string text = "[Exact Tuning]\nBaseFreq = 100\n";
    for (int i = 0; i <= 12; ++i) text += "Note " + std::to_string(i) + " = " + std::to_string(i * 100) + ".0\n";
    CSingleScale scale;
    ASSERT_EQ(readTun(scale, text), 1) << scale.err.GetError();
    EXPECT_NEAR(scale.frequencies[12], 200.0, 1e-9);
    EXPECT_NEAR(scale.frequencies[24], 400.0, 1e-9);
    EXPECT_NEAR(scale.frequencies[31], 400.0 * std::pow(2.0, 7.0 / 12.0), 1e-9);
    EXPECT_NEAR(scale.frequencies[127] / scale.frequencies[115], 2.0, 1e-12);
    EXPECT_EQ(scale.baseNote, 0);
    EXPECT_EQ(scale.baseFrequency, 100.0);
    // Reading keeps one formula per note, and the first one stored is for note 127 at 12700 cents.
    ASSERT_EQ(scale.formulas.size(), 128u);
    EXPECT_EQ(scale.formulas.front().target, 127);
    EXPECT_NEAR(scale.formulas.front().cents, 12700.0, 1e-9);
}

TEST(TunRead, GenerationsAndFormulaOrder)
{
    // A lower generation after a higher one is ignored, a higher one wins.
    CSingleScale scale;
    ASSERT_EQ(readTun(scale, kV2Head + "[Functional Tuning]\nNote 69 = \"!500\"\n[Tuning]\nNote 69 = 0\n[Scale End]\n"),
              1);
    // [Functional Tuning] outranks [Tuning], so its 500 Hz holds whether [Tuning] comes before it
    // or after it.
    EXPECT_NEAR(scale.frequencies[69], 500.0, 1e-9);
    ASSERT_EQ(readTun(scale, kV2Head + "[Tuning]\nNote 69 = 0\n[Functional Tuning]\nNote 69 = \"!500\"\n[Scale End]\n"),
              1);
    EXPECT_NEAR(scale.frequencies[69], 500.0, 1e-9);
    // highestTuningSection records the highest-ranked tuning section that was read.
    EXPECT_EQ(scale.highestTuningSection, kSectionFunctionalTuning);
    // InitEqual drops the formulas before it and their effect.
    ASSERT_EQ(
        readTun(scale, kV2Head + "[Functional Tuning]\nNote 69 = \"!500\"\nInitEqual = ( 60 , 256 )\n[Scale End]\n"),
        1);
    EXPECT_TRUE(scale.formulas.empty());
    EXPECT_NEAR(scale.frequencies[60], 256.0, 1e-12);
    // After InitEqual(60, 256), note 72 is 512 Hz, twelve notes and one octave higher.
    EXPECT_NEAR(scale.frequencies[72], 512.0, 1e-9);
}

TEST(TunRead, ScaleEndRequiredFromVersion200)
{
    // A version 200 file that ends without [Scale End] is an error reported at its last line. A
    // version 100 file may end anywhere.
    EXPECT_EQ(read(kV2Head + "[Functional Tuning]\n").result, -1);
    EXPECT_EQ(read(kV2Head + "[Functional Tuning]\n").error, "Line 4: [Scale End] missing at file end or read error.");
    EXPECT_EQ(read("[Scale Begin]\nFormatVersion = 100\n[Tuning]\n").result, 1);
}

TEST(TunRead, ValueErrorsCarryTheirLine)
{
    // Each case must give -1 and exactly this message. nan, inf and the overflowing 1e999 are
    // rejected as non-floats, and BaseFreq must be above 0. The two out-of-range note values are
    // reported without a line prefix.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"[Scale Begin]\nFormatVersion = 200\n[Info]\nName = abc\n", "Line 4: Value type mismatch. String expected!"},
        {"[Scale Begin]\nFormatVersion = 2x\n", "Line 2: Value type mismatch. Integer expected!"},
        {"[Scale Begin]\nFormat = \"AnaMark\"\n", "Line 2: Format not supported."},
        {"[Tuning]\nNote 1 = 1.5\n", "Line 2: Value type mismatch. Integer expected!"},
        {"[Tuning]\n= 5\n", "Line 2: Syntax error"},
        {"[Tuning]\nNote 1 5\n", "Line 2: Syntax error"},
        {"[Tuning]\n1Note = 5\n", "Line 2: Syntax error"},
        {"[Exact Tuning]\nNote 0 = nan\n", "Line 2: Value type mismatch. Float expected!"},
        {"[Exact Tuning]\nNote 0 = inf\n", "Line 2: Value type mismatch. Float expected!"},
        {"[Exact Tuning]\nNote 0 = 1e999\n", "Line 2: Value type mismatch. Float expected!"},
        {"[Exact Tuning]\nBaseFreq = -1\n", "Line 2: Value out of range."},
        {"[Exact Tuning]\nBaseFreq = 0\n", "Line 2: Value out of range."},
        {"[Exact Tuning]\nNote 3 = 1e300\n", "Value out of range."},
        {"[Tuning]\nNote 3 = 9223372036854775807\n", "Value out of range."},
        {kV2Head + "[Info]\nDate = \"2020-1-01\"\n", "Line 5: Date format mismatch. YYYY-MM-DD expected!"},
        {kV2Head + "[Info]\nComposition = \"a|b|c\"\n",
         "Line 5: Composition format mismatch. \"Musician or Band|Album|Title|Year|Misc\" expected!"},
        {kV2Head + "[Functional Tuning]\nNote 5 = \"#>-12 ~999\"\n",
         "Line 5: Formula syntax error or parameter refers to invalid note index!"},
        {kV2Head + "[Functional Tuning]\nNote 5 = \"*2 x\"\n",
         "Line 5: Formula syntax error or parameter refers to invalid note index!"},
        {kV2Head + "[Functional Tuning]\nNote 0 = \"#=0 *0\"\n", "Line 5: Value out of range."},
        {kV2Head + "[Functional Tuning]\nNote 0 = \"*-1\"\n", "Line 5: Value out of range."},
        {kV2Head + "[Functional Tuning]\nNote 0 = \"!inf\"\n", "Line 5: Value out of range."},
        {kV2Head + "[Functional Tuning]\nInitEqual = (69, 0)\n", "Line 5: Value out of range."},
        {kV2Head + "[Functional Tuning]\nInitEqual = (69, nan)\n", "Line 5: Value out of range."},
        {kV2Head + "[Functional Tuning]\nInitEqual = 69, 440\n",
         "Line 5: Value type mismatch. Function parameter block expected!"},
        {kV2Head + "[Functional Tuning]\nInitEqual = (69 440)\n", "Line 5: Coma after parameter 1 missing!"},
        {kV2Head + "[Functional Tuning]\nInitEqual = (69, 440, 3)\n",
         "Line 5: No more data expected after parameter 2!"},
        {kV2Head + "[Assignment]\nMIDIChannels = \"1-16,0\"\n",
         "Line 5: Error in MIDI channel range: syntax error or values exceed the range 1-65535!"},
        {kV2Head + "[Mapping]\nLoopSize = twelve\n", "Line 5: Value type mismatch. Integer expected!"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = read(c.text);
        EXPECT_EQ(outcome.result, -1) << c.text;
        EXPECT_EQ(outcome.error, c.error) << c.text;
    }
}

// A later Name replaces an earlier one, and empty Keyword and Composition values are dropped. The
// date is checked only for its YYYY-MM-DD shape. Lines in [Editor Specifics] and anything after
// [Scale End] are ignored.
TEST(TunRead, InfoAssignmentAndMappingAreKept)
{
    const std::string text = kV2Head +
                             "FormatSpecs = \"here\"\n"
                             "[Info]\nName = \"My \\\"scale\\\"\"\nName = \"Second\"\nDate = \"2024-02-30\"\n"
                             "Keyword = \"\"\nKeyword = \"just\"\nComposition = \"\"\nComposition = \"a|b|c|d|e\"\n"
                             "[Editor Specifics]\nwhatever without equals\n"
                             "[Assignment]\nMIDIChannels = \"1-4, 9\"\n"
                             "[Mapping]\nLoopSize = 12\nKeyboard 3 = 5\nKeyboard5=3\n"
                             "[Functional Tuning]\nNote 3 = \"#=0 *5 /4\"\n"
                             "[Scale End]\nignored = after the end\n";
    CSingleScale scale;
    ASSERT_EQ(readTun(scale, text), 1) << scale.err.GetError();
    EXPECT_EQ(scale.name, "Second");
    EXPECT_EQ(scale.date, "2024-02-30");
    EXPECT_EQ(scale.formatSpecs, "here");
    EXPECT_EQ(scale.keywords, std::vector<std::string>{"just"});
    EXPECT_EQ(scale.compositions, std::vector<std::string>{"a|b|c|d|e"});
    EXPECT_EQ(scale.ChannelListText(), "1-4,9");
    EXPECT_EQ(scale.loopSize, 12);
    EXPECT_EQ(scale.keyboardMapping[3], 5);
    EXPECT_EQ(scale.keyboardMapping[5], 3);
    ASSERT_EQ(scale.formulas.size(), 1u);
    // '#=0 *5 /4' makes note 3 five quarters of note 0.
    EXPECT_NEAR(scale.frequencies[3], scale.frequencies[0] * 1.25, 1e-12);
    // With loop size 12 and keys 3 and 5 swapped, the swap repeats every 12 keys, so key 15 sounds
    // note 17 and key 17 sounds note 15.
    EXPECT_EQ(scale.MappedNote(15), 17);
    EXPECT_EQ(scale.MappedNote(17), 15);
}

TEST(TunRead, FileThatDoesNotOpen)
{
    CSingleScale scale;
    // A file that does not open gives 0, the same code as finding no data, and only the message
    // tells the two apart.
    EXPECT_EQ(scale.ReadFile("/nonexistent/orvix/x.tun"), 0);
    EXPECT_EQ(scale.err.GetError(), "Error opening the file.");
}

TEST(TunRead, FromFileWithCrLf)
{
    tuntest::TempFolder folder;
    const std::string path = folder.write("x.tun", "[Tuning]\r\nNote 69 = 6950\r\n\r\nNote 70 = x\r\n");
    CSingleScale scale;
    EXPECT_EQ(scale.ReadFile(path), -1);
    EXPECT_EQ(scale.err.GetError(), "Line 4: Value type mismatch. Integer expected!");
}

TEST(TunRead, SectionsInAnyOrder)
{
    // The same four sections in opposite orders, the second file also ending in CR LF, must give
    // the same scale.
    const std::string mapping = "[Mapping]\nLoopSize = 12\nKeyboard 1 = 3\n";
    const std::string tuning = "[Functional Tuning]\nNote 1 = \"#=0 *9 /8\"\n";
    const std::string info = "[Info]\nName = \"n\"\n";
    const std::string assignment = "[Assignment]\nMIDIChannels = \"2\"\n";
    CSingleScale forward, backward;
    ASSERT_EQ(readTun(forward, kV2Head + info + assignment + tuning + mapping + "[Scale End]\n"), 1);
    ASSERT_EQ(readTun(backward, kV2Head + mapping + tuning + assignment + info + "[Scale End]\r\n"), 1)
        << backward.err.GetError();
    for (const CSingleScale* scale : {&forward, &backward}) {
        EXPECT_EQ(scale->name, "n");
        EXPECT_EQ(scale->ChannelListText(), "2");
        EXPECT_EQ(scale->keyboardMapping[1], 3);
        EXPECT_NEAR(scale->frequencies[1] / scale->frequencies[0], 1.125, 1e-12);
    }
}

// Each keyword, composition and formula line is kept as an object several
// times its size: a file of more such lines than a tuning needs is refused
// with its reason, one of as many as are kept is read.
TEST(TunRead, AFileOfMoreKeptLinesThanATuningNeedsIsRefused)
{
    // One tuning section keeps the file otherwise valid. Info lines go in [Info] before it, and
    // formula lines go after it.
    const std::string functional = "[Functional Tuning]\nnote 0 = \"!8.1758\"\n";
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"keywords", "Keyword = \"k\"\n"},
        {"compositions", "Composition = \"a|b|c|d|e\"\n"},
        {"formulas", "note 1 = \"#>-1 %100\"\n"},
    };
    for (const auto& c : cases) {
        // Formula lines begin with 'n' and the other kinds do not.
        const bool info = c.line[0] != 'n';
        const auto file = [&](size_t lines) {
            std::string lined;
            for (size_t i = 0; i < lines; ++i) lined += c.line;
            return kV2Head + (info ? "[Info]\n" + lined + functional : functional + lined) + "[Scale End]\n";
        };
        CSingleScale scale;
        // 4095 repeated lines plus the one formula of functional make 4096, the most that is read.
        EXPECT_EQ(readTun(scale, file(4095)), 1) << c.what << ": " << scale.err.GetError();
        // 200000 lines is far over the cap, and the refusal must give this reason, not just any
        // error.
        const Outcome refused = read(file(200000));
        EXPECT_EQ(refused.result, -1) << c.what;
        EXPECT_NE(refused.error.find("More than 4096 keywords, compositions and formulas"), std::string::npos)
            << c.what << ": " << refused.error;
    }
}
