/*
 * Checks the ratio helpers one behaviour per case: in-place reduction and clamped construction
 * through tables of inputs and wanted terms, gcd and lcm, the slider mapping, the whole-number
 * test, approximation labels written and parsed back (also under a comma-decimal locale),
 * NaN-aware comparison and sorting, and trimming of trailing zeros. Each case works on its own
 * local values, so no case depends on another or on the order they run in.
 */
#include "master/model/NumberText.h"
#include "master/model/Ratio.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace rareri;

namespace {

// One row of the reduce table: the terms handed in, and the terms reduceRatio is expected to leave
// behind in the same variables.
struct ReduceCase {
    double num, den, wantNum, wantDen;
};

class ReduceRatio : public testing::TestWithParam<ReduceCase> {};

// reduceRatio changes its two arguments in place, so the row's inputs are copied into locals first
// and compared afterwards with a tolerance of a few units of rounding.
TEST_P(ReduceRatio, ReducesWholeRatiosAndFlattensOthers)
{
    const ReduceCase c = GetParam();
    double num = c.num, den = c.den;
    reduceRatio(num, den);
    EXPECT_DOUBLE_EQ(num, c.wantNum);
    EXPECT_DOUBLE_EQ(den, c.wantDen);
}

// Whole terms are divided by their gcd (6/4 gives 3/2), while a non-whole term makes the ratio its
// quotient over 1 (1.5/2 gives 0.75/1). 2^70 is whole but beyond 64 bits, and the row expects
// 2^70/3 as its quotient over 1. 2^64/2 is expected to reduce exactly to 2^63/1, and 0/0 to stay
// 0/0.
INSTANTIATE_TEST_SUITE_P(Cases, ReduceRatio,
                         testing::Values(ReduceCase{6, 4, 3, 2}, ReduceCase{3, 2, 3, 2}, ReduceCase{1.5, 1, 1.5, 1},
                                         ReduceCase{1.5, 2, 0.75, 1},
                                         ReduceCase{std::ldexp(1.0, 70), 3, std::ldexp(1.0, 70) / 3, 1},
                                         // Signs are kept; 2^64 is not cast to an integer.
                                         ReduceCase{-6, 4, -3, 2},
                                         ReduceCase{std::ldexp(1.0, 64), 2, std::ldexp(1.0, 63), 1},
                                         ReduceCase{0, 0, 0, 0}));

// One row of the clamp table: raw terms, and the reduced, clamped ratio makeClampedRatio should
// return.
struct ClampCase {
    double num, den, wantNum, wantDen;
};

class MakeClampedRatio : public testing::TestWithParam<ClampCase> {};

TEST_P(MakeClampedRatio, ClampsToTwentyOctavesAndReduces)
{
    const ClampCase c = GetParam();
    const Ratio r = makeClampedRatio(c.num, c.den);
    EXPECT_DOUBLE_EQ(r.num, c.wantNum);
    EXPECT_DOUBLE_EQ(r.den, c.wantDen);
}

// 1048576 is 2^20, the twenty-octave bound: 3e6/1 is capped at 2^20/1 and 1/3e6 at 1/2^20, and
// 12/8 reduces to 3/2. A negative numerator is expected at the bottom bound 1/2^20, and NaN or 0/0
// fall back to 1/1.
INSTANTIATE_TEST_SUITE_P(Cases, MakeClampedRatio,
                         testing::Values(ClampCase{3e6, 1, 1048576, 1}, ClampCase{1, 3e6, 1, 1048576},
                                         ClampCase{12, 8, 3, 2}, ClampCase{-5, 1, 1, 1048576},
                                         ClampCase{std::nan(""), 1, 1, 1}, ClampCase{0, 0, 1, 1}));

// A zero argument acts as the identity (gcd of 0 and 7 is 7), and the result is 0 only for two
// zeros. 2^40 against 3·2^38 checks a large shared power of two: the gcd is 2^38. lcm64 returns a
// double.
TEST(Ratio, GcdAndLcm)
{
    EXPECT_EQ(binaryGcd(0, 7), 7u);
    EXPECT_EQ(binaryGcd(7, 0), 7u);
    EXPECT_EQ(binaryGcd(0, 0), 0u);
    EXPECT_EQ(binaryGcd(12, 18), 6u);
    EXPECT_EQ(binaryGcd(1ull << 40, 3ull << 38), 1ull << 38);
    EXPECT_DOUBLE_EQ(lcm64(4, 6), 12.0);
}

// 1/1 sits at the middle value 0.5 and the twenty-octave bounds at the ends 0 and 1. A negative
// ratio is expected at the middle like 1/1, and 3/2 comes back from a round trip within 1e-12.
TEST(Ratio, SliderValue)
{
    EXPECT_DOUBLE_EQ(ratioToSliderValue({1, 1}), 0.5);
    EXPECT_NEAR(ratioToSliderValue({1048576, 1}), 1.0, 1e-12);
    EXPECT_NEAR(ratioToSliderValue({1, 1048576}), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(ratioToSliderValue({-1, 1}), 0.5);
    EXPECT_NEAR(sliderValueToRatio(ratioToSliderValue({3, 2})), 1.5, 1e-12);
}

// A term off a whole number by 1e-7 is enough to make the ratio count as not whole.
TEST(Ratio, IntegerTest)
{
    EXPECT_TRUE(isIntegerRatio({3, 2}));
    EXPECT_FALSE(isIntegerRatio({3.0000001, 2}));
}

// The label gives the error rounded to three decimals (0.1234 shows as 0.123) and ends in a
// newline. parseRatioText reads the leading num/den of such a label and returns 1/1 for a null
// pointer.
TEST(Ratio, ParseAndFormatApproximationLabels)
{
    RatioApproximation a;
    a.num = 3;
    a.den = 2;
    a.primeLimit = 3;
    a.error = 0.1234;
    EXPECT_EQ(formatApproximation(a), "3/2 (Prime limit=3, Error=0.123)\n");

    const Ratio none = parseRatioText(nullptr);
    EXPECT_EQ(none.num, 1);
    EXPECT_EQ(none.den, 1);
    const Ratio r = parseRatioText("7/4 (Prime limit=7, Error=0.12)");
    EXPECT_EQ(r.num, 7);
    EXPECT_EQ(r.den, 4);

    // Terms of seven digits and more read back exactly, never "1.04858e+06"
    // read as 1, nor a wrapped integer.
    for (double term : {1048576.0, 1234567.0, 4294967311.0, 9007199254740992.0}) {
        // The denominator is held at 1048575 while each large numerator, up to 2^53, must print in
        // full digits and parse back to the same value.
        a.num = term;
        a.den = 1048575.0;
        const std::string label = formatApproximation(a);
        EXPECT_EQ(label.find("e+"), std::string::npos) << label;
        const Ratio back = parseRatioText(label.c_str());
        EXPECT_EQ(back.num, term) << label;
        EXPECT_EQ(back.den, 1048575.0) << label;
    }
}

// The labels are read back: under a host locale that groups digits and
// writes a decimal comma they still say 2048/2025, not "2.048/2.025".
TEST(Ratio, ApproximationLabelsReadBackUnderACommaLocale)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    const RatioApproximation a{2048, 2025, 5, 0.1};
    const std::string label = formatApproximation(a);
    EXPECT_EQ(label, "2048/2025 (Prime limit=5, Error=0.1)\n");
    const Ratio back = parseRatioText(label.c_str());
    EXPECT_EQ(back.num, 2048);
    EXPECT_EQ(back.den, 2025);
}

TEST(Ratio, CompareAndSort)
{
    // compareDoubles returns 1 or -1 by order and 0 when either side is NaN. sortAscending still
    // puts the NaN last, after 1, 2 and 3.
    double a = 2, b = 1, nan = std::nan("");
    EXPECT_EQ(compareDoubles(&a, &b), 1);
    EXPECT_EQ(compareDoubles(&b, &a), -1);
    EXPECT_EQ(compareDoubles(&a, &nan), 0);
    double values[] = {3, nan, 1, 2};
    sortAscending(values, values + 4);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 3);
    EXPECT_TRUE(std::isnan(values[3]));
}

TEST(NumberText, TrimTrailingZeros)
{
    // Zeros after a decimal point are cut, and a point left bare goes with them ("3.000" gives
    // "3", "10." gives "10"), but a whole number without a point keeps its zeros ("100"). The text
    // is changed in place, and a null pointer is accepted.
    const char* cases[][2] = {{"2.500", "2.5"}, {"3.000", "3"}, {"100", "100"}, {"0.0", "0"}, {"10.", "10"}};
    for (auto& c : cases) {
        std::string text = c[0];
        trimTrailingZeros(text.data());
        EXPECT_STREQ(text.c_str(), c[1]) << c[0];
    }
    trimTrailingZeros(nullptr);
}

}  // namespace
