// Typed snap settings and custom commas: text -> the value stored.
#include "master/editor/Control/TypedSettings.h"
#include "master/model/Primes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace rareri;

// The typed number becomes the largest table prime not above it, clamped at both ends of the
// table: "20" gives 19, "7.9" gives 7, "1" and "-5" give 2, and "20000" and "1e400" give 9973.
// Text that is not a number, and "nan", is refused.
TEST(TypedSettings, PrimeLimitsNameTheNearestPrime)
{
    const struct {
        const char* text;
        int prime;  // 0: refused
    } cases[] = {{"20", 19}, {"1", 2},  {"20000", 9973}, {"4", 3},   {"6", 5},      {"12", 11},
                 {"7.9", 7}, {"x", 0}, {"-5", 2},       {"13", 13}, {"1e400", 9973}, {"nan", 0}};
    for (const auto& c : cases) {
        const std::optional<int> index = typedPrimeLimit(c.text);
        EXPECT_EQ(index.has_value(), c.prime != 0) << c.text;
        if (index) {
            // typedPrimeLimit returns a position in primeTable, not the prime itself, so each
            // case's prime is checked through the table.
            EXPECT_EQ(primeTable[size_t(*index)], c.prime) << c.text;
        }
    }
    // The positions are pinned as well: "20" lands on entry 9 and "20000" on entry 1230.
    EXPECT_EQ(typedPrimeLimit("20"), 9);
    EXPECT_EQ(typedPrimeLimit("20000"), 1230);
}

// A typed number is a size in the default LIMConvert's units, kept between 0.01 and 1200. "0",
// "-3" and "-1e400" rise to 0.01, "5000" and "1e400" fall to 1200, and "x" and "nan" are refused.
TEST(TypedSettings, SnapErrorsAreIntervalsInTheMeasure)
{
    const LIMConvert cents;
    const struct {
        const char* text;
        double cents;  // -1: refused
    } cases[] = {{"50", 50.0}, {"0", 0.01},   {"5000", 1200.0}, {"x", -1},
                 {"-3", 0.01}, {"nan", -1}, {"1e400", 1200.0}, {"-1e400", 0.01}};
    for (const auto& c : cases) {
        const std::optional<Ratio> error = typedSnapError(c.text, cents);
        ASSERT_EQ(error.has_value(), c.cents >= 0) << c.text;
        if (error) {
            EXPECT_NEAR(cents.ratioToUnits(error->value()), c.cents, 1e-6) << c.text;
        }
    }
    // In this measure a typed 1 yields the ratio 81/80, so the typed number is scaled by the
    // measure given and is not read as cents.
    const LIMConvert commas("commas", 1.0, 81.0, 80.0);
    EXPECT_NEAR(typedSnapError("1", commas)->value(), 81.0 / 80.0, 1e-12);
}

// A comma must lie above 1/1. Fractions at or below it, and any minus sign, are refused, but a
// decimal below 1 ("0.5") is raised to 1.000001. "a:b" reads as b/a, and a zero denominator reads
// as 1 ("3/0" gives 3/1). A decimal numerator leaves a decimal over 1 ("2.5/2" gives 1.25/1), and
// anything larger is held at 1048576.
TEST(TypedSettings, CustomCommasAboveTheUnisonOnly)
{
    const struct {
        const char* text;
        std::optional<Ratio> comma;
    } cases[] = {
        {"81/80", Ratio{81, 80}},        {"80:81", Ratio{81, 80}},      {"1.0125", Ratio{1.0125, 1}},
        {"80/81", std::nullopt},         {"1/1", std::nullopt},         {"3/-2", std::nullopt},
        {"-3/2", std::nullopt},          {"0.5", Ratio{1.000001, 1}},   {"x", std::nullopt},
        {"3/0", Ratio{3, 1}},            {"5000000", Ratio{1048576, 1}}, {"2097152/1", Ratio{1048576, 1}},
        {"2.5/2", Ratio{1.25, 1}},       {"-81/-80", std::nullopt},    {"-80:-81", std::nullopt},
        {"nan", std::nullopt},           {"x/2", std::nullopt},         {"1e400", Ratio{1048576, 1}},
    };
    for (const auto& c : cases) {
        const auto got = typedCommaRatio(c.text);
        ASSERT_EQ(got.has_value(), c.comma.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(got->num, c.comma->num) << c.text;
            EXPECT_DOUBLE_EQ(got->den, c.comma->den) << c.text;
        }
    }
}
