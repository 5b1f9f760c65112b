/*
 * Checks the ratio-snapping model through its public functions. It covers the prime table and the
 * factorisation helpers, prime exponent limits and reading them from JSON, and the interval
 * measure that turns ratios into units. It then covers snapToRatio and the continued-fraction
 * candidate lists behind it. Every snapping call measures in the shared kCents, and its limit
 * argument is an index into primeTable (3 reaches prime 3, 4 reaches 5), so the tests check both
 * the SnapResult and what is left in num and den.
 */
#include "master/model/LIMConvert.h"
#include "master/model/Primes.h"
#include "master/model/RatioSnap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace rareri;

namespace {

// Default-built measure whose units are cents: a 3/2 comes out near 701.955 units.
const LIMConvert kCents;

TEST(PrimeTable, HoldsZeroOneAndThePrimesBelowTenThousand)
{
    // Index 0 holds 0 and index 1 holds 1, so the 1229 primes below ten thousand take indices 2 to
    // 1230, the last being 9973.
    ASSERT_EQ(primeTable.size(), 1231u);
    EXPECT_EQ(primeTable[0], 0);
    EXPECT_EQ(primeTable[1], 1);
    EXPECT_EQ(primeTable[2], 2);
    EXPECT_EQ(primeTable[4], 5);
    EXPECT_EQ(primeTable[5], 7);
    EXPECT_EQ(primeTable[1230], 9973);
}

TEST(Primes, FactorsAndCompoundLimit)
{
    EXPECT_EQ(largestPrimeFactor(1), 1u);
    EXPECT_EQ(largestPrimeFactor(64), 2u);
    EXPECT_EQ(largestPrimeFactor(90), 5u);
    EXPECT_EQ(smallestPrimeFactor(35), 5u);
    // 9/8 = 2^-3 · 3^2: primes of the denominator get negative exponents, and entries follow
    // ascending prime.
    const Factorisation f = factoriseRatio(9, 8);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].prime, 2);
    EXPECT_EQ(f[0].exponent, -3);
    EXPECT_EQ(f[1].exponent, 2);

    const Factorisation octave = factoriseInteger(2);
    // Limit 1 measured against the octave's factorisation: 3/2 and 4/3 are expected within it, 9/8
    // is not.
    auto within = [&](uint64_t n, uint64_t d) {
        return withinCompoundLimit(1, factoriseInteger(n), factoriseInteger(d), octave);
    };
    EXPECT_TRUE(within(3, 2));
    EXPECT_TRUE(within(4, 3));
    EXPECT_FALSE(within(9, 8));
}

TEST(Primes, ExponentBounds)
{
    PrimeSettings settings(kPrimeSettingCount);
    // Settings index k belongs to primeTable[k + 2], so index 1 is prime 3; 5/4 holds no 3 and
    // still passes with this minimum.
    settings[1].minExponent = 1;  // prime 3
    EXPECT_TRUE(primeExponentsWithinLimits(2, 4, factoriseInteger(5), factoriseInteger(4), &settings));
    // With 3 allowed at most once, 9/8 (3^2 over 2^3) is rejected.
    settings[1] = {0, 1, true};
    EXPECT_FALSE(primeExponentsWithinLimits(2, 4, factoriseInteger(9), factoriseInteger(8), &settings));
}

TEST(Primes, ReadPrimeSetting)
{
    // The node has no minExponent key: the read resets that field to 0 although it held 5, while a
    // null node leaves every field as it was.
    cJSON* node = cJSON_Parse(R"({"maxExponent": 3, "enabled": false})");
    PrimeSetting s{5, 5, true};
    readPrimeSetting(s, node);
    EXPECT_EQ(s.minExponent, 0);
    EXPECT_EQ(s.maxExponent, 3);
    EXPECT_FALSE(s.enabled);
    readPrimeSetting(s, nullptr);
    EXPECT_EQ(s.maxExponent, 3);
    cJSON_Delete(node);
}

