// Every reader and writer of the tuning-file library under a comma-decimal
// locale: numbers keep the point, and what is written reads back the same.
#include "tests/support/CommaLocale.h"
#include "TunTestSupport.h"

#include "libTun/KbmMapping.h"
#include "libTun/TUN_Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace TUN;

namespace {

// Fixture that switches to a comma-decimal locale for each test. SetUp fails the test when that
// locale is missing, so no test passes without actually running under it.
struct CommaLocale : ::testing::Test {
    CommaDecimalLocale locale;
    void SetUp() override { ASSERT_TRUE(locale.active) << "de_DE.UTF-8 is missing: run scripts/deps.sh"; }
};

}  // namespace

TEST_F(CommaLocale, ScalaFilesReadWithThePoint)
{
    CSCL_Import import;
    // A pitch containing a point is read as cents even with a slash after it, so ' 1.5/2' becomes
    // 1.5 cents.
    ASSERT_TRUE(tuntest::readScl(import, "d\n3\n701.955\n 1.5/2\n2/1\n")) << import.err.GetError();
    EXPECT_DOUBLE_EQ(import.numerators[1], std::pow(2.0, 701.955 / 1200.0));
    EXPECT_DOUBLE_EQ(import.numerators[2], std::pow(2.0, 1.5 / 1200.0));  // a point makes cents
    ASSERT_TRUE(tuntest::readKbm(import, "12\n0\n127\n60\n69\n440.5\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n"))
        << import.err.GetError();
    EXPECT_EQ(import.referenceFrequency, 440.5);

    tuntest::TempFolder folder;
    KbmMapping map;
    // The same mapping read from a file must also keep the point, giving 1234.5 and not 1234.
    ASSERT_TRUE(readKbmFile(folder.write("m.kbm", "1\n0\n127\n60\n60\n1234.5\n1\n0\n"), map, 12));
    EXPECT_EQ(map.referenceFrequency, 1234.5);
}

TEST_F(CommaLocale, TunFilesReadAndWriteWithThePoint)
{
    CSingleScale scale;
    ASSERT_EQ(tuntest::readTun(scale, "[Exact Tuning]\nBaseFreq = 8.5\nNote 1 = 100.5\n"), 1) << scale.err.GetError();
    EXPECT_NEAR(scale.frequencies[1], 8.5 * std::pow(2.0, 100.5 / 1200.0), 1e-9);

    TuningFormula formula(5);
    ASSERT_TRUE(formula.Parse("#=0 *1.5 %0.25"));
    EXPECT_EQ(formula.multiplier, 1.5);
    EXPECT_EQ(formula.ToText(), "#=0 *1.5 %0.25");

    std::ostringstream out;
    ASSERT_TRUE(scale.Write(out));
    // Write prints 17 decimals with a point whatever the locale is.
    EXPECT_NE(out.str().find("InitEqual = (0, 8.50000000000000000)"), std::string::npos) << out.str();
    CSingleScale back;
    ASSERT_EQ(tuntest::readTun(back, out.str()), 1) << back.err.GetError();
    for (int k = 0; k < 128; ++k) EXPECT_NEAR(back.frequencies[k] / scale.frequencies[k], 1.0, 1e-12) << k;
}

// ParseDouble returns a pointer past the characters it read, and 'used' is that distance. Overflow
// gives HUGE_VAL, underflow gives 0, and text without digits gives 0 with nothing consumed.
TEST(NumberText, ReadsAsStrtodInTheCLocale)
{
    const struct {
        const char* text;
        double value;
        int used;
    } cases[] = {
        {"  3/2", 3.0, 3},  {"-1.5e2x", -150.0, 6}, {"+.5", 0.5, 3}, {"1e999", HUGE_VAL, 5},
        {"1e-999", 0.0, 6}, {"abc", 0.0, 0},        {"+-1", 0.0, 0}, {"", 0.0, 0},
    };
    for (const auto& c : cases) {
        double value = -1.0;
        EXPECT_EQ(ParseDouble(c.text, value) - c.text, c.used) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    long whole = 0;
    // ParseLong returns the position of the first unread character and saturates at LONG_MAX or
    // LONG_MIN.
    EXPECT_EQ(*ParseLong(" -12ab", whole), 'a');
    EXPECT_EQ(whole, -12);
    ParseLong("99999999999999999999999", whole);
    EXPECT_EQ(whole, LONG_MAX);
    ParseLong("-99999999999999999999999", whole);
    EXPECT_EQ(whole, LONG_MIN);
    // FixedText rounds to the given number of decimals and keeps the minus sign on a negative
    // value that rounds to zero.
    EXPECT_EQ(FixedText(261.6255653005986, 6), "261.625565");
    EXPECT_EQ(FixedText(-0.000004, 5), "-0.00000");
}
