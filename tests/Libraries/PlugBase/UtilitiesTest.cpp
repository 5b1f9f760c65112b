/*
 * Tests the text and file helpers. parseNumber reads a leading number leniently and gives 0 where
 * there is none. parseTypedNumber and parseLeadingTypedNumber return an empty optional instead.
 * fixedText prints fixed decimals whatever the locale. naturalLess and charLess order names.
 * fopenWithAlert raises an alert when an open fails. writeDebugLog writes only to the file the
 * environment variable names. The shared parseCases table runs once under the default locale and
 * once under a decimal-comma locale.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <locale.h>
#include <optional>
#include <string>

#include "Libraries/PlugBase/DeveloperLog.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/TemporaryHome.h"
#include "tests/support/CommaLocale.h"

namespace {

// In these cases a lowercase k stands for a thousand, either as the decimal point ("1k5") or as a
// suffix ("1.5k"), while "3K" reads as 3. A comma reads as a decimal point, and a bare "0x" gives
// 0.
const std::pair<const char*, double> parseCases[] = {
    {"phi", 1.618033988749895},
    {"PHI", 1.618033988749895},
    {"Phi2", 1.618033988749895},
    {"2,5", 2.5},
    {"1k5", 1500},
    {"1.5k", 1500},
    {"3K", 3},
    {"abc", 0},
    {" 7", 7},
    {"-0.25", -0.25},
    {"", 0},
    {"12.5 cents", 12.5},
    {"+4", 4},
    {"1e3", 1000},
    {"0x1A", 26},
    {"-0x1.8p1", -3},
    {"0x", 0},
    {"0xg", 0},
};

}  // namespace

TEST(ParseNumber, ForgivingForms)
{
    for (auto [text, expected] : parseCases) EXPECT_DOUBLE_EQ(parseNumber(text), expected) << text;
    EXPECT_EQ(parseNumber(nullptr), 0);
    // Only the first 31 characters count.
    std::string longText = std::string(30, '1') + "999";
    // 30 ones followed by 999 keeps only the first 31 characters, so the value equals 31 ones and
    // the last two nines are dropped.
    EXPECT_DOUBLE_EQ(parseNumber(longText.c_str()), 1.0 * std::stod(std::string(31, '1')));
}

// Numbers read and written the same under a host's decimal-comma locale.
TEST(ParseNumber, ACommaLocaleChangesNothing)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    for (auto [text, expected] : parseCases) EXPECT_DOUBLE_EQ(parseNumber(text), expected) << text;
    EXPECT_EQ(fixedText(0.5, 3), "0.500");
    EXPECT_EQ(fixedText(-1.25, 1), "-1.2");  // rounded as printf does
    EXPECT_EQ(fixedText(440.0, 0), "440");
    EXPECT_EQ(fixedText(1.0 / 3.0, 10), "0.3333333333");
    // What rounds to zero shows no sign.
    EXPECT_EQ(fixedText(-0.001, 2), "0.00");
    EXPECT_EQ(fixedText(-0.0, 0), "0");
    EXPECT_EQ(fixedText(-0.4, 0), "0");
    // -0.006 rounds to -0.01, which is not zero, so it keeps its sign.
    EXPECT_EQ(fixedText(-0.006, 2), "-0.01");
}

// A typed field tells no number from 0 and a number too large from one
// that fits; parseNumber keeps reading both as 0.
TEST(ParseNumber, TypedNumbersTellNoNumberAndTooLarge)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        std::optional<double> typed;
        double parsed;
    } cases[] = {
        {"12.5", 12.5, 12.5},       {"abc", std::nullopt, 0}, {"", std::nullopt, 0},   {"nan", std::nullopt, 0},
        {"-nan", std::nullopt, 0},  {"1e400", inf, 0},        {"-1e400", -inf, 0},     {"inf", std::nullopt, inf},
        {"-Infinity", std::nullopt, -inf},
        {"1e-400", 0.0, 0},         {"phi", 1.618033988749895, 1.618033988749895},  {"0", 0.0, 0},
        {nullptr, std::nullopt, 0},
    };
    // The typed and lenient readers differ on purpose: "1e400" is typed as infinity but parsed as
    // 0, and "inf" is refused as typed but parsed as infinity. The guard skips the parse
    // comparison where parseNumber yields NaN, since NaN never compares equal.
    for (const auto& c : cases) {
        const char* shown = c.text ? c.text : "(null)";
        EXPECT_EQ(parseTypedNumber(c.text), c.typed) << shown;
        if (!std::isnan(parseNumber(c.text))) {
            EXPECT_EQ(parseNumber(c.text), c.parsed) << shown;
        }
    }
}

// A typed number refuses what follows the number, blanks aside; the "k" of
// "1.5k" is part of the number. A host's text keeps its number before a
// unit.
TEST(ParseNumber, ANumberAloneRefusesWhatFollowsIt)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {" 12 ", 12.0}, {"1.5k", 1500.0}, {"1k5", 1500.0},       {"2,5", 2.5},         {"phi", 1.618033988749895},
        {"12/2", {}},   {"3abc", {}},     {"3/0", {}},           {"1.5kk", {}},        {"phix", {}},
        {"nan", {}},    {"", {}},         {"1e400", std::numeric_limits<double>::infinity()},
        {"1.5.5", {}},  {"3/2 foo", {}},  {"2^0.5", {}},
    };
    // "1.5kk", "3/0" and "phix" are refused because text follows the number; only surrounding
    // blanks are allowed.
    for (auto [text, expected] : cases) EXPECT_EQ(parseTypedNumber(text), expected) << text;
    // The leading form accepts a unit after the number, but still needs a number to start with.
    EXPECT_EQ(parseLeadingTypedNumber("440 Hz"), 440.0);
    EXPECT_EQ(parseLeadingTypedNumber("Hz"), std::nullopt);
}

TEST(TextHelpers, EndsWithAndUpper)
{
    EXPECT_TRUE(endsWith("Major.scl", ".scl"));
    // A suffix longer than the text never matches, and a null on either side gives false.
    EXPECT_FALSE(endsWith(".scl", "Major.scl"));
    EXPECT_FALSE(endsWith(nullptr, ".scl"));
    EXPECT_FALSE(endsWith("a", nullptr));
    char text[] = "Ab-1z";
    stringToUpper(text);
    EXPECT_STREQ(text, "AB-1Z");
}

TEST(NaturalLess, Orders)
{
    struct Case {
        const char* a;
        const char* b;
        int order;  // -1: a before b, 0: equal, 1: b before a
    };
    // Digit runs compare by value, so "file2" comes before "file10" and "file01" equals "file1". A
    // decimal part compares as a fraction, so "v2.10" (2.1) comes before "v2.9". Case and runs of
    // spaces do not count.
    const Case cases[] = {
        {"file2", "file10", -1}, {"a", "B", -1},        {"file01", "file1", 0},
        {"x y", "x   y", 0},     {"x1.5", "x1.50", 0},  {"x1.5", "x1.51", -1},
        {"a-b", "a!b", -1},      {"a b", "a-b", -1},    {"item", "item2", -1},
        {"", "a", -1},           {"", "", 0},           {"a1", "ab", -1},
        {"a_", "aa", -1},        {"v2.10", "v2.9", -1}, {"x.5", "x5", -1},
        {"Abc", "abc", 0},       {"a~", "a$", -1},      {"a%", "a&", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        // Both directions are checked, so an equal pair must be false both ways.
        EXPECT_EQ(naturalLess(c.a, c.b), c.order < 0);
        EXPECT_EQ(naturalLess(c.b, c.a), c.order > 0);
    }
    // A null string sorts before any text.
    EXPECT_TRUE(naturalLess(nullptr, "a"));
    EXPECT_FALSE(naturalLess("a", nullptr));
}

TEST(CharLess, EndAndNonAscii)
{
    EXPECT_TRUE(charLess("", "a"));
    EXPECT_FALSE(charLess("a", nullptr));
    EXPECT_FALSE(charLess(nullptr, nullptr));
    // Without the en_US.UTF-8 locale the code points decide; with it, é (U+00E9)
    // still sorts after e and before f.
    EXPECT_TRUE(charLess("e", "\xc3\xa9"));
    EXPECT_FALSE(charLess("\xc3\xa9", "e"));
    // When the en_US.UTF-8 collation exists, the code-point checks below do not apply and the test
    // stops here.
    locale_t collation = newlocale(LC_COLLATE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    if (collation) {
        freelocale(collation);
        GTEST_SKIP() << "the system collates by en_US.UTF-8; the code-point order is not in use";
    }
    EXPECT_TRUE(charLess("\xc3\xa9", "\xe2\x82\xac"));  // é (U+00E9) before € (U+20AC)
    EXPECT_FALSE(charLess("\xe2\x82\xac", "\xc3\xa9"));
    EXPECT_TRUE(charLess("\xc3", "\xc3\xa9"));           // a cut sequence orders by its first byte
    EXPECT_TRUE(naturalLess("a\xc3\xa8", "a\xc3\xa9"));  // è before é
    EXPECT_TRUE(naturalLess("z", "\xc3\xa9"));
}

TEST(FopenWithAlert, FirstFailureAlertsUnlessForced)
{
    TemporaryHome home;
    Alerts& alerts = Alerts::getInstance();
    alerts.takeAll();
    std::string missing = home.path() + "/missing/file";
    // Only the first unforced failure raises an alert; the second unforced one adds nothing. Each
    // forced failure alerts again, which is why two are shown below.
    EXPECT_EQ(fopenWithAlert(missing.c_str(), "rb", false), nullptr);
    EXPECT_EQ(fopenWithAlert(missing.c_str(), "wb", false), nullptr);
    auto shown = alerts.takeAll();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "KyrrAudio : File Access Error");
    EXPECT_EQ(shown[0].message, "Failed to read from file " + missing +
                                    "\nThis is often due to permissions settings\nYour data has not been loaded");
    EXPECT_EQ(fopenWithAlert(missing.c_str(), "wb", true), nullptr);
    EXPECT_EQ(fopenWithAlert(missing.c_str(), "wb", true), nullptr);
    shown = alerts.takeAll();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].message, "Failed to write to file " + missing +
                                    "\nThis is often due to permissions settings\nYour data has not been saved");

    std::string present = home.path() + "/present";
    FILE* file = fopenWithAlert(present.c_str(), "wb", false);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // A successful open raises no alert.
    EXPECT_EQ(alerts.pendingCount(), 0u);
}

TEST(DeveloperLog, WritesOnlyToTheFileTheEnvironmentNames)
{
    TemporaryHome home;
    // Unset first, so no log file is named before the desktop check.
    unsetenv(kDeveloperLogVariable);
    // A desktop folder alone is no request for a log.
    std::filesystem::create_directories(home.home() + "/Desktop");
    writeDebugLog("lost %d", 1);
    EXPECT_TRUE(std::filesystem::is_empty(home.home() + "/Desktop"));
    const std::string log = home.path() + "/developer.log";
    setenv(kDeveloperLogVariable, log.c_str(), 1);
    writeDebugLog("kind %d", 44);
    writeDebugLog("%s", "next");
    unsetenv(kDeveloperLogVariable);
    writeDebugLog("after %d", 2);
    // Each line ends in CRLF, and nothing is written before the variable is set or after it is
    // unset.
    EXPECT_EQ(TemporaryHome::readFile(log), "kind 44\r\nnext\r\n");
}
