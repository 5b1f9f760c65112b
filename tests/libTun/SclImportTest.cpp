/*
 * Tests CSCL_Import on Scala scale text and keyboard maps through the readScl and readKbm helpers.
 * A scale's pitches land in numerators and denominators from index 1, with index 0 holding 1/1,
 * and cents become a power of two over 1. Failures are checked by their exact error text, which
 * names the last line read. Unlike readKbmFile, ReadKBM brings most out-of-range values into range
 * instead of refusing the map, and builds a linear map from the scale size.
 */
#include "TunTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TUN;
using tuntest::readKbm;
using tuntest::readScl;

namespace {

std::string sclText(const std::vector<std::string>& pitches, const std::string& head = "! test.scl\n!\nTest scale\n")
{
    std::string text = head + " " + std::to_string(pitches.size()) + "\n!\n";
    for (const std::string& p : pitches) text += p + "\n";
    return text;
}

}  // namespace

TEST(SclRead, CentsAndRatios)
{
    CSCL_Import import;
    // A dot anywhere makes a cents value, so " 1.5/2" is 1.5 cents; a leading plus, trailing text
    // and spaces around the slash are all read.
    ASSERT_TRUE(
        readScl(import, sclText({"100.0", "3/2", "2", " 1.5/2", "+7/4 harmonic seventh", "81 / 64", "-100.0", "2/1"})))
        << import.err.GetError();
    EXPECT_EQ(import.description, "Test scale");
    EXPECT_EQ(import.noteCount, 8);
    EXPECT_EQ(import.numerators[0], 1.0);
    EXPECT_EQ(import.denominators[0], 1.0);
    const double expected[][2] = {{std::pow(2.0, 1.0 / 12.0), 1},   {3, 2}, {2, 1},
                                  {std::pow(2.0, 1.5 / 1200.0), 1}, {7, 4}, {81, 64},
                                  {std::pow(2.0, -1.0 / 12.0), 1},  {2, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(import.numerators[i + 1], expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(import.denominators[i + 1], expected[i][1]) << i;
    }
}

// A first line of digits alone is taken as the count, with the default description; "1200." is
// 1200 cents, a ratio of 2.
TEST(SclRead, DigitsOnlyFirstLineIsTheCount)
{
    CSCL_Import import;
    std::string text = "12\n";
    for (int i = 1; i <= 12; ++i) text += std::to_string(i * 100) + ".\n";
    ASSERT_TRUE(readScl(import, text)) << import.err.GetError();
    EXPECT_EQ(import.description, "Equal tempered (Default)");
    EXPECT_DOUBLE_EQ(import.numerators[12], 2.0);
}

TEST(SclRead, Errors)
{
    // A bad count gives one message whether it is zero, too large, no number or overflowing, and
    // only that message ends in a newline, which the comparison must match.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {sclText({"4/0"}), "Line 6: Division by zero."},
        {"d\n0\n", "Line 2: Scale size not allowed. Must be within [1;2047].\n"},
        {"d\n2048\n", "Line 2: Scale size not allowed. Must be within [1;2047].\n"},
        {"d\nabc\n", "Line 2: Scale size not allowed. Must be within [1;2047].\n"},
        {"d\n99999999999999999999999\n", "Line 2: Scale size not allowed. Must be within [1;2047].\n"},
        {"d\n2\n3/2\n", "Line 3: Less tuning entries found than expected."},
        {"d\n1\n3/2\n2/1\n", "Line 4: End of file expected, but further data found."},
        {"! only comments\n\n", "Line 2: No data in file."},
        {"description only\n", "Line 1: No data in file."},
        {sclText({"-5"}), "Line 6: Value out of range."},
        {sclText({"0"}), "Line 6: Value out of range."},
        {sclText({"3/-2"}), "Line 6: Value out of range."},
        {sclText({"abc"}), "Line 6: Value is no number."},
        {sclText({"nan"}), "Line 6: Value is no number."},
        {sclText({"3/x"}), "Line 6: Value is no number."},
        {sclText({".abc"}), "Line 6: Value is no number."},
        {sclText({"1e999"}), "Line 6: Value out of range."},
        {sclText({"3/1e999"}), "Line 6: Value out of range."},
        {sclText({"1e999.0"}), "Line 6: Value out of range."},
        {sclText({"-9999999.0"}), "Line 6: Value out of range."},
        {sclText({"5", "2/0"}), "Line 7: Division by zero."},
    };
    for (const auto& c : cases) {
        CSCL_Import import;
        EXPECT_FALSE(readScl(import, c.text)) << c.text;
        EXPECT_EQ(import.err.GetError(), c.error) << c.text;
    }
    // A file that cannot be opened gives its own message without a line number.
    CSCL_Import import;
    EXPECT_FALSE(import.ReadSCLFile("/nonexistent/orvix/x.scl"));
    EXPECT_EQ(import.err.GetError(), "Error opening the file.");
}

TEST(SclRead, LargestScale)
{
    std::vector<std::string> pitches;
    // Pitch i is (i + 2047)/2047, kept unreduced, so the last is stored as 4094 over 2047.
    for (int i = 1; i <= 2047; ++i) pitches.push_back(std::to_string(i + 2047) + "/2047");
    CSCL_Import import;
    ASSERT_TRUE(readScl(import, sclText(pitches))) << import.err.GetError();
    EXPECT_EQ(import.noteCount, 2047);
    EXPECT_EQ(import.numerators[2047], 4094.0);
}

namespace {

std::string kbmText(const std::string& size, const std::string& frequency, const std::string& octave,
                    const std::vector<std::string>& entries)
{
    std::string text = "! map\n" + size + "\n! first\n0\n127\n!middle\n60\n69\n" + frequency + "\n" + octave + "\n";
    for (const auto& e : entries) text += e + "\n";
    return text;
}

}  // namespace

// Each value is the number its line starts with; what follows it, or a line
// with no number (0), does not refuse the map.
TEST(KbmRead, ReadsTheNumberEachLineStartsWith)
{
    CSCL_Import import;
    ASSERT_TRUE(readKbm(import, kbmText("3", "440Hz", "3", {"0", "one", "2;"}))) << import.err.GetError();
    EXPECT_EQ(import.referenceFrequency, 440.0);
    EXPECT_EQ(import.mapping[1], 0);
    EXPECT_EQ(import.mapping[2], 2);
    // The same import is read again; "12abc" gives 12 and "60.0" gives 60, with no entries at all.
    ASSERT_TRUE(readKbm(import, "12abc\n0\n127\n60.0\n69\n440\n12\n")) << import.err.GetError();
    EXPECT_EQ(import.mapSize, 12);
    EXPECT_EQ(import.middleNote, 60);

    // 'x' entries and a full map of 128 keys are fine.
    std::vector<std::string> all(128, "x");
    // Text after the number, even a comment mark, is ignored.
    all[9] = "0 ! the reference";
    ASSERT_TRUE(readKbm(import, kbmText("128", "440.5 Hz", "12", all))) << import.err.GetError();
    EXPECT_EQ(import.mapSize, 128);
    EXPECT_EQ(import.referenceFrequency, 440.5);
    EXPECT_EQ(import.mapping[9], 0);
    EXPECT_EQ(import.mapping[10], -1);
}

// Values outside their ranges are brought into them, and a reference note on
// an unmapped key is kept: the map is read, not refused.
TEST(KbmRead, ClampsValuesAndKeepsAnUnmappedReferenceNote)
{
    const std::vector<std::string> twelve = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    std::vector<std::string> referenceUnmapped = twelve;
    referenceUnmapped[9] = "x";
    std::string entries127;
    for (int i = 0; i < 127; ++i) entries127 += std::to_string(i % 12) + "\n";
    struct Expected {
        long mapSize, firstNote, lastNote, middleNote, referenceNote;
        double frequency;
        long octave, entry1;
    };
    // In case two, size -5 becomes a linear map of the 12 pitches, first -3 rises to 0, last 300
    // and middle 200 fall to 127, and reference -1 rises to 0. Frequencies clamp to 0.001..100000,
    // entries and octave degree to 2047 (not the scale size), and an entry below -1 becomes 0.
    const struct {
        std::string text;
        Expected expected;
    } cases[] = {
        // A map larger than the keyboard covers 127 keys.
        {"200\n0\n127\n60\n60\n440\n12\n" + entries127, {127, 0, 127, 60, 60, 440.0, 12, 1}},
        // A negative size is a linear map, of the scale's 12 pitches.
        {"-5\n-3\n300\n200\n-1\n440\n12\n", {12, 0, 127, 127, 0, 440.0, 12, 1}},
        {kbmText("3", "1e9", "3", {"0", "1", "2"}), {3, 0, 127, 60, 69, 100000.0, 3, 1}},
        {kbmText("3", "0", "3", {"0", "1", "2"}), {3, 0, 127, 60, 69, 0.001, 3, 1}},
        {kbmText("3", "440", "5000", {"0", "3000", "2"}), {3, 0, 127, 60, 69, 440.0, 2047, 2047}},
        {kbmText("3", "440", "3", {"0", "-4", "2"}), {3, 0, 127, 60, 69, 440.0, 3, 0}},
        {kbmText("12", "440", "12", referenceUnmapped), {12, 0, 127, 60, 69, 440.0, 12, 1}},
    };
    for (const auto& c : cases) {
        CSCL_Import import;
        // The scale read first supplies the 12 pitches that case two's linear map uses.
        ASSERT_TRUE(readScl(import, sclText(std::vector<std::string>(12, "3/2"))));
        ASSERT_TRUE(readKbm(import, c.text)) << c.text << import.err.GetError();
        const Expected& e = c.expected;
        EXPECT_EQ(import.mapSize, e.mapSize) << c.text;
        EXPECT_EQ(import.firstNote, e.firstNote) << c.text;
        EXPECT_EQ(import.lastNote, e.lastNote) << c.text;
        EXPECT_EQ(import.middleNote, e.middleNote) << c.text;
        EXPECT_EQ(import.referenceNote, e.referenceNote) << c.text;
        EXPECT_EQ(import.referenceFrequency, e.frequency) << c.text;
        EXPECT_EQ(import.formalOctaveDegree, e.octave) << c.text;
        EXPECT_EQ(import.mapping[1], e.entry1) << c.text;
    }
}

// Entries left out at the end of the file are unmapped keys; a blank line
// is no entry.
TEST(KbmRead, EntriesMissingAtTheEndAreUnmapped)
{
    // A blank line is skipped, so in the second case "2" becomes entry 1 and entry 2 is unmapped.
    const struct {
        std::vector<std::string> entries;
        std::vector<long> mapping;
    } cases[] = {
        {{"0", "1"}, {0, 1, -1}},
        {{"0", "", "2"}, {0, 2, -1}},
        {{"0"}, {0, -1, -1}},
    };
    for (const auto& c : cases) {
        CSCL_Import import;
        const std::string text = kbmText("3", "440", "3", c.entries);
        ASSERT_TRUE(readKbm(import, text)) << text << import.err.GetError();
        // All 128 entries are checked, so positions past the map size must read -1 as well.
        for (size_t i = 0; i < 128; ++i)
            EXPECT_EQ(import.mapping[i], i < c.mapping.size() ? c.mapping[i] : -1) << text << " entry " << i;
    }
}

TEST(KbmRead, LinearMapOfMoreThan128PitchesCountsDownBelowTheMiddleNote)
{
    CSCL_Import import;
    ASSERT_TRUE(readScl(import, sclText(std::vector<std::string>(158, "3/2"))));
    // With more pitches than keys, position p is (key - 60) mod 128; keys 0..59 sit at 68..127 and
    // get 158 - 128 + p, so position 68 gives 98. The octave degree becomes the scale size, not
    // the file's 12.
    ASSERT_TRUE(readKbm(import, kbmText("0", "440", "12", {})));
    EXPECT_EQ(import.mapSize, 128);
    EXPECT_EQ(import.formalOctaveDegree, 158);
    EXPECT_EQ(import.mapping[0], 0);      // key 60
    EXPECT_EQ(import.mapping[67], 67);    // key 127
    EXPECT_EQ(import.mapping[68], 98);    // key 0
    EXPECT_EQ(import.mapping[127], 157);  // key 59
}

TEST(KbmRead, LinearMapUsesTheScaleSize)
{
    CSCL_Import import;
    ASSERT_TRUE(readScl(import, sclText(std::vector<std::string>(7, "3/2"))));
    // Size 0 again takes the scale's 7 pitches as both map size and octave degree.
    ASSERT_TRUE(readKbm(import, kbmText("0", "440", "12", {})));
    EXPECT_EQ(import.mapSize, 7);
    EXPECT_EQ(import.formalOctaveDegree, 7);
    EXPECT_EQ(import.mapping[6], 6);
    EXPECT_EQ(import.referenceFrequency, 440.0);
}

TEST(KbmRead, Errors)
{
    // A NaN frequency is refused rather than clamped, and a first note equal to the last is
    // refused with a message that names no line.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"12\n0\n127\n60\n", "Line 4: Premature end of file."},
        {kbmText("12", "nan", "12", {}), "Line 9: Value out of range."},
        {"12\n100\n100\n60\n60\n440\n12\n", "Setting out of range. Last note exceeds First note."},
        {kbmText("1", "440", "12", {"0", "5"}), "Line 12: End of file expected, but additional data found."},
    };
    for (const auto& c : cases) {
        CSCL_Import import;
        EXPECT_FALSE(readKbm(import, c.text)) << c.text;
        EXPECT_EQ(import.err.GetError(), c.error) << c.text;
    }
    // A NaN frequency is not stored.
    CSCL_Import import;
    // The frequency left behind is the one a fresh CSCL_Import starts with, 261.6255653005986, the
    // 12-TET value of key 60.
    EXPECT_FALSE(readKbm(import, kbmText("12", "nan", "12", {})));
    EXPECT_EQ(import.referenceFrequency, 261.6255653005986);
    EXPECT_EQ(import.middleNote, 60);
    EXPECT_EQ(import.referenceNote, 69);
}

TEST(SclRead, CrLfFilesReadAlike)
{
    const std::string lf = sclText({"9/8", "  5/4  ", "701.955", "2/1"});
    std::string crlf;
    // Every \n becomes \r\n.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    CSCL_Import a, b;
    ASSERT_TRUE(readScl(a, lf));
    ASSERT_TRUE(readScl(b, crlf)) << b.err.GetError();
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(a.numerators[i], b.numerators[i]);
        EXPECT_EQ(a.denominators[i], b.denominators[i]);
    }
    CSCL_Import bad;
    EXPECT_FALSE(readScl(bad, "d\r\n1\r\n-2\r\n"));
    EXPECT_EQ(bad.err.GetError(), "Line 3: Value out of range.");
}
