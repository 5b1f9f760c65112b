/*
 * Exercises reading and writing tuning files through ScaleDefinition and Scale: scale files with
 * their optional keyboard maps, tuning files in the exact, old and formula formats, and the
 * scale's own stored format. Each case gets a fresh temporary folder from the fixture, writes its
 * input files there, and imports them through helpers that keep any reported error. The resulting
 * definition (steps, period, mapping, tonic, reference key and the 128 key frequencies) is
 * compared with hand-worked numbers or with the frequencies the tuning library reads from the same
 * file. Failure cases check that the message names the file and line, and that the definition or
 * scale is left as it was.
 */
#include "Libraries/PlugBase/JsonText.h"
#include "Platform/midifile/MidiFile.h"
#include "libTun/KbmMapping.h"
#include "libTun/TUN_Scale.h"
#include "master/model/LIMConvert.h"
#include "master/model/Macros.h"
#include "master/model/Scale.h"
#include "master/model/ScaleDefinition.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

using namespace rareri;

namespace {

// Fixture giving each case its own folder and collecting the errors that imports and loads report,
// so a case can check both the result and what would be shown to the user.
class ScaleFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the process id and the case name, so parallel test processes and
        // the cases of one run never write into each other's files.
        folder =
            std::filesystem::temp_directory_path() / ("orvix-scalefiles-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The error-code overload of remove_all does not throw, so a failed cleanup cannot turn a
        // passing case into a failure during teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string path = (folder / name).string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete on disk before its path is returned; binary mode keeps the '\n' endings exactly
        // as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    static std::string slurp(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Imports and loads that keep what they report, as the engine would show it.
    bool import(ScaleDefinition& def, const std::string& file, unsigned channel = ScaleDefinition::kAnyChannel)
    {
        ModelError error;
        // Only errors with a message are kept: an empty message means nothing was reported,
        // whatever the return value says.
        const bool ok = def.importFile(file, channel, &error);
        if (!error.message.empty()) reported.push_back(error);
        return ok;
    }
    bool load(Scale& scale, const std::string& file)
    {
        ModelError error;
        const bool ok = scale.load(file, &error);
        if (!error.message.empty()) reported.push_back(error);
        return ok;
    }
    // Hands back the collected errors and empties the list, so each check sees only what was
    // reported since the previous call.
    std::vector<ModelError> alerts() { return std::exchange(reported, {}); }

    std::vector<ModelError> reported;

    std::filesystem::path folder;
};

// Twelve distinct pitches (i + 12) / 12, the last one 2/1.
std::string twelvePitchScl()
{
    // The pitches run 13/12, 14/12, up to 24/12; the last of them equals 2/1 and serves as the
    // period.
    std::string text = "! pitches.scl\n!\nTwelve pitches\n 12\n!\n";
    for (int i = 1; i <= 12; ++i) text += " " + std::to_string(i + 12) + "/12\n";
    return text;
}

Ratio pitch(int i)
{
    // Expected ratio of pitch i, reduced the way the importer is expected to store it: pitch(3) is
    // 15/12, which reduces to 5/4.
    double num = i + 12, den = 12;
    reduceRatio(num, den);
    return {num, den};
}

std::string kbm(const std::string& size, const std::string& degree, const std::string& entries,
                const std::string& frequency = "440.0")
{
    // Builds map text in its fixed line order: size, first key 0, last key 127, middle note 60,
    // reference note 69, the frequency, the formal-octave degree, then the entries, each already
    // ending in a newline.
    return "! map\n" + size + "\n0\n127\n60\n69\n" + frequency + "\n" + degree + "\n" + entries;
}

void expectRatio(const Ratio& actual, const Ratio& expected, const std::string& what)
{
    // Compares by quotient rather than by terms, so equal values written with different terms (3/2
    // against 1.5/1) still pass.
    EXPECT_NEAR(actual.value() / expected.value(), 1.0, 1e-9) << what;
}

// Eleven cent values and 2/1; the "200." line checks that a value ending in a bare decimal point
// is still read as a number.
const std::string kTet12Scl =
    "! 12tet.scl\n!\n12 tone equal temperament\n 12\n!\n"
    " 100.0\n 200.\n 300.0\n 400.0\n 500.0\n 600.0\n 700.0\n 800.0\n 900.0\n 1000.0\n 1100.0\n 2/1\n";

}  // namespace

TEST_F(ScaleFiles, SclWithLinearKbm)
{
    const std::string scl = write("12tet.scl", kTet12Scl);
    // A map of size 0 is the linear map: each key plays the next step, and only its reference note
    // and frequency count. It sits beside the scale under the same base name, which is where the
    // import looks for it.
    write("12tet.kbm", kbm("0", "12", "", "440"));
    ScaleDefinition def;
    ASSERT_TRUE(import(def, scl));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(def.name, "12tet");  // the file name without its extension
    EXPECT_EQ(def.description, "12 tone equal temperament");
    EXPECT_EQ(def.octsize, 12);
    EXPECT_EQ(def.mapsize, 12);
    EXPECT_EQ(def.tonickey, 60);
    EXPECT_EQ(def.refkey, 69);
    EXPECT_EQ(def.reffreq, 440.0);
    EXPECT_EQ(def.period.num, 2.0);
    EXPECT_EQ(def.period.den, 1.0);
    for (int k = 1; k <= 11; ++k)
        EXPECT_NEAR(def.steps[static_cast<size_t>(k - 1)].ratio.value(), std::exp2(k / 12.0), 1e-12) << k;
    EXPECT_EQ(def.steps[0].name, "");
    EXPECT_EQ(def.steps[0].col, 0xffffff);
    // The slot after the last step below the period is expected to hold 1/1.
    EXPECT_EQ(def.steps[11].ratio.value(), 1.0);
    EXPECT_NEAR(def.freqs[69], 440.0, 1e-9);
    // Key 60 follows from 440 Hz at key 69 nine equal steps lower: 440 · 2^(-9/12) =
    // 261.6255653...
    EXPECT_NEAR(def.freqs[60], 261.6255653005986, 1e-9);
}

