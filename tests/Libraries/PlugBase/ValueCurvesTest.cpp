// Value curves, step counts and display texts of the effect base.
#include <gtest/gtest.h>

#include <cmath>

#include "Libraries/PlugBase/ValueCurves.h"
#include "PlugBaseTestEffect.h"
#include "tests/support/CommaLocale.h"

namespace {

// One conversion to check: toPlain picks normalisedToPlain or plainToNormalised for the curve id
// and range, and the result must come within 1e-4 of expected.
struct CurveCase {
    int64_t curve;
    float minimum, maximum;
    bool toPlain;  // normalised -> plain, else plain -> normalised
    float input, expected;
};

TEST(ValueCurves, ConvertByEachCurve)
{
    // Worked values behind the table: logarithmic 20..20000 at 0.5 gives the geometric mean, 20 ×
    // 1000^0.5 ≈ 632.4555. Square 0..100 at 0.5 gives 0.25 × 100 = 25, cube 0..8 gives 0.125 × 8 =
    // 1 and quartic 0..16 gives 0.0625 × 16 = 1. Bipolar cube at 0.75 lies halfway from the centre
    // to the top, so 0.5³ × 100 = 12.5. Powers of two over 1..1024 put 0.5 at 2^5 = 32.
    const CurveCase cases[] = {
        {kCurveLinear, 0, 127, false, 63.5f, 0.5f},
        {kCurveLinear, 0, 127, true, 0.5f, 63.5f},
        {kCurveLinear, 0, 127, true, 1.2f, 127.0f},  // input clamped first
        {kCurveLinear, 0, 127, false, 200.0f, 1.0f},
        {kCurveLogarithmic, 20, 20000, true, 0.5f, 632.4555f},
        {kCurveSquare, 0, 100, true, 0.5f, 25.0f},
        {kCurveSquare, 0, 100, false, 25.0f, 0.5f},
        {kCurveCube, 0, 8, true, 0.5f, 1.0f},
        {kCurveIntegerSteps, 0, 4, false, 2.0f, 0.4f},
        {kCurveIntegerSteps, 0, 4, true, 0.4f, 2.0f},
        {kCurveIntegerSteps, 0, 4, true, 0.999f, 4.0f},
        {kCurveIntegerSteps, 0, 4, true, 1.0f, 4.0f},
        {kCurveStepsOfSix, 0, 12, true, 0.62f, 6.0f},
        {kCurveOnOff, 0, 1, true, 0.99f, 0.0f},
        {kCurveOnOff, 0, 1, true, 1.0f, 1.0f},
        {kCurveStepsOfTwelve, 0, 24, true, 0.5f, 12.0f},
        {kCurveStepsOfTwelve, 0, 24, true, 0.45f, 0.0f},
        {kCurveBipolarCube, -100, 100, false, 0.0f, 0.5f},
        {kCurveBipolarCube, -100, 100, false, -100.0f, 0.0f},
        {kCurveBipolarCube, -100, 100, true, 0.75f, 12.5f},
        {kCurvePowersOfTwo, 1, 1024, true, 0.5f, 32.0f},
        {kCurvePowersOfTwo, 1, 1024, false, 32.0f, 0.5f},
        {kCurvePowersOfTwo, 1, 1024, false, 48.0f, 0.5f},
        {kCurveRoundedLinear, 0, 10, true, 0.55f, 5.0f},
        {kCurveQuartic, 0, 16, true, 0.5f, 1.0f},
        {kCurveQuartic, 0, 16, false, 1.0f, 0.5f},
        {12, 5, 10, true, 0.5f, 5.0f},  // unknown curve: 0, clamped to the range
        {12, 5, 10, false, 7.0f, 0.0f},
    };
    // The stepped rows show the banding. Integer steps over 0..4 put plain 2 at 0.4, and read 0.4,
    // 0.999 and 1.0 back as 2, 4 and 4. Steps of twelve over 0..24 give 12 at 0.5 but 0 at 0.45,
    // and powers of two give 48 the same 0.5 as 32, so values between steps fall to the step
    // below. On/off gives 1 only for exactly 1.0.
    for (const CurveCase& c : cases) {
        const float result = c.toPlain ? normalisedToPlain(c.curve, c.input, c.minimum, c.maximum)
                                       : plainToNormalised(c.curve, c.input, c.minimum, c.maximum);
        // A tolerance is used because the table rounds results such as 632.4555. The message names
        // the failing case, since the loop goes on after a failure.
        EXPECT_NEAR(result, c.expected, 1e-4)
            << "curve " << c.curve << (c.toPlain ? " to plain " : " to normalised ") << c.input;
    }
}

// Every value a stepped curve can give comes back from its normalised value.
TEST(ValueCurves, SteppedPlainValuesRoundTrip)
{
    // Each row gives a range and its step size, so the loop can visit every value the curve can
    // give, including negative starts such as -64..63 and -48..48.
    const struct {
        int64_t curve;
        float minimum, maximum;
        int step;
    } ranges[] = {
        {kCurveIntegerSteps, 0, 127, 1},  {kCurveIntegerSteps, -64, 63, 1}, {kCurveStepsOfSix, 0, 120, 6},
        {kCurveStepsOfTwelve, 0, 24, 12}, {kCurveStepsOfTwelve, 0, 120, 12}, {kCurveStepsOfTwelve, -48, 48, 12},
    };
    for (const auto& r : ranges)
        for (float plain = r.minimum; plain <= r.maximum; plain += static_cast<float>(r.step)) {
            const float normalised = plainToNormalised(r.curve, plain, r.minimum, r.maximum);
            // Exact equality, not a tolerance: a stepped plain value must survive the trip to
            // normalised and back unchanged, or a stored value would move to a neighbouring step.
            EXPECT_EQ(normalisedToPlain(r.curve, normalised, r.minimum, r.maximum), plain)
                << "curve " << r.curve << " over " << r.minimum << ".." << r.maximum;
        }
}

TEST(ValueCurves, DegenerateInputsStayInRange)
{
    // A range of zero width, 5..5, must give 0 instead of dividing by that zero width.
    EXPECT_EQ(plainToNormalised(kCurveLinear, 3, 5, 5), 0.0f);
    // A NaN normalised value yields the minimum, 20, so the plain result stays inside the range.
    EXPECT_EQ(normalisedToPlain(kCurveLogarithmic, NAN, 20, 200), 20.0f);
    EXPECT_EQ(plainToNormalised(kCurveLogarithmic, 1, 0, 10), 0.0f);  // log of a zero minimum
}

// The step count is the number of values a curve can take over the range. The step size is the
// distance between them: 0..4 in integer steps has 5 values, and 0..24 in twelves has 0, 12 and
// 24.
TEST(ValueCurves, StepCountsAndSizes)
{
    EXPECT_EQ(curveStepCount(kCurveIntegerSteps, 0, 4), 5);
    EXPECT_EQ(curveStepCount(kCurveStepsOfTwelve, 0, 24), 3);
    EXPECT_EQ(curveStepSize(kCurveStepsOfTwelve), 12);
    EXPECT_EQ(curveStepCount(kCurveStepsOfSix, 0, 12), 3);
    EXPECT_EQ(curveStepSize(kCurveStepsOfSix), 6);
    // On/off counts 1, powers of two over 1..1024 count 1024, and a continuous linear curve counts
    // 0 while its step size is still 1.
    EXPECT_EQ(curveStepCount(kCurveOnOff, 0, 1), 1);
    EXPECT_EQ(curveStepCount(kCurvePowersOfTwo, 1, 1024), 1024);
    EXPECT_EQ(curveStepCount(kCurveLinear, 0, 127), 0);
    EXPECT_EQ(curveStepSize(kCurveLinear), 1);
}

// Index -1 and kTestNumParams, one past the last parameter, both lie outside the table. Every
// accessor must answer a fixed neutral value for them, and convertHostValue passes 0.3 through
// unchanged.
TEST(PlugBaseParameters, NeutralAnswersOutsideTheTable)
{
    TestEffect effect;
    for (int32_t index : {-1, kTestNumParams}) {
        EXPECT_EQ(effect.getCurve(index), -1);
        EXPECT_EQ(effect.getMaximum(index), 1.0f);
        EXPECT_EQ(effect.getMinimum(index), 0.0f);
        EXPECT_EQ(effect.getStepSize(index), 1);
        EXPECT_EQ(effect.getStepCount(index), 0);
        EXPECT_EQ(effect.getParameter(index), 0.0f);
        EXPECT_EQ(effect.toPlain(index, 0.5f), 0.0f);
        EXPECT_EQ(effect.convertHostValue(index, true, 0.3f), 0.3f);
    }
}

TEST(PlugBaseParameters, ConstructorFillsNormalisedDefaults)
{
    TestEffect effect;
    // Defaults are held normalised. Mode's 0.4 is the band of plain 2 on its 0..4 scale, and
    // cutoff's 0.5 reads back as 1000 plain. Programs and A/B slots start from the same values,
    // and program names start as "None".
    EXPECT_FLOAT_EQ(effect.getDefaultNormalised(kMode), 0.4f);
    EXPECT_FLOAT_EQ(effect.getParameter(kCutoff), 0.5f);
    EXPECT_FLOAT_EQ(effect.getPlain(kCutoff), 1000.0f);
    EXPECT_FLOAT_EQ(effect.program(1).values[kMix], 0.5f);
    EXPECT_FLOAT_EQ(effect.abSlot(1).values[kMode], 0.4f);
    EXPECT_STREQ(effect.program(0).name, "None");
}

TEST(PlugBaseParameters, SetParameterStoresEverywhereAndRefreshesFullyOnce)
{
    TestHost host;
    TestEffect effect(2, 2, &host);
    auto* editor = new RecordingEditor;
    effect.setEditor(editor);
    // The first set is followed by a full refresh and the second only by a single refresh, as the
    // two counters record. The final 0.25 lands in the current value, program 0 and slot 0, and
    // reads -6 as plain.
    effect.setParameter(kGain, 0.75f);
    effect.setParameter(kGain, 0.25f);
    EXPECT_FLOAT_EQ(effect.getPlain(kGain), -6.0f);
    EXPECT_FLOAT_EQ(effect.program(0).values[kGain], 0.25f);
    EXPECT_FLOAT_EQ(effect.abSlot(0).values[kGain], 0.25f);
    EXPECT_EQ(effect.fullRefreshes, 1);
    EXPECT_EQ(effect.singleRefreshes, 1);
    // An editor tag outside the table changes nothing but still reaches the editor.
    effect.setParameter(kTestNumParams, 0.3f);
    // The editor is shown all three calls, including the one outside the table, while the two
    // refresh counters still add up to 2.
    ASSERT_EQ(editor->shown.size(), 3u);
    EXPECT_EQ(editor->shown[2].index, kTestNumParams);
    EXPECT_EQ(effect.fullRefreshes + effect.singleRefreshes, 2);
}

TEST(PlugBaseParameters, HostSeesSteppedParametersAsLinear)
{
    TestEffect effect;
    // Mode: 0..4 in five bands; the host sees 0, 0.25, ... 1.
    EXPECT_FLOAT_EQ(effect.convertHostValue(kMode, true, 0.4f), 0.5f);
    EXPECT_FLOAT_EQ(effect.convertHostValue(kMode, false, 0.5f), 0.4f);
    EXPECT_FLOAT_EQ(effect.convertHostValue(kGain, true, 0.3f), 0.3f);
}

// A display case: parameter, plain value, precision and the exact expected text. Precision -1 is
// used for the default formatting, and 3 forces three decimals in the 1.5 kHz case.
struct TextCase {
    int32_t index;
    float plain;
    int32_t precision;
    const char* expected;
};

TEST(PlugBaseParameters, DisplayTexts)
{
    TestEffect effect;
    // Cutoff switches to kHz at 1500 and drops trailing zeros, and gain keeps two decimals. Time
    // 999.994 rounds to 999.99, but 999.996 would round to 1000.00 and prints as "1000 ms". Steps
    // shows 20 as 12, its stepped value.
    const TextCase cases[] = {
        {kCutoff, 1000, -1, "1000 Hz"},
        {kCutoff, 1500, -1, "1.5 kHz"},
        {kCutoff, 1500, 3, "1.500 kHz"},
        {kGain, -6, -1, "-6.00 dB"},
        {kTime, 999.994f, -1, "999.99 ms"},
        {kTime, 999.996f, -1, "1000 ms"},
        {kMix, 50, -1, "50 %"},
        {kMode, 3, -1, "3 "},  // no unit: the number and one blank
        {kSteps, 20, -1, "12 "},
        {kScale, 64, -1, "64.00 "},
        {kBypass, 1, -1, "On"},
        {kBypass, 0, -1, "Off"},
    };
    // Each text goes through toNormalised first, so the plain-to-normalised step is checked too.
    // The lambda captures effect and cases by reference so the same checks can rerun under the
    // comma locale.
    const auto expectTexts = [&] {
        for (const TextCase& c : cases) {
            char text[kPlugTextSize] = {};
            effect.getParameterText(c.index, text, false, c.precision, effect.toNormalised(c.index, c.plain));
            EXPECT_STREQ(text, c.expected) << "parameter " << c.index << " plain " << c.plain;
        }
    };
    expectTexts();
    char onOff[kPlugTextSize] = {};
    // 0.99 is passed straight in as the normalised value, without toNormalised.
    effect.getParameterText(kBypass, onOff, false, -1, 0.99f);  // only 1.0 is "On"
    EXPECT_STREQ(onOff, "Off");

    char text[kPlugTextSize] = "untouched";
    // An index outside the table leaves the buffer as it was, so callers must preset it.
    effect.getParameterText(-1, text, false, -1, 0.5f);
    EXPECT_STREQ(text, "untouched");
    // getParameterDisplay formats the current value, here cutoff's default of 1000.
    effect.getParameterDisplay(kCutoff, text);
    EXPECT_STREQ(text, "1000 Hz");

    // The same under a host's decimal-comma locale.
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    // Expecting the same texts means the decimal point must not follow the locale's separator.
    expectTexts();
}

}  // namespace
