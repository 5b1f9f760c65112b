/*
 * Tests typedPlainValue, which turns the text a user types for a parameter tag into that
 * parameter's plain value, or into nothing when the text is refused. One table pairs each tag,
 * text and hex flag with the expected result; pitch-bend ranges also take ratios a/b, read as
 * 12·log2(a/b) semitones. A second test reads ratios under a comma-decimal locale and expects the
 * same values.
 */
#include "client/editor/TypedEntry.h"
#include "client/engine/ClientParameters.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace midiclient;

TEST(TypedEntry, ReadsEachTagsFormAndRefusesRatiosWithoutALogarithm)
{
    // About 7.02 semitones, the expected result for the ratio 3/2.
    const double fifth = 12.0 * std::log2(1.5);
    struct Case {
        int tag;
        const char* text;
        bool hex;
        // Empty means the text must be refused.
        std::optional<double> plain;
    };
    // Notable rows: channels typed as 16 and 20 both give index 15; hex 7F and FF both give 128,
    // while decimal 16 gives 17; bank 5 gives 6 and "off" gives 0; glide 250 gives 0.25; 1e400
    // gives 15 for a channel and 1e30 for the throttle.
    const Case cases[] = {
        {kPBUpRange, "3/2", false, fifth},
        {kPBDownRange, "3/2", false, fifth},
        {kPBUpRange, "3/0", false, 12.0 * std::log2(3.0)},  // b = 0 counts as 1
        {kPBUpRange, "1000/1", false, 96.0},                // clamped to the range
        {kPBUpRange, "1/2", false, 0.0},                    // below 0: clamped
        {kPBUpRange, "0/5", false, std::nullopt},
        {kPBUpRange, "-3/2", false, std::nullopt},
        {kPBUpRange, "3/-2", false, std::nullopt},
        {kPBUpRange, "x/2", false, std::nullopt},
        {kPBUpRange, "7.5", false, 7.5},
        {kInstPBUpRange, "24", false, 24.0},
        {kChanLo, "16", false, 15.0},
        {kChanLo, "20", false, 15.0},
        {kChanHi, "0", false, 0.0},
        {kSysexDeviceID1, "7F", true, 128.0},
        {kSysexDeviceID1, "FF", true, 128.0},
        {kSysexDeviceID1, "16", false, 17.0},
        {kTuningBankNum, "off", false, 0.0},
        {kTuningBankNum, "OFF", false, 0.0},
        {kTuningBankNum, "5", false, 6.0},
        {kGlideTime, "250", false, 0.25},
        {kGlideTime, "inf", false, std::nullopt},
        {kPBThrottle, "40", false, 40.0},
        // Text that is no number is refused; a number merely too large is
        // kept for the parameter to clamp.
        {kPBThrottle, "abc", false, std::nullopt},
        {kPBUpRange, "nan", false, std::nullopt},
        {kChanLo, "x", false, std::nullopt},
        {kTuningBankNum, "bank", false, std::nullopt},
        {kTuningBankNum, "offset", false, std::nullopt},
        {kTuningBankNum, " off ", false, 0.0},
        {kSysexDeviceID1, "zz", true, std::nullopt},
        {kSysexDeviceID1, "7Fzz", true, std::nullopt},
        {kSysexDeviceID1, " 7F ", true, 128.0},
        {kChanHi, "1e400", false, 15.0},
        {kPBThrottle, "1e400", false, 1e30},
        // Text left over after a number or a ratio is refused, not read in part.
        {kPBUpRange, "3/2x", false, std::nullopt},
        {kPBUpRange, "3/2/2", false, std::nullopt},
        {kPBUpRange, "3/2 foo", false, std::nullopt},
        {kPBUpRange, "1.5.5", false, std::nullopt},
        {kChanLo, "5x", false, std::nullopt},
        {kGlideTime, "250 ms x", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> plain = typedPlainValue(c.tag, c.text, c.hex);
        // Presence is compared with ASSERT, so a case refused unexpectedly stops the test before
        // the missing value is dereferenced.
        ASSERT_EQ(plain.has_value(), c.plain.has_value()) << c.tag << " " << c.text;
        if (plain) {
            // The 1e-9 tolerance absorbs the rounding of log2 in the ratio cases.
            EXPECT_NEAR(*plain, *c.plain, 1e-9) << c.tag << " " << c.text;
        }
    }
}

// Typed ratios read with a point (or a comma) whatever the host's locale.
TEST(TypedEntry, RatiosReadTheSameUnderACommaLocale)
{
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    const double fifth = 12.0 * std::log2(1.5);
    // Each text is a ratio of 1.5: 4.5/3 = 1.5, and "1,5" must read the same as "1.5".
    for (const char* text : {"3/2", "1.5/1", "1,5/1", "4.5/3"}) {
        const std::optional<double> plain = typedPlainValue(kPBUpRange, text, false);
        ASSERT_TRUE(plain.has_value()) << text;
        EXPECT_NEAR(*plain, fifth, 1e-9) << text;
    }
}