TEST_F(ScaleFiles, FormalOctaveInsideTheScale)
{
    const std::string scl = write("p.scl", twelvePitchScl());
    // Degree 7 is the formal octave and no key plays it.
    write("p.kbm", kbm("12", "7", "0\n1\n2\n3\n4\n5\n6\nx\n8\n9\n10\n11\n"));
    ScaleDefinition def;
    ASSERT_TRUE(import(def, scl));
    // With degree 7 as the formal octave, pitch 7 becomes the period and drops out of the steps,
    // so the other eleven pitches (1 to 6 and 8 to 12) fill them; eleven steps and the period give
    // octsize 12.
    EXPECT_EQ(def.octsize, 12);
    EXPECT_EQ(def.mapsize, 12);
    const int expected[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(def.steps[static_cast<size_t>(i)].ratio.num, pitch(expected[i]).num) << i;
        EXPECT_EQ(def.steps[static_cast<size_t>(i)].ratio.den, pitch(expected[i]).den) << i;
    }
    // 19/12 is pitch 7, (7+12)/12, which does not reduce.
    EXPECT_EQ(def.period.num, 19.0);
    EXPECT_EQ(def.period.den, 12.0);
    // The "x" at map position 7 is stored as -1, the mark of an unmapped key.
    EXPECT_EQ(def.mapping[7], -1);
}