TEST(LIMConvert, DerivedFieldsAndPowers)
{
    // ratioPower gives 9/4 for 2 and 4/9 for -2, so one unit of this measure is 3/2 and a negative
    // power swaps num and den.
    LIMConvert m("commas", 1, 3, 2);
    EXPECT_EQ(m.unitNameUpper, "COMMAS");
    EXPECT_EQ(m.unitNameCapitalised, "Commas");
    EXPECT_NEAR(kCents.ratioToUnits(1.5), 701.955, 1e-3);

    const Ratio up = ratioPower(m, 2);
    EXPECT_EQ(up.num, 9);
    EXPECT_EQ(up.den, 4);
    const Ratio down = ratioPower(m, -2);
    EXPECT_EQ(down.num, 4);
    EXPECT_EQ(down.den, 9);
    // For cents the power is not a whole ratio: 700 units put 2^(7/12) in num and 1 in den.
    const Ratio fifth = ratioPower(kCents, 700);
    EXPECT_NEAR(fifth.num, std::exp2(7.0 / 12), 1e-12);
    EXPECT_EQ(fifth.den, 1);
}

TEST(LIMConvert, SharedMeasureHandsOutCopies)
{
    SharedIntervalMeasure shared;
    LIMConvert m("steps", 12, 2, 1);
    // The copy from get() reports periodValue 3.0, so it carries the period changed after
    // construction.
    m.periodNum = 3;
    shared.set(m);
    const LIMConvert copy = shared.get();
    EXPECT_DOUBLE_EQ(copy.periodValue, 3.0);
    EXPECT_EQ(copy.unitName, "steps");
}

struct SnapCase {
    const char* what;
    double target;
    int limit;
    double maxCents;
    double wantNum, wantDen;
};

class Snap : public testing::TestWithParam<SnapCase> {};

TEST_P(Snap, FindsTheFirstAdmissibleRatio)
{
    const SnapCase c = GetParam();
    double num = 0, den = 0;
    // Exact equality on doubles is meant here: every expected result is a whole-number ratio.
    EXPECT_EQ(snapToRatio(c.limit, 0, kCents, num, den, nullptr, c.target, c.maxCents, 0, -1, 1, nullptr, 5000),
              SnapResult::Snapped);
    EXPECT_EQ(num, c.wantNum) << c.what;
    EXPECT_EQ(den, c.wantDen) << c.what;
}

// Worked cases: the targets 2^-21 and 2^21 are expected to land on 1/2^20 and 2^20/1, not on
// 2^±21. With limit 3, 5/4 becomes 81/64 (3^4/2^6), about 21.5 cents sharp and so inside 50. A
// 5-cent window around 0.3 needs 3/10.
INSTANTIATE_TEST_SUITE_P(Cases, Snap,
                         testing::Values(SnapCase{"unison", 1.0, 4, 50, 1, 1},
                                         SnapCase{"below range", std::ldexp(1.0, -21), 4, 50, 1, 1048576},
                                         SnapCase{"above range", std::ldexp(1.0, 21), 4, 50, 1048576, 1},
                                         SnapCase{"3 found as 6/2", 3.0, 4, 50, 3, 1},
                                         SnapCase{"5/4 with 3-limit", 1.25, 3, 50, 81, 64},
                                         SnapCase{"0.3 needs den 10", 0.3, 4, 5, 3, 10}));

TEST(Snap, UnusablePrimeLimitLeavesTheOutputs)
{
    std::string message;
    // Index 1 names the table's 1 entry, 1231 is one past its end and -3 is negative; each gives
    // Unusable and leaves num and den at 7 and 9.
    for (int limit : {1, 1231, -3}) {
        double num = 7, den = 9;
        EXPECT_EQ(snapToRatio(limit, 0, kCents, num, den, nullptr, 1.3, 50, 0, -1, 1, &message, 5000),
                  SnapResult::Unusable);
        EXPECT_EQ(num, 7);
        EXPECT_EQ(den, 9);
    }
    double num = 7, den = 9;
    // A NaN target is Unusable as well, with the message left empty.
    EXPECT_EQ(snapToRatio(4, 0, kCents, num, den, nullptr, std::nan(""), 50, 0, -1, 1, &message, 5000),
              SnapResult::Unusable);
    EXPECT_EQ(num, 7);
    EXPECT_EQ(message, "");
}

