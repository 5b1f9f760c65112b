/*
 * Checks readKbmFile, which reads a keyboard map file into a KbmMapping and refuses, rather than
 * corrects, any value out of range. Each case is written to a file in a fresh temporary folder;
 * header fills the seven header lines, and mapping entries follow it, 'x' marking an unmapped key.
 */
#include "TunTestSupport.h"

#include "libTun/KbmMapping.h"

#include <gtest/gtest.h>

namespace {

// Line order: map size, first note 0, last note 127, middle note, reference note, frequency,
// octave degree 12.
std::string header(const std::string& size, const std::string& frequency = "440.0", const std::string& middle = "60",
                   const std::string& reference = "69")
{
    return "! test.kbm\n!\n" + size + "\n0\n127\n" + middle + "\n" + reference + "\n" + frequency +
           "\n12\n! Mapping:\n";
}

struct Read {
    bool ok;
    KbmMapping map;
};

Read readText(const std::string& text, int stepCount = 12)
{
    tuntest::TempFolder folder;
    Read result{false, {}};
    result.ok = readKbmFile(folder.write("map.kbm", text), result.map, stepCount);
    return result;
}

}  // namespace

TEST(KbmFile, FullMap)
{
    // Text after a number is ignored, as are lines after the map's twelve entries; 'x' gives -1.
    const Read r =
        readText(header("12") + "0\n1\n2\nx\n4\n5\n6\n7\n8\n9\n10\n11 trailing text\n! after\nextra ignored\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.map.mapSize, 12);
    EXPECT_EQ(r.map.firstNote, 0);
    EXPECT_EQ(r.map.lastNote, 127);
    EXPECT_EQ(r.map.middleNote, 60);
    EXPECT_EQ(r.map.referenceNote, 69);
    EXPECT_EQ(r.map.referenceFrequency, 440.0);
    EXPECT_EQ(r.map.formalOctaveDegree, 12);
    ASSERT_EQ(r.map.mapping.size(), 128u);
    EXPECT_EQ(r.map.mapping[3], -1);
    EXPECT_EQ(r.map.mapping[11], 11);
    // The mapping always has 128 entries, -1 past the map size.
    EXPECT_EQ(r.map.mapping[12], -1);
}

TEST(KbmFile, LinearMapTakesTheStepCount)
{
    // Size 0 is a linear map of stepCount steps; the octave degree still comes from the file.
    Read r = readText(header("0"), 7);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.map.mapSize, 7);
    EXPECT_EQ(r.map.formalOctaveDegree, 12);
    EXPECT_EQ(r.map.mapping[6], 6);
    EXPECT_EQ(r.map.mapping[7], -1);
    // More steps than keys: one cycle of 128, the keys below the middle note
    // (positions 68..127) on the last steps of the scale.
    r = readText(header("0"), 2047);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.map.mapSize, 128);
    ASSERT_EQ(r.map.mapping.size(), 128u);
    // Position p is (key - 60) mod 128; keys 0..59 get 2047 - 128 + p, so position 68 gives 1919 +
    // 68 = 1987.
    EXPECT_EQ(r.map.mapping[67], 67);
    EXPECT_EQ(r.map.mapping[68], 1987);
    EXPECT_EQ(r.map.mapping[127], 2046);
}

// A reference note on an unmapped key moves down to the nearest mapped key;
// below key 0 the search goes on once from the top of the map's first cycle.
TEST(KbmFile, AnUnmappedReferenceKeyMovesDownToAMappedOne)
{
    const struct {
        std::string text;
        bool ok;
        int reference;
    } cases[] = {
        {header("12") + "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", true, 69},
        // Key 69 is position 9.
        {header("12") + "0\n1\n2\n3\n4\n5\n6\n7\nx\nx\n10\n11\n", true, 67},
        // Keys 5 down to 0 are unmapped: from key 11 down, key 11 is mapped.
        {header("12", "440", "0", "5") + "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n11\n", true, 11},
        {header("12", "440", "0", "2") + "x\nx\nx\nx\nx\n5\nx\nx\nx\nx\nx\nx\n", true, 5},
        // Entries the file leaves out are unmapped too.
        {header("12", "440", "60", "62") + "0\n", true, 60},
        {header("3") + "x\nx\nx\n", false, 0},
        {header("12", "440", "0", "5"), false, 0},
    };
    // The last two cases have no mapped key at all, so there is nothing to move down to and the
    // read fails.
    for (const auto& c : cases) {
        const Read r = readText(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        if (r.ok) {
            EXPECT_EQ(r.map.referenceNote, c.reference) << c.text;
        }
    }
}

TEST(KbmFile, CrLfAndBlankLinesAreFine)
{
    std::string text = header("2") + "\n0\n1\n";
    // Adds \r before each \n; the next search starts two past, skipping the pair just made.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
    EXPECT_TRUE(readText(text).ok);
}

TEST(KbmFile, RejectsValuesOutOfRange)
{
    // A blank line is accepted but one of spaces is not; the last case overflows the size.
    const std::string cases[] = {
        header("200"),
        header("-1"),
        header("12") + "3000\n",
        header("12") + "128\n",
        header("12") + "-2\n",
        header("12") + "y\n",
        header("12", "nan"),
        header("12", "inf"),
        header("12", "0"),
        header("12", "-440"),
        header("12", "440", "128"),
        header("12") + "0\n   \n",
        "12\n0\n127\n",
        "! nothing but comments\n",
        "",
        "12\n0\n127\n60\n69\n440\nabc\n",
        "99999999999999999999\n",
    };
    for (const std::string& text : cases) EXPECT_FALSE(readText(text).ok) << text;
    KbmMapping map;
    EXPECT_FALSE(readKbmFile("/nonexistent/orvix/map.kbm", map, 12));
}