// A map whose last entries are left out: those keys are unmapped.
TEST_F(ScaleFiles, KbmEndingBeforeItsLastEntriesLeavesThemUnmapped)
{
    const std::string scl = write("p.scl", twelvePitchScl());
    // Only ten of the twelve entries follow, and the import must still succeed.
    write("p.kbm", kbm("12", "12", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n"));
    ScaleDefinition def;
    // alerts() empties the list, so the message here only serves the failure report.
    ASSERT_TRUE(import(def, scl)) << (alerts().empty() ? "" : alerts()[0].message);
    EXPECT_EQ(def.mapsize, 12);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(def.mapping[static_cast<size_t>(i)], i) << i;
    EXPECT_EQ(def.mapping[10], -1);
    EXPECT_EQ(def.mapping[11], -1);
    // Key 70 is map position 10 counted from middle note 60, one of the missing entries, so it
    // repeats key 69's frequency.
    EXPECT_EQ(def.freqs[70], def.freqs[69]);  // an unmapped key plays the mapped one below it
}

TEST_F(ScaleFiles, MappedFormalOctaveAddsAStep)
{
    const std::string scl = write("p.scl", twelvePitchScl());
    // Thirteen entries, the last naming degree 12, which is also the formal octave: the period
    // pitch is played as a step of its own, so octsize grows to 13 while the period stays 2/1.
    write("p.kbm", kbm("13", "12", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"));
    ScaleDefinition def;
    ASSERT_TRUE(import(def, scl));
    EXPECT_EQ(def.octsize, 13);
    EXPECT_EQ(def.mapsize, 13);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(def.steps[static_cast<size_t>(i)].ratio.value(), pitch(i + 1).value()) << i;
    EXPECT_EQ(def.period.num, 2.0);
    EXPECT_EQ(def.period.den, 1.0);
}

TEST_F(ScaleFiles, ChannelKbmAndFallbacks)
{
    // The keyboard map sits beside the scale, also in a folder with a '.'.
    std::filesystem::create_directory(folder / "set.v2");
    // Channel 2, counted from 0, takes the map with suffix _3, counted from 1. The second pass
    // puts the files in a folder whose name holds a '.', and the map must still be found.
    for (const char* name : {"p", "set.v2/p"}) {
        const std::string scl = write(name + std::string(".scl"), twelvePitchScl());
        write(name + std::string("_3.kbm"), kbm("12", "12", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", "432"));
        ScaleDefinition def;
        ASSERT_TRUE(import(def, scl, 2));
        EXPECT_EQ(def.reffreq, 432.0) << name;
    }
    const std::string scl = path("p.scl");
    ScaleDefinition def;
    // No p.kbm: the defaults.
    ASSERT_TRUE(import(def, scl));
    // With no map the defaults hold: key 60 is both tonic and reference and is tuned to
    // 261.6255653... Hz. This check uses the p.scl left by the loop's first pass.
    EXPECT_EQ(def.reffreq, 261.6255653005986);
    EXPECT_EQ(def.tonickey, 60);
    EXPECT_EQ(def.refkey, 60);
    EXPECT_EQ(def.octsize, 12);
    EXPECT_EQ(def.period.num, 2.0);
    EXPECT_TRUE(alerts().empty());
}

// A keyboard map is optional: one that is damaged or cannot be read leaves
// the scale mapped one key per pitch, with the middle note, reference note and
// frequency read before the damage, and says nothing.
TEST_F(ScaleFiles, DamagedKeyboardMapsFallBackToOneKeyPerPitch)
{
    const std::string twelve = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";
    // A "nan" frequency, a 13th entry in a map of size 12, and a folder where the map should be:
    // each is expected to be passed over with no message.
    const struct {
        std::string text;  // empty: a folder in the map's place
        double frequency;
    } cases[] = {
        {kbm("12", "7", twelve, "nan"), 261.6255653005986},
        {kbm("12", "7", twelve + "12\n"), 440.0},
        {"", 261.6255653005986},
    };
    const std::string scl = write("p.scl", twelvePitchScl());
    const std::string map = path("p.kbm");
    for (const auto& c : cases) {
        // remove takes out a file or an empty folder alike, so each case starts with nothing at
        // the map's path.
        std::filesystem::remove(map);
        if (c.text.empty())
            std::filesystem::create_directory(map);
        else
            write("p.kbm", c.text);
        ScaleDefinition def;
        // A tonic and map size other than the defaults are set before the import, so the checks
        // below show that the import itself reset them to 60 and 12.
        def.tonickey = 50;
        def.mapsize = 7;
        ASSERT_TRUE(import(def, scl)) << c.text;
        EXPECT_TRUE(alerts().empty()) << c.text;
        EXPECT_EQ(def.octsize, 12) << c.text;
        EXPECT_EQ(def.mapsize, 12) << c.text;
        for (int i = 0; i < 12; ++i) EXPECT_EQ(def.mapping[static_cast<size_t>(i)], i) << c.text;
        for (int i = 0; i <= 10; ++i) expectRatio(def.steps[static_cast<size_t>(i)].ratio, pitch(i + 1), c.text);
        expectRatio(def.period, pitch(12), c.text);
        EXPECT_EQ(def.tonickey, 60) << c.text;
        // The reference key comes from the map's header when it could be read (69), and is the
        // default 60 only when no map could be opened.
        EXPECT_EQ(def.refkey, c.text.empty() ? 60 : 69) << c.text;
        EXPECT_DOUBLE_EQ(def.reffreq, c.frequency) << c.text;
    }
}

// A map whose reference key is unmapped, or whose values lie outside their
// ranges, is read as it is meant (values brought into their ranges), not
// replaced by one key per pitch.
TEST_F(ScaleFiles, KeyboardMapsAreReadWithAnUnmappedReferenceKeyAndClampedValues)
{
    const std::string scl = write("p.scl", twelvePitchScl());
    // Key 69 (position 9) is silent; its frequency still fixes the tuning.
    write("p.kbm", kbm("12", "12", "0\n1\n2\n3\n4\n5\n6\n7\n8\nx\n10\n11\n"));
    ScaleDefinition def;
    ASSERT_TRUE(import(def, scl));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(def.mapsize, 12);
    EXPECT_EQ(def.mapping[9], -1);
    EXPECT_EQ(def.refkey, 69);
    EXPECT_EQ(def.reffreq, 440.0);
    EXPECT_EQ(def.freqs[69], def.freqs[68]);  // the silent key plays the one below
    // Keys 58 and 70 are both map position 10, one cycle apart around middle note 60, so their
    // quotient is exactly one period.
    EXPECT_NEAR(def.freqs[70] / def.freqs[58], def.period.value(), 1e-12);

    // A frequency above the range, a formal octave and an entry beyond the
    // largest scale degree.
    write("p.kbm", "! map\n3\n0\n127\n60\n60\n1e9\n5000\n0\n1\n3000\n");
    // The header gives 1e9 Hz and formal octave 5000 for a twelve-pitch scale. The checks expect
    // the frequency brought down to 100000, the octave to a degree that makes octsize 2048, and
    // the entry 3000 to the largest degree, 2047.
    ASSERT_TRUE(import(def, scl));
    EXPECT_EQ(def.mapsize, 3);
    EXPECT_EQ(def.reffreq, 100000.0);
    EXPECT_EQ(def.octsize, 2048);
    EXPECT_EQ(def.mapping[0], 0);
    EXPECT_EQ(def.mapping[1], 1);
    EXPECT_EQ(def.mapping[2], 2047);
    // Even with degrees far beyond the twelve pitches, every one of the 128 keys must get a finite
    // positive frequency.
    for (double f : def.freqs) EXPECT_TRUE(std::isfinite(f) && f > 0.0);
}

// In a map, degree d of an n-pitch scale is pitch d mod n raised by d div n
// periods: for the entries and for the formal octave.
TEST_F(ScaleFiles, MapDegreesBeyondTheScaleRiseByPeriods)
{
    const std::string scl = write("four.scl", "! four.scl\n!\nFour\n 4\n!\n 5/4\n 3/2\n 7/4\n 2/1\n");
    // Values of degrees 0 to 7 when the repetition is 2: the four pitches 1, 5/4, 3/2 and 7/4,
    // then the same four raised by 2/1.
    const double degree[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 3.5};
    const struct {
        std::string octave;
        double repetition;  // what each 8 keys rise by
    } cases[] = {{"8", 4.0}, {"12", 8.0}, {"4", 2.0}, {"6", 3.0}};
    for (const auto& c : cases) {
        write("four.kbm", "! map\n8\n0\n127\n60\n60\n100\n" + c.octave + "\n0\n1\n2\n3\n4\n5\n6\n7\n");
        ScaleDefinition def;
        ASSERT_TRUE(import(def, scl)) << alerts()[0].message;
        for (int k = 44; k < 84; ++k) {
            const int d = k - 60;
            // Floor division of d by 8 that holds for negative d: for d = -3, ((-3 % 8) + 8) % 8
            // is 5, and the cycle is (-3 - 5) / 8 = -1.
            const int cycle = (d - ((d % 8) + 8) % 8) / 8;
            // The reference is 100 Hz at key 60, so key 57 (d = -3) is expected at 100 · degree[5]
            // / repetition.
            const double expected = 100.0 * degree[((d % 8) + 8) % 8] * std::pow(c.repetition, cycle);
            EXPECT_NEAR(def.freqs[static_cast<size_t>(k)] / expected, 1.0, 1e-12) << c.octave << " key " << k;
        }
    }
}

// A scale of more than 128 pitches without a map: keys below the tonic count
// down through the whole scale, with no jump between keys 59 and 60.
TEST_F(ScaleFiles, MoreThan128PitchesCountDownBelowTheTonic)
{
    std::string text = "! edo.scl\n!\n158 equal\n 158\n!\n";
    // to_string prints six decimals, so each cent value is only close to i·1200/158, hence the
    // 1e-6 tolerance on every step.
    for (int i = 1; i < 158; ++i) text += " " + std::to_string(i * 1200.0 / 158.0) + "\n";
    text += " 2/1\n";
    ScaleDefinition def;
    ASSERT_TRUE(import(def, write("edo.scl", text)));
    EXPECT_EQ(def.octsize, 158);
    // A scale of more pitches than the keyboard has keys is expected to cap the map size at 128.
    EXPECT_EQ(def.mapsize, 128);
    for (int k = 1; k < 128; ++k)
        EXPECT_NEAR(std::log2(def.freqs[static_cast<size_t>(k)] / def.freqs[static_cast<size_t>(k - 1)]), 1.0 / 158.0,
                    1e-6)
            << k;
    // A linear map says the same.
    write("edo.kbm", kbm("0", "0", ""));
    ASSERT_TRUE(import(def, path("edo.scl")));
    // With the linear map, key 69 carries the map's 440 Hz, and keys 59 and 60 are the place where
    // a count down from the tonic would show a jump.
    EXPECT_NEAR(def.freqs[69], 440.0, 1e-9);
    EXPECT_NEAR(std::log2(def.freqs[60] / def.freqs[59]), 1.0 / 158.0, 1e-6);
}

// A host with a comma-decimal locale reads and writes the same files.
TEST_F(ScaleFiles, NumbersIgnoreTheLocale)
{
    CommaDecimalLocale locale;
    // The case fails, rather than being passed over, when the comma locale cannot be set up.
    ASSERT_TRUE(locale.active) << "de_DE.UTF-8 is missing: run scripts/deps.sh";
    const std::string scl = write("fifth.scl", "! fifth.scl\n!\nFifths\n 2\n!\n 701.955\n 2/1\n");
    write("fifth.kbm", kbm("2", "2", "0\n1\n", "440.5"));
    ScaleDefinition def;
    ASSERT_TRUE(import(def, scl)) << alerts()[0].message;
    EXPECT_EQ(def.reffreq, 440.5);
    EXPECT_NEAR(def.steps[0].ratio.value(), std::exp2(701.955 / 1200.0), 1e-12);
    std::ostringstream scala, map;
    ASSERT_TRUE(def.writeScl(scala));
    ASSERT_TRUE(def.writeKbm(map));
    // Both writers give five decimals with a '.' whatever the locale: 701.955 is written as
    // 701.95500 and 440.5 as 440.50000.
    EXPECT_NE(scala.str().find("\n 701.95500\n"), std::string::npos) << scala.str();
    EXPECT_NE(map.str().find("\n440.50000\n"), std::string::npos) << map.str();
    std::ostringstream tun;
    ASSERT_TRUE(def.writeTun(tun));
    ScaleDefinition back;
    // A round trip through a tuning file must then give all 128 frequencies within 1e-9 of the
    // original.
    ASSERT_TRUE(import(back, write("fifth.tun", tun.str())));
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(back.freqs[static_cast<size_t>(k)] / def.freqs[static_cast<size_t>(k)], 1.0, 1e-9) << k;
}

// The same pair from memory and from files gives the same definition.
TEST_F(ScaleFiles, ImportFromMemory)
{
    const std::string map = kbm("12", "12", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", "432");
    ScaleDefinition fromFile, fromText;
    write("p.kbm", map);
    ASSERT_TRUE(import(fromFile, write("p.scl", twelvePitchScl())));
    // importText takes a file name and the two texts in place of files; as the ".tun" case below
    // shows, the name's extension picks the format and its base name becomes the definition's
    // name.
    ASSERT_TRUE(fromText.importText("p.scl", twelvePitchScl(), map));
    cJSON* a = fromFile.toJSON();
    cJSON* b = fromText.toJSON();
    // Compared as printed JSON, so every stored field must match, not only the ones checked by
    // hand.
    EXPECT_EQ(printJSON(a, false), printJSON(b, false));
    cJSON_Delete(a);
    cJSON_Delete(b);
    EXPECT_EQ(fromText.reffreq, 432.0);

    // A damaged map in memory is passed over as one in a file is.
    ModelError error;
    // "12\n0\n" is a map cut off inside its header: the import still succeeds, with no message and
    // a map size of 12.
    EXPECT_TRUE(fromText.importText("mem/p.scl", twelvePitchScl(), std::string_view("12\n0\n"), &error));
    EXPECT_EQ(error.message, "");
    EXPECT_EQ(fromText.mapsize, 12);
    ScaleDefinition tun;
    std::ostringstream text;
    ASSERT_TRUE(fromFile.writeTun(text));
    ASSERT_TRUE(tun.importText("mem.tun", text.str()));
    EXPECT_EQ(tun.name, "mem");
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(tun.freqs[static_cast<size_t>(k)] / fromFile.freqs[static_cast<size_t>(k)], 1.0, 1e-9) << k;
}

TEST_F(ScaleFiles, PathsThatAreNoTuningFiles)
{
    ScaleDefinition def;
    def.name = "unchanged";
    // Paths without a known extension, an empty path, a bare "tun", and paths where the extension
    // belongs to a folder are all refused with no error reported, and the definition keeps its
    // name.
    for (const std::string& p : {std::string("a.b"), std::string(""), std::string("tun"), path("scale.txt"),
                                 path("scale"), std::string("a.tun/b"), std::string("a.scl/"), path("set.scl/scale")})
        EXPECT_FALSE(import(def, p)) << p;
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(def.name, "unchanged");

    // The extension matches in any letter case, and the name is taken without it.
    const std::string upper = write("scale.TUN", "[Tuning]\nNote 69 = 6900\n");
    EXPECT_TRUE(import(def, upper));
    EXPECT_EQ(def.name, "scale");
}

TEST_F(ScaleFiles, ErrorsAreReportedAndChangeNothing)
{
    // Each row gives a file name, its content, and the message tail expected after "In file
    // (path), "; the two formula rows without a line number expect a message that names no line.
    const struct {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"x.tun", "[Tuning]\nNote 1 = 100\n\nbad line\n", "Line 4: Syntax error"},
        {"x.tun", "[Exact Tuning]\nNote 0 = nan\n", "Line 2: Value type mismatch. Float expected!"},
        {"x.tun", "[Exact Tuning]\nBaseFreq = -1\n", "Line 2: Value out of range."},
        {"x.tun", "[Scale Begin]\nFormatVersion = 200\n[Functional Tuning]\nNote 0 = \"#=0 *0\"\n[Scale End]\n",
         "Line 4: Value out of range."},
        {"x.tun", "[Scale Begin]\nFormatVersion = 200\n[Functional Tuning]\nInitEqual = (69, 0)\n[Scale End]\n",
         "Line 4: Value out of range."},
        // Negative multiplier and divisor: the frequencies are fine, the step is not.
        {"x.tun",
         "[Scale Begin]\nFormatVersion = 200\n[Functional Tuning]\nNote 1 = \"#=0 *-3 /-2\"\n"
         "Note 2 = \"#>-2 *2 ~999\"\n[Scale End]\n",
         "Value out of range."},
        // A reference key outside the keyboard.
        {"x.tun",
         "[Scale Begin]\nFormatVersion = 200\n[Functional Tuning]\nInitEqual = (300, 440)\n"
         "Note 1 = \"#>-1 *2 ~999\"\n[Scale End]\n",
         "Value out of range."},
        {"x.tun", "", "No scale dataset found"},
        {"x.scl", "d\n1\n-5\n", "Line 3: Value out of range."},
        {"x.scl", "d\n1\n0\n", "Line 3: Value out of range."},
        {"x.scl", "d\n1\nabc\n", "Line 3: Value is no number."},
        {"x.scl", "d\n1\n1e999\n", "Line 3: Value out of range."},
        {"x.scl", "d\n2\n3/2\n", "Line 3: Less tuning entries found than expected."},
    };
    for (const auto& c : cases) {
        const std::string file = write(c.name, c.text);
        ScaleDefinition def;
        // A good scale is imported first, so that a failed import has a state other than the
        // defaults to leave untouched.
        ASSERT_TRUE(import(def, write("good.scl", twelvePitchScl())));
        cJSON* before = def.toJSON();
        // The state is kept as printed text because the cJSON tree is freed straight away.
        const std::string json = printJSON(before, false);
        cJSON_Delete(before);

        EXPECT_FALSE(import(def, file)) << c.text;
        cJSON* after = def.toJSON();
        EXPECT_EQ(printJSON(after, false), json) << c.text;
        cJSON_Delete(after);
        const auto posted = alerts();
        ASSERT_EQ(posted.size(), 1u) << c.text;
        // Every error is expected to carry one fixed title.
        EXPECT_EQ(posted[0].title, "Halvane Orvix");
        EXPECT_EQ(posted[0].message, "In file (" + file + "), " + c.error) << c.text;
    }
    // A missing file is an opening error, reported with no line number.
    ScaleDefinition def;
    EXPECT_FALSE(import(def, path("missing.scl")));
    const auto posted = alerts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, "In file (" + path("missing.scl") + "), Error opening the file.");
}

TEST_F(ScaleFiles, ExactTuningFilePlaysNoteKAtKeyK)
{
    // In the exact format each note gives its cents over BaseFreq: note i sits at i·97.5 + 3
    // cents.
    std::string text = "[Exact Tuning]\nBaseFreq = 200\n";
    for (int i = 0; i < 128; ++i) text += "Note " + std::to_string(i) + " = " + std::to_string(i * 97.5 + 3.0) + "\n";
    ScaleDefinition def;
    ASSERT_TRUE(import(def, write("v1.tun", text)));
    // Such a file becomes a 127-step table anchored on key 0, so key k plays exactly the file's
    // note k.
    EXPECT_EQ(def.octsize, 127);
    EXPECT_EQ(def.mapsize, 127);
    EXPECT_EQ(def.tonickey, 0);
    EXPECT_EQ(def.refkey, 0);
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(def.freqs[static_cast<size_t>(k)] / (200.0 * std::exp2((k * 97.5 + 3.0) / 1200.0)), 1.0, 1e-9) << k;
    // Version 0 alike.
    ASSERT_TRUE(import(def, write("v0.tun", "[Tuning]\nNote 0 = 50\nNote 100 = 10000\n")));
    for (int k = 0; k < 128; ++k) {
        // In the old format, notes not listed take 100 cents per key number, while notes 0 and 100
        // take the given 50 and 10000 cents.
        const double cents = k == 0 ? 50.0 : (k == 100 ? 10000.0 : 100.0 * k);
        EXPECT_NEAR(def.freqs[static_cast<size_t>(k)] / (8.175798915643707 * std::exp2(cents / 1200.0)), 1.0, 1e-9)
            << k;
    }
}

TEST_F(ScaleFiles, TunRoundTrip)
{
    // A default definition is twelve equal steps over 2/1; only the reference key and frequency
    // are set here.
    ScaleDefinition def;
    def.refkey = 69;
    def.reffreq = 440.0;
    const std::string file = path("out.tun");
    ASSERT_TRUE(def.exportTun(file));
    ScaleDefinition back;
    // Tonic 10 is set before the import to show that reading the file resets the tonic to 60.
    back.tonickey = 10;
    ASSERT_TRUE(import(back, file)) << (alerts().empty() ? "" : alerts()[0].message);
    EXPECT_EQ(back.octsize, 12);
    EXPECT_EQ(back.mapsize, 12);
    EXPECT_EQ(back.tonickey, 60);
    EXPECT_EQ(back.refkey, 69);
    EXPECT_NEAR(back.reffreq, 440.0, 1e-9);
    expectRatio(back.period, def.period, "period");
    for (int i = 0; i < 11; ++i)
        expectRatio(back.steps[static_cast<size_t>(i)].ratio, def.steps[static_cast<size_t>(i)].ratio,
                    std::to_string(i));
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(back.freqs[static_cast<size_t>(k)] / def.freqs[static_cast<size_t>(k)], 1.0, 1e-9) << k;
}

TEST_F(ScaleFiles, TunRoundTripJustSevenStepsOffTonic)
{
    // Seven steps of just ratios on tonic 62, a period of 3/1.
    ScaleDefinition def;
    // Six ratios plus the 3/1 period make the seven steps.
    const Ratio ratios[] = {{9, 8}, {5, 4}, {4, 3}, {3, 2}, {5, 3}, {15, 8}};
    def.octsize = 7;
    def.mapsize = 7;
    def.tonickey = 62;
    def.refkey = 64;
    def.reffreq = 300.0;
    def.period = {3, 1};
    for (int i = 0; i < 6; ++i) def.steps[static_cast<size_t>(i)].ratio = ratios[i];
    def.computeFrequencies();
    std::ostringstream out;
    ASSERT_TRUE(def.writeTun(out));
    const std::string file = write("seven.tun", out.str());
    ScaleDefinition back;
    ASSERT_TRUE(import(back, file));
    EXPECT_EQ(back.octsize, 7);
    // A tonic moved by whole periods is another place in the same cycle, so only its position
    // modulo 7 is compared; the frequency check below covers the rest.
    EXPECT_EQ(back.tonickey % 7, 62 % 7);
    EXPECT_EQ(back.period.num, 3.0);
    EXPECT_EQ(back.period.den, 1.0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(back.steps[static_cast<size_t>(i)].ratio.num, ratios[i].num) << i;
        EXPECT_EQ(back.steps[static_cast<size_t>(i)].ratio.den, ratios[i].den) << i;
    }
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(back.freqs[static_cast<size_t>(k)] / def.freqs[static_cast<size_t>(k)], 1.0, 1e-9) << k;
}

TEST_F(ScaleFiles, FailedStreamsAreRefused)
{
    ScaleDefinition def;
    std::ostringstream out;
    // A stream that has already failed must be refused by each writer, and nothing may be written
    // into it.
    out.setstate(std::ios::failbit);
    EXPECT_FALSE(def.writeTun(out));
    EXPECT_FALSE(def.writeScl(out));
    EXPECT_FALSE(def.writeKbm(out));
    EXPECT_TRUE(out.str().empty());
    // Exports into a folder that does not exist must return false.
    EXPECT_FALSE(def.exportTun(path("no/such/folder/x.tun")));
    EXPECT_FALSE(def.exportScl(path("no/such/folder/x.scl")));
}

TEST_F(ScaleFiles, SclWriters)
{
    ScaleDefinition def;
    def.description = "Two\nlines";
    const std::string file = path("tet.scl");
    ASSERT_TRUE(def.exportScl(file));
    // The file starts with its own name and an empty comment line, then the description with its
    // newline turned into a space, then the step count; cents are written with five decimals and
    // the period as 2/1.
    std::string expected = "! tet.scl\n!\nTwo lines\n!\n 12\n!\n";
    for (int k = 1; k <= 11; ++k) expected += " " + std::to_string(k * 100) + ".00000\n";
    expected += " 2/1\n";
    EXPECT_EQ(slurp(file), expected);

    // A '/' in the name is written as '_' in the header line.
    def.name = "a/b";
    std::ostringstream out;
    ASSERT_TRUE(def.writeScl(out));
    EXPECT_EQ(out.str(), "! a_b.scl\n!\nTwo lines\n!\n 12\n!\n" + expected.substr(expected.find(" 100.00000")));

    // Whole ratios beyond 32 bits over 1, and parts beyond 63 bits, go in cents.
    def.octsize = 4;
    def.steps[0].ratio = {4294967296.0, 1};
    def.steps[1].ratio = {std::exp2(64), 3};
    def.steps[2].ratio = {7, 4};
    def.description.clear();
    std::ostringstream big;
    ASSERT_TRUE(def.writeScl(big));
    // 2^32/1 is 32 octaves, 38400 cents; 2^64/3 is 76800 minus 1200·log2(3) ≈ 1901.955, which
    // gives 74898.045 cents. An empty description is written as "-".
    EXPECT_NE(big.str().find("!\n-\n!\n 4\n!\n 38400.00000\n 74898.04500\n 7/4\n 2/1\n"), std::string::npos)
        << big.str();

    // What we write reads back.
    def.name = "back";
    const std::string written = path("written.scl");
    std::ofstream(written) << big.str();
    ScaleDefinition back;
    ASSERT_TRUE(import(back, written));
    EXPECT_EQ(back.octsize, 4);
    // Going through cents is not exact, so the ratios read back are compared by value within 1e-9.
    expectRatio(back.steps[0].ratio, def.steps[0].ratio, "2^32");
    expectRatio(back.steps[1].ratio, def.steps[1].ratio, "2^64/3");
}

TEST_F(ScaleFiles, KbmWriters)
{
    ScaleDefinition def;
    def.mapsize = 3;
    // -1 marks key 1 as unmapped; the writer gives it as "x".
    def.mapping[1] = -1;
    def.refkey = 69;
    def.reffreq = 440.0;
    const std::string file = path("map.kbm");
    ASSERT_TRUE(def.exportKbm(file));
    const std::string body = "!\n! Size of map:\n3\n! First MIDI note number to retune:\n0\n"
                             "! Last MIDI note number to retune:\n127\n"
                             "! Middle note where the first entry in the mapping is mapped to:\n60\n"
                             "! Reference note for which frequency is given:\n69\n"
                             "! Frequency to tune the above note to:\n440.000000\n"
                             "! Scale degree to consider as formal octave:\n12\n! Mapping:\n0\nx\n2\n";
    EXPECT_EQ(slurp(file), "! map.kbm\n" + body);
    // One writer: the stream differs in the name it gives itself and gives
    // the frequency with 5 decimals.
    std::string streamBody = body;
    // Ten characters is the length of "440.000000", the file writer's six-decimal form.
    streamBody.replace(streamBody.find("440.000000"), 10, "440.00000");
    std::ostringstream out;
    ASSERT_TRUE(def.writeKbm(out));
    // Without a name argument, the header line reads 12-TET.kbm.
    EXPECT_EQ(out.str(), "! 12-TET.kbm\n" + streamBody);
    std::ostringstream named;
    ASSERT_TRUE(def.writeKbm(named, "map.kbm"));
    EXPECT_EQ(named.str(), "! map.kbm\n" + streamBody);

    // Both read back with the strict reader.
    KbmMapping map;
    // The strict reader is given the scale size 12 and reads the written map back unchanged.
    ASSERT_TRUE(readKbmFile(file, map, 12));
    EXPECT_EQ(map.mapSize, 3);
    EXPECT_EQ(map.mapping[1], -1);
    EXPECT_EQ(map.referenceFrequency, 440.0);

    // The linear export writes map size 0, which the reader expands to one entry per pitch (12),
    // with formal octave 0 and middle note 60.
    ASSERT_TRUE(def.exportLinearKbm(file));
    // rfind at position 0 only checks that the file starts with this text.
    EXPECT_EQ(slurp(file).rfind("! map.kbm\n!\n! Size of map:\n0\n! First MIDI", 0), 0u);
    KbmMapping linear;
    ASSERT_TRUE(readKbmFile(file, linear, 12));
    EXPECT_EQ(linear.mapSize, 12);
    EXPECT_EQ(linear.formalOctaveDegree, 0);
    EXPECT_EQ(linear.middleNote, 60);
}

// Hostile files through the scale loader: refused, and the scale's stored
// form stays byte for byte what it was.
TEST_F(ScaleFiles, ScaleLoadRefusesHostileFilesUnchanged)
{
    // The scale gets a default interval measure and a null engine, which is all that loading and
    // storing need here.
    Scale scale([] { return LIMConvert(); }, nullptr, kScaleMacroParamOffset, nullptr);
    ASSERT_TRUE(load(scale, write("good.scl", twelvePitchScl())));
    cJSON* before = scale.toJSON();
    const std::string json = printJSON(before, false);
    cJSON_Delete(before);
    const std::pair<const char*, std::string> files[] = {
        {"a.scl", "d\n1\n-5\n"},
        {"b.scl", "d\n1\n0\n"},
        {"c.scl", "d\n1\nabc\n"},
        {"d.scl", "d\n1\n1e999\n"},
        {"e.tun", "[Exact Tuning]\nNote 0 = nan\n"},
        {"f.tun", "[Exact Tuning]\nBaseFreq = -1\n"},
        {"g.tun", "[Scale Begin]\nFormatVersion = 200\n[Functional Tuning]\nNote 0 = \"#=0 *0\"\n[Scale End]\n"},
        {"h.tun", "[Scale Begin]\nFormatVersion = 200\n[Functional Tuning]\nInitEqual = (69, 0)\n[Scale End]\n"},
    };
    for (const auto& [name, text] : files) {
        // Each hostile file must fail, leave the stored JSON unchanged, and report exactly one
        // error.
        EXPECT_FALSE(load(scale, write(name, text))) << name;
        cJSON* after = scale.toJSON();
        EXPECT_EQ(printJSON(after, false), json) << name;
        cJSON_Delete(after);
        EXPECT_EQ(alerts().size(), 1u) << name;
    }
}

// Our own scale files load whatever the letter case of their extension; a
// path the loader takes in no format, or a folder of a scale file's name, is
// refused with a message and changes nothing.
TEST_F(ScaleFiles, ScaleLoadReadsOurExtensionInAnyCaseAndSaysWhyItRefuses)
{
    Scale source([] { return LIMConvert(); }, nullptr, kScaleMacroParamOffset, nullptr);
    ASSERT_TRUE(
        load(source, write("seven.scl", "! seven.scl\n!\nSeven\n 7\n!\n 9/8\n 5/4\n 4/3\n 3/2\n 5/3\n 15/8\n 2/1\n")));
    cJSON* stored = source.toJSON();
    // The scale's stored form is printed with formatting and written with a trailing NUL byte,
    // which the loader is expected to accept.
    const std::string text = printJSON(stored, true);
    cJSON_Delete(stored);
    Scale scale([] { return LIMConvert(); }, nullptr, kScaleMacroParamOffset, nullptr);
    for (const char* name : {"a.vavevidudir", "b.VAVEVIDUDIR"}) {
        const std::string file = write(name, text + '\0');
        ASSERT_TRUE(load(scale, file)) << name << (reported.empty() ? "" : reported[0].message);
        // The definition is read while holding the scale's own lock.
        std::lock_guard<Scale> lock(scale);
        EXPECT_EQ(scale.definition.octsize, 7) << name;
        EXPECT_EQ(scale.definition.steps[0].ratio.num, 9.0) << name;
    }
    EXPECT_TRUE(alerts().empty());

    cJSON* before = scale.toJSON();
    const std::string json = printJSON(before, false);
    cJSON_Delete(before);
    // A folder with a scale file's extension in mixed case must be refused like a plain text file,
    // each with one message that names the path.
    std::filesystem::create_directory(folder / "folder.VaveviDudir");
    const std::string refused[] = {write("notes.txt", "text"), path("folder.VaveviDudir")};
    for (const std::string& file : refused) {
        EXPECT_FALSE(load(scale, file)) << file;
        const auto posted = alerts();
        ASSERT_EQ(posted.size(), 1u) << file;
        EXPECT_NE(posted[0].message.find(file), std::string::npos) << posted[0].message;
        cJSON* after = scale.toJSON();
        EXPECT_EQ(printJSON(after, false), json) << file;
        cJSON_Delete(after);
    }
}

// A pipe named as a file the master reads is refused at once: opening it
// would wait for a writer that never comes. A reader that does wait is let
// go after a generous bound (a writer comes and leaves) and the case fails.
TEST_F(ScaleFiles, PipesNamedAsFilesAreRefusedWithoutWaiting)
{
    Scale scale([] { return LIMConvert(); }, nullptr, kScaleMacroParamOffset, nullptr);
    // With a null error pointer only the return value is checked here.
    const auto loadScale = [&](const std::string& file) { return scale.load(file, nullptr); };
    const auto loadMidi = [](const std::string& file) {
        MidiFile midi;
        std::string error;
        return readMidiFile(file, midi, error);
    };
    const auto loadKbm = [](const std::string& file) {
        KbmMapping map;
        return readKbmFile(file, map, 12);
    };
    // Each reader gets a pipe named with an extension it accepts, so only the kind of file can
    // make it refuse.
    const std::pair<const char*, std::function<bool(const std::string&)>> readers[] = {
        {"x.scl", loadScale}, {"x.VaveviDudir", loadScale}, {"x.mid", loadMidi}, {"x.kbm", loadKbm}};
    for (const auto& [name, read] : readers) {
        const std::string pipe = path(name);
        // The pipe is readable and writable by its owner only; opening it for reading with no
        // writer would block.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << name;
        // The read runs on its own thread so that a blocking reader cannot hang the test.
        auto result = std::async(std::launch::async, read, pipe);
        // A non-blocking read-write open returns at once even with no other end, and closing it
        // lets a reader blocked on the pipe return, so get() below cannot hang.
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << name << ": the reader waits on the pipe";
            ::close(::open(pipe.c_str(), O_RDWR | O_NONBLOCK));
        }
        EXPECT_FALSE(result.get()) << name;
    }
}

namespace {

std::string functionalTun(const std::string& body, const std::string& mapping = "")
{
    // Wraps formula lines in the frame of that format, version 200; a mapping section, when given,
    // goes just before the end marker.
    return "[Scale Begin]\nFormat = \"AnaMark-TUN\"\nFormatVersion = 200\n[Functional Tuning]\n" + body + mapping +
           "[Scale End]\n";
}

// The note frequencies the file itself gives.
std::array<double, 128> fileFrequencies(const std::string& path)
{
    TUN::CSingleScale tun;
    // The tuning library reads the file itself; the test expects 1 from ReadFile and shows the
    // library's error text otherwise.
    EXPECT_EQ(tun.ReadFile(path), 1) << tun.err.GetError();
    std::array<double, 128> f{};
    // Copies the library's 128 computed frequencies so the importer's result can be compared key
    // by key.
    std::copy(std::begin(tun.frequencies), std::end(tun.frequencies), f.begin());
    return f;
}

}  // namespace

TEST_F(ScaleFiles, OnePeriodFileWithStepsAboveTheirReference)
{
    // Steps written on notes 61..71 relative to note 60, the period on 72.
    std::string body = "InitEqual = (60, 261.6)\n";
    for (int j = 1; j <= 11; ++j)
        body += "Note " + std::to_string(60 + j) + " = \"#=60 %" + std::to_string(100 * j) + "\"\n";
    // Note 72 is the period line, twice the note twelve below it.
    body += "Note 72 = \"#>-12 *2 ~999\"\nNote 69 = \"!440\"\n";
    const std::string file = write("above.tun", functionalTun(body));
    ScaleDefinition def;
    ASSERT_TRUE(import(def, file));
    EXPECT_EQ(def.octsize, 12);
    EXPECT_EQ(def.mapsize, 12);
    EXPECT_EQ(def.tonickey, 60);
    EXPECT_EQ(def.refkey, 69);
    EXPECT_EQ(def.reffreq, 440.0);
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(def.steps[static_cast<size_t>(i)].ratio.value(), std::exp2((i + 1) / 12.0), 1e-12) << i;
    const auto f = fileFrequencies(file);
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(def.freqs[static_cast<size_t>(k)] / f[static_cast<size_t>(k)], 1.0, 1e-9) << k;
}

TEST_F(ScaleFiles, OnePeriodFileWithKeyboardMapping)
{
    // Five steps from note 0; the keyboard map starts two keys in.
    std::string body;
    // Steps 9/8, 5/4, 3/2 and 5/3 over note 0, with the period on note 5, give five steps.
    const char* steps[] = {"*9 /8", "*5 /4", "*3 /2", "*5 /3"};
    for (int j = 1; j <= 4; ++j) body += "Note " + std::to_string(j) + " = \"#=0 " + steps[j - 1] + "\"\n";
    body += "Note 5 = \"#>-5 *2 ~999\"\n";
    // Key 2 plays note 5, the tonic one period up, so the tonic key becomes 2 while the mapping
    // stays in order.
    const std::string mapping = "[Mapping]\nLoopSize = 5\nKeyboard 0 = 3\nKeyboard 1 = 4\nKeyboard 2 = 5\n"
                                "Keyboard 3 = 6\nKeyboard 4 = 7\n";
    ScaleDefinition def;
    ASSERT_TRUE(import(def, write("mapped.tun", functionalTun(body, mapping))));
    EXPECT_EQ(def.octsize, 5);
    EXPECT_EQ(def.mapsize, 5);
    EXPECT_EQ(def.tonickey, 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(def.mapping[static_cast<size_t>(i)], i);
    EXPECT_EQ(def.steps[0].ratio.num, 9.0);
    EXPECT_EQ(def.steps[0].ratio.den, 8.0);
    EXPECT_EQ(def.steps[3].ratio.num, 5.0);
    EXPECT_EQ(def.steps[3].ratio.den, 3.0);
    EXPECT_EQ(def.steps[4].ratio.value(), 1.0);
    EXPECT_EQ(def.period.num, 2.0);

    // Entries of two periods or more leave the mapping alone.
    const std::string wide = "[Mapping]\nLoopSize = 5\nKeyboard 0 = 10\n";
    ASSERT_TRUE(import(def, write("wide.tun", functionalTun(body, wide))));
    EXPECT_EQ(def.mapsize, 5);
    EXPECT_EQ(def.tonickey, 60);
}

TEST_F(ScaleFiles, OtherFormulaFilesBecomeATable)
{
    // Two period formulas: the file's 128 frequencies as they are.
    const std::string file =
        write("two.tun", functionalTun("Note 12 = \"#>-12 *2 ~999\"\nNote 30 = \"#>-12 *3 ~999\"\n",
                                       "[Mapping]\nLoopSize = 0\nKeyboard 0 = 1\nKeyboard 1 = 0\n"));
    ScaleDefinition def;
    ASSERT_TRUE(import(def, file));
    EXPECT_EQ(def.octsize, 127);
    EXPECT_EQ(def.mapsize, 127);
    EXPECT_EQ(def.tonickey, 0);
    EXPECT_EQ(def.refkey, 0);
    auto f = fileFrequencies(file);
    std::swap(f[0], f[1]);
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(def.freqs[static_cast<size_t>(k)] / f[static_cast<size_t>(k)], 1.0, 1e-9) << k;
}

TEST_F(ScaleFiles, ExportedTunPlaysTheDefinition)
{
    // Unmapped keys, a key below the tonic on the tonic step, an irrational step.
    ScaleDefinition def;
    // Key 3 is left unmapped, the last map position points back to step 0, and step 4 is √2; the
    // library's reading of the exported file must give the definition's frequencies.
    def.tonickey = 64;
    def.mapsize = 12;
    def.mapping[3] = -1;
    def.mapping[11] = 0;
    def.steps[4].ratio = {std::sqrt(2.0), 1};
    def.computeFrequencies();
    const std::string file = path("played.tun");
    ASSERT_TRUE(def.exportTun(file));
    const auto f = fileFrequencies(file);
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(f[static_cast<size_t>(k)] / def.freqs[static_cast<size_t>(k)], 1.0, 1e-9) << k;
}

TEST_F(ScaleFiles, FormulaFileWithoutPeriodKeepsItsFrequencies)
{
    // Key 57, twelve keys below the 432 Hz reference, is expected at 216 Hz; with no period line
    // the import must still reproduce every frequency.
    const std::string file = write("equal.tun", functionalTun("InitEqual = (69, 432)\nNote 70 = \"#=69 *9 /8\"\n"));
    ScaleDefinition def;
    ASSERT_TRUE(import(def, file));
    const auto f = fileFrequencies(file);
    EXPECT_NEAR(f[57], 216.0, 1e-9);
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR(def.freqs[static_cast<size_t>(k)] / f[static_cast<size_t>(k)], 1.0, 1e-9) << k;
}

TEST_F(ScaleFiles, TunRoundTripKeepsTheTonicForEveryMapSize)
{
    // Equal divisions of 2/1 with their tonic anywhere on the keyboard.
    for (const auto& [size, tonic] : {std::pair{12, 0}, std::pair{12, 127}, std::pair{7, 60}, std::pair{19, 5},
                                      std::pair{100, 99}, std::pair{127, 126}, std::pair{127, 3}}) {
        ScaleDefinition def;
        def.octsize = size;
        def.mapsize = size;
        def.tonickey = tonic;
        // Step i is 2^((i+1)/size), and the period stays the default 2/1.
        for (int i = 0; i < size - 1; ++i) def.steps[static_cast<size_t>(i)].ratio = {std::exp2((i + 1.0) / size), 1};
        def.computeFrequencies();
        std::ostringstream out;
        ASSERT_TRUE(def.writeTun(out));
        ScaleDefinition back;
        ASSERT_TRUE(import(back, write("edo.tun", out.str()))) << size << " " << tonic;
        EXPECT_EQ(back.octsize, size);
        EXPECT_EQ(back.tonickey % size, tonic % size);
        for (int k = 0; k < 128; ++k)
            EXPECT_NEAR(back.freqs[static_cast<size_t>(k)] / def.freqs[static_cast<size_t>(k)], 1.0, 1e-9)
                << size << " " << tonic << " " << k;
    }
}