TEST(Snap, TenneyFailureGivesTargetAndMessage)
{
    std::string message;
    double num = 0, den = 0;
    // The only change from a snapping call is 3 in place of 0 after maxCents. On Failed, num and
    // den fall back to target/1 and the message names the target.
    EXPECT_EQ(snapToRatio(4, 0, kCents, num, den, nullptr, 1.25, 50, 3, -1, 1, &message, 5000), SnapResult::Failed);
    EXPECT_EQ(num, 1.25);
    EXPECT_EQ(den, 1);
    EXPECT_EQ(message,
              "Couldn't snap to ratio 1.25 using snap contraints.\nTry adjusting these parameters in Setup.\n");
}

TEST(Snap, DisabledTwoUsesOddRatiosOnly)
{
    PrimeSettings settings(kPrimeSettingCount);
    // With prime 2 disabled, both parts must be odd and the result must still lie within 50 cents
    // of 1.25.
    settings[0].enabled = false;  // prime 2
    double num = 0, den = 0;
    EXPECT_EQ(snapToRatio(4, 0, kCents, num, den, &settings, 1.25, 50, 0, -1, 1, nullptr, 5000), SnapResult::Snapped);
    EXPECT_NE(std::fmod(num, 2.0), 0.0);
    EXPECT_NE(std::fmod(den, 2.0), 0.0);
    EXPECT_LT(std::fabs(kCents.ratioToUnits(num / den / 1.25)), 50.0);
}

TEST(Snap, CommaNoneMarkersAreIgnored)
{
    // -1/0 (the editor's "none") must not be factorised as a comma.
    double num = 0, den = 0;
    // With the second argument 1 and the pair -1/0, the result is the plain 5/4.
    EXPECT_EQ(snapToRatio(4, 1, kCents, num, den, nullptr, 1.25, 50, 0, -1, 0, nullptr, 5000), SnapResult::Snapped);
    EXPECT_EQ(num, 5);
    EXPECT_EQ(den, 4);
}

TEST(Snap, SparsePrimesStopOnTime)
{
    // Only the prime 9973 allowed: almost every denominator is skipped by
    // the prime tests, so the clock must still be read.
    PrimeSettings settings(kPrimeSettingCount);
    // Setting k belongs to primeTable[k + 2], so clearing 0 to 1227 leaves only 9973 enabled, and
    // limit 1230 reaches exactly that prime.
    for (int k = 0; k < 1228; ++k) settings[static_cast<size_t>(k)].enabled = false;
    double num = 0, den = 0;
    // A search that never read the clock would not return (the test's time
    // limit then fails it); how fast it stops is a benchmark's business.
    EXPECT_EQ(snapToRatio(1230, 0, kCents, num, den, &settings, 1.2345, 0.001, 0, -1, 1, nullptr, 1),
              SnapResult::Failed);
    EXPECT_EQ(num, 1.2345);
}

TEST(BestApproximations, ContinuedFractionCandidates)
{
    // For 1.2 the list steps through 1/1, 2/1, 3/2, 4/3 and 5/4 and ends at the exact 6/5.
    const auto list = bestRationalApproximations(1.2);
    const double want[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}};
    ASSERT_EQ(list.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i].first, want[i][0]);
        EXPECT_EQ(list[i].second, want[i][1]);
    }
}

TEST(BestApproximations, FilteredByLimitsAndError)
{
    // With limit index 3 and a 400-cent window, only 3/2 and 4/3 remain, each with its prime
    // limit. The error is target over candidate in cents, negated: 1.2/(4/3) = 0.9 is about -182.4
    // cents, so 4/3 is stored as +182.4.
    const auto list = findBestApproximations(3, 0, kCents, nullptr, 1.2, 400, 0, -1, 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].num, 3);
    EXPECT_EQ(list[0].den, 2);
    EXPECT_EQ(list[0].primeLimit, 3);
    EXPECT_EQ(list[1].num, 4);
    EXPECT_EQ(list[1].den, 3);
    EXPECT_NEAR(list[1].error, kCents.ratioToUnits(1.2 / (4.0 / 3.0)) * -1, 1e-9);
    // 5000 lies past the table's 1231 entries, so no candidate is returned.
    EXPECT_TRUE(findBestApproximations(5000, 0, kCents, nullptr, 1.2, 400, 0, -1, 1).empty());
}

}  // namespace
