/*
 * Checks CSingleScale::Write, which writes the sections that fall within a range of format
 * versions. written captures the output and checks Write's return value, and lines splits the
 * output so single lines can be compared exactly. The tests compare a fresh scale's output with
 * fixed text and check which sections each version range produces and in what order. They also
 * read written text back to confirm that names, mappings, channels and formulas survive the round
 * trip.
 */
#include "TunTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace TUN;

namespace {

// lo and hi bound the format versions to write, and expectOk is false for a range Write must
// refuse.
std::string written(CSingleScale& scale, long lo, long hi, bool expectOk = true)
{
    std::ostringstream out;
    EXPECT_EQ(scale.Write(out, lo, hi), expectOk);
    return out.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

}  // namespace

TEST(TunWrite, FreshScaleAllGenerations)
{
    CSingleScale scale;
    const std::string text = written(scale, 0, 200);
    // A fresh scale is written as a single InitEqual line for note 69 at 440 Hz. Exact notes are
    // cents above note 0 with 17 decimals, and each section ends with two blank lines.
    EXPECT_TRUE(contains(text, "\n[Functional Tuning]\nInitEqual = (69, 440.00000000000000000)\n\n\n"));
    EXPECT_TRUE(contains(text, "\nNote 0 = 0.00000000000000000\n"));
    EXPECT_TRUE(contains(text, "\nNote 127 = 12700.00000000000000000\n\n\n"));
    // [Mapping] and [Assignment] are absent when nothing has been set for them.
    EXPECT_FALSE(contains(text, "[Mapping]"));
    EXPECT_FALSE(contains(text, "[Assignment]"));
    EXPECT_FALSE(contains(text, "compatibility"));
    const auto all = lines(text);
    const auto tuning = std::find(all.begin(), all.end(), "[Tuning]");
    ASSERT_NE(tuning, all.end());
    // The quantized [Tuning] table holds whole cents, 100 per note.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(tuning[1 + i], "Note " + std::to_string(i) + " = " + std::to_string(100 * i));
    // Sections in generation order inside the frame.
    size_t last = 0;
    for (const char* section :
         {"[Scale Begin]", "[Info]", "[Functional Tuning]", "[Exact Tuning]", "[Tuning]", "[Scale End]"}) {
        const size_t at = text.find(std::string("\n") + section + "\n");
        ASSERT_NE(at, std::string::npos) << section;
        EXPECT_GT(at, last) << section;
        last = at;
    }
    // The search starts at [Exact Tuning], so it finds the exact value and not the [Tuning] line
    // with the same key that comes later.
    for (int i = 0; i <= 127; ++i) {
        const std::string prefix = "Note " + std::to_string(i) + " = ";
        const size_t at = text.find("\n" + prefix, text.find("[Exact Tuning]"));
        ASSERT_NE(at, std::string::npos);
        EXPECT_NEAR(std::strtod(text.c_str() + at + 1 + prefix.size(), nullptr), 100.0 * i, 1e-9);
    }
}

TEST(TunWrite, HeaderIsFixed)
{
    CSingleScale scale;
    const std::string text = written(scale, 0, 200);
    // The header is compared byte for byte, comment lines and blank lines included.
    const std::string header = std::string(";\n; This is an AnaMark tuning map file V2.00\n;\n"
                                           "; Written by the Orvix tuning-file library\n;\n"
                                           "; Specifications and free source code see:\n"
                                           ";         http://www.mark-henning.de/eternity/tuningspecs.html\n;\n") +
                               "\n\n;\n; Begin of tuning file and format declaration\n;\n[Scale Begin]\n"
                               "Format = \"AnaMark-TUN\"\nFormatVersion = 200\n"
                               "FormatSpecs = \"http://www.mark-henning.de/eternity/tuningspecs.html\"\n\n\n";
    EXPECT_EQ(text.substr(0, header.size()), header);
    const std::string end = ";\n; End of tuning file\n;\n[Scale End]\n\n\n";
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(TunWrite, VersionRanges)
{
    CSingleScale scale;
    const std::string v0 = written(scale, 0, 0);
    // The range 0..0 writes only the quantized [Tuning] section, with its comment block and
    // without [Scale Begin] or [Scale End].
    EXPECT_EQ(v0.rfind(";\n; Version 0:\n; VAZ-section with quantized tunings\n;\n[Tuning]\nNote 0 = 0\n", 0), 0u);
    for (const char* absent : {"[Scale Begin]", "[Info]", "[Exact Tuning]", "[Functional Tuning]", "[Scale End]"})
        EXPECT_FALSE(contains(v0, absent)) << absent;

    const std::string v1 = written(scale, 100, 100);
    // The range 100..100 writes [Exact Tuning] with compatibility notes and no later section.
    EXPECT_TRUE(contains(v1, "; written in V1.00 compatibility mode\n"));
    EXPECT_TRUE(contains(v1, "[Exact Tuning]"));
    EXPECT_TRUE(contains(v1, "; In V1.00 compatibility mode, there is no explicit keyboard mapping\n"));
    EXPECT_FALSE(contains(v1, "[Tuning]"));
    EXPECT_FALSE(contains(v1, "[Functional Tuning]"));

    // A lower bound above the upper one writes nothing, returns false and sets the error.
    EXPECT_EQ(written(scale, 150, 120, false), "");
    EXPECT_EQ(scale.err.GetError(), "Error in version settings - file not written.");
    // Out-of-range bounds are brought into 0..200.
    CSingleScale wide;
    EXPECT_TRUE(contains(written(wide, -50, 900), "[Functional Tuning]"));
}

TEST(TunWrite, QuotedNamesReadBack)
{
    CSingleScale scale;
    scale.name = "A \"quoted\" name\\ with\ttab";
    scale.keywords = {"", "k1"};
    scale.compositions = {"a|b|c|d|e"};
    scale.date = "2024-01-02";
    const std::string text = written(scale, 0, 200);
    EXPECT_TRUE(contains(text, "Name = \"A \\\"quoted\\\" name\\\\ with\\ttab\"\n"));
    CSingleScale back;
    ASSERT_EQ(tuntest::readTun(back, text), 1) << back.err.GetError();
    EXPECT_EQ(back.name, scale.name);
    EXPECT_EQ(back.keywords, std::vector<std::string>{"k1"});
    EXPECT_EQ(back.compositions, scale.compositions);
    EXPECT_EQ(back.date, scale.date);
}

TEST(TunWrite, MappingChannelsAndFormulasRoundTrip)
{
    CSingleScale scale;
    ASSERT_TRUE(scale.ReadChannelList("1-4,9"));
    // The formulas are applied to the table by hand and stored in the given order, and Write
    // prints the stored formula text in [Functional Tuning].
    scale.InitEqual(60, 261.6255653005986);
    const char* formulas[][2] = {
        {"64", "#=60 *5 /4"}, {"67", "#=60 *3 /2"}, {"72", "#>-12 *2 ~999"}, {"61", "#=60 %111.73128526977"}};
    for (const auto& f : formulas) {
        TuningFormula formula(std::atol(f[0]));
        ASSERT_TRUE(formula.Parse(f[1]));
        formula.Apply(scale.frequencies);
        scale.formulas.push_back(formula);
    }
    scale.loopSize = 12;
    scale.keyboardMapping[1] = 2;
    scale.keyboardMapping[2] = 1;
    const std::string text = written(scale, 0, 200);
    EXPECT_TRUE(contains(text, "[Assignment]\nMIDIChannels = \"1-4,9\"\n"));
    // Only the two changed keys are listed under [Mapping].
    EXPECT_TRUE(contains(text, "[Mapping]\nLoopSize = 12\nKeyboard 1 = 2\nKeyboard 2 = 1\n\n\n"));
    EXPECT_TRUE(contains(text, "Note 72 = \"#>-12 *2 ~999\"\n"));

    CSingleScale back;
    ASSERT_EQ(tuntest::readTun(back, text), 1) << back.err.GetError();
    EXPECT_EQ(back.highestTuningSection, kSectionFunctionalTuning);
    EXPECT_EQ(back.ChannelListText(), "1-4,9");
    EXPECT_EQ(back.loopSize, 12);
    EXPECT_EQ(back.keyboardMapping[1], 2);
    ASSERT_EQ(back.formulas.size(), scale.formulas.size());
    // Read back, every frequency must match within a relative 1e-9.
    for (int i = 0; i < 128; ++i) EXPECT_NEAR(back.frequencies[i] / scale.frequencies[i], 1.0, 1e-9) << i;
}

TEST(TunWrite, ExactAndQuantizedTablesFollowTheKeyboardMapping)
{
    CSingleScale scale;
    scale.loopSize = 12;
    scale.keyboardMapping[0] = 1;
    scale.keyboardMapping[1] = 0;
    // Within a 12-key loop the exact and quantized tables list the frequency each key sounds, not
    // each note's own frequency.
    scale.keyboardMapping[11] = -500;
    const std::string v1 = written(scale, 100, 100);
    // Key 0 sounds note 1, key 13 note 12, key 11 is clamped to note 0.
    const auto cents = [&](int note) {
        const std::string key = "\nNote " + std::to_string(note) + " = ";
        const size_t at = v1.find(key);
        return at == std::string::npos ? -1.0 : std::strtod(v1.c_str() + at + key.size(), nullptr);
    };
    EXPECT_NEAR(cents(0), 100.0, 1e-9);
    EXPECT_NEAR(cents(13), 1200.0, 1e-9);
    EXPECT_TRUE(contains(v1, "\nNote 11 = 0.00000000000000000\n"));
    // The quantized table follows the same mapping: key 12 is key 0 of the second loop and sounds
    // note 1 plus 12, so 1300 cents.
    EXPECT_TRUE(contains(written(scale, 0, 0), "\nNote 12 = 1300\n"));
    // Reading the version 1 table back gives the mapped frequencies.
    CSingleScale back;
    ASSERT_EQ(tuntest::readTun(back, v1), 1) << back.err.GetError();
    EXPECT_NEAR(back.frequencies[0], scale.frequencies[1], 1e-9);
    EXPECT_NEAR(back.frequencies[1], scale.frequencies[0], 1e-9);
}
