// Typed ratios, notes and tuning-table cells: the grammar, the checked exact
// arithmetic and the moves of selected rows.
#include "Platform/os/Alerts.h"
#include "master/editor/Control/ExactRatio.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/Control/TuningCellEntry.h"
#include "master/editor/Control/TypedRatio.h"
#include "tests/master/model/FakeEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace rareri;

namespace {

::testing::AssertionResult sameRatio(const Ratio& got, double num, double den)
{
    // Compares the terms as given, without reducing, so 10/8 does not match 5/4. Callers that can
    // get unreduced terms reduce them first.
    if (got.num == num && got.den == den) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.num << "/" << got.den << " instead of " << num << "/" << den;
}

// A 2/1 scale: 9/8, 5/4, 4/3, 3/2, 2/1 (steps 1..5, the last the period).
struct TuningCellTest : ::testing::Test {
    // Steps 0 to 3 get the four ratios and the period closes the scale as its fifth step. update()
    // runs only after the whole definition is set, before any test reads the scale.
    TuningCellTest()
    {
        const std::vector<Ratio> steps{{9, 8}, {5, 4}, {4, 3}, {3, 2}};
        for (size_t i = 0; i < steps.size(); ++i) scale.definition.steps[i].ratio = steps[i];
        scale.definition.period = {2, 1};
        scale.definition.octsize = 5;
        scale.update();
    }

    // Each lambda captures this, so it sees the fixture's current selected set. Announcements keep
    // only the last value per tag, and the third callback counts how many times values changed.
    CellEntryContext context()
    {
        return CellEntryContext{scale,
                                engine.measure,
                                valueDisplay,
                                [this](int i) { return selected.count(i) > 0; },
                                [this](int tag, double v) { announced[tag] = v; },
                                [this] { ++valuesChanged; },
                                nullptr};
    }
    // Builds a fresh context for each entry, so a change to selected between entries takes effect.
    bool enter(int tag, const char* text)
    {
        CellEntryContext c = context();
        return enterTuningCellText(tag, text, c);
    }
    Ratio step(int index) const { return scale.stepIndexRatio(index); }

    FakeEngine engine;
    // Members are initialised in declaration order, so engine is built before makeScale reads it.
    Scale scale = makeScale(engine);
    std::set<int> selected;
    std::map<int, double> announced;
    int valueDisplay = 0;
    int valuesChanged = 0;
};

}  // namespace

TEST(ExactRatioTest, ExactWhileTermsFitElseDecimal)
{
    const double big = 18446744073709549568.0;  // the largest double below 2^64
    struct Case {
        const char* what;
        Ratio got;
        double num, den;
    } cases[] = {
        {"sum", addRatios({4, 3}, {1, 4}), 19, 12},
        {"lowered step: negative difference", subtractRatios({5, 4}, {4, 3}), -1, 12},
        {"negative plus positive", addRatios({4, 3}, {-1, 12}), 5, 4},
        {"product", multiplyRatios({3, 2}, {4, 3}), 2, 1},
        {"quotient by a negative", divideRatios({1, 2}, {-1, 4}), -2, 1},
        {"decimal term", addRatios({1.5, 1}, {1, 4}), 1.75, 1},
        {"term of 2^64 falls back", addRatios({18446744073709551616.0, 1}, {1, 1}), 18446744073709551616.0, 1},
        {"reduced result below 2^64 stays exact", multiplyRatios({big, 3}, {3, big}), 1, 1},
        {"result beyond 2^64 falls back", multiplyRatios({big, 1}, {4, 1}), big * 4, 1},
    };
    // Exact results must come out already in lowest terms, for example 4/3 + 1/4 = 16/12 + 3/12 =
    // 19/12, and 5/4 - 4/3 = 15/12 - 16/12 = -1/12.
    for (const Case& c : cases) EXPECT_TRUE(sameRatio(c.got, c.num, c.den)) << c.what;
}

TEST_F(TuningCellTest, RatioTextForms)
{
    struct Case {
        const char* text;
        DecimalRule rule;
        bool yields;
        double num, den;
    } cases[] = {
        {"5/4", DecimalRule::refuse, true, 5, 4},
        {"4:5", DecimalRule::refuse, true, 5, 4},
        {"1.25", DecimalRule::refuse, true, 1.25, 1},
        {"5:4^-1", DecimalRule::refuse, true, 5, 4},
        {"3/2^4", DecimalRule::refuse, true, 81, 64},
        {"H5", DecimalRule::refuse, true, 5, 4},
        {"H7", DecimalRule::refuse, true, 7, 4},
        {"S3", DecimalRule::refuse, true, 4, 3},
        {"S5", DecimalRule::refuse, true, 8, 5},
        {"h-3", DecimalRule::refuse, true, 4, 3},
        {"H0", DecimalRule::refuse, false, 0, 0},
        {"H1048577", DecimalRule::refuse, false, 0, 0},
        {"3/0", DecimalRule::refuse, false, 0, 0},
        {"0:3", DecimalRule::refuse, false, 0, 0},
        {"3/0", DecimalRule::clamp, false, 0, 0},
        {"2000000", DecimalRule::refuse, false, 0, 0},
        {"2000000", DecimalRule::clamp, true, 1048576, 1},
        {"abc", DecimalRule::refuse, false, 0, 0},
        {"abc", DecimalRule::clamp, false, 0, 0},
        {"nan", DecimalRule::clamp, false, 0, 0},
        {"nan/2", DecimalRule::clamp, false, 0, 0},
        {"3/abc", DecimalRule::clamp, false, 0, 0},
        {"1e400", DecimalRule::refuse, false, 0, 0},
        {"1e400", DecimalRule::clamp, true, 1048576, 1},
        {"1e400/1e400", DecimalRule::clamp, false, 0, 0},
        {"1e400c", DecimalRule::refuse, false, 0, 0},
        {"1e400c", DecimalRule::clamp, true, 1048576, 1},
        {"3/2^-2147483648", DecimalRule::clamp, false, 0, 0},
        {"3/2^1048577", DecimalRule::clamp, false, 0, 0},
        {"3/2^x", DecimalRule::refuse, false, 0, 0},
        {"H4294967297", DecimalRule::refuse, false, 0, 0},
        {"S-4294967297", DecimalRule::refuse, false, 0, 0},
        {"H1048576", DecimalRule::refuse, true, 2, 1},
        {"1/3000000", DecimalRule::refuse, false, 0, 0},
        {"1/3000000", DecimalRule::clamp, true, kMinRatio, 1},
        {"1/1048576", DecimalRule::refuse, true, 1, 1048576},
        {"0/5", DecimalRule::refuse, false, 0, 0},
        {"-5/4", DecimalRule::refuse, false, 0, 0},
        {"4:-5", DecimalRule::refuse, false, 0, 0},
        {"99999999999/1", DecimalRule::refuse, false, 0, 0},
        {"99999999999/1", DecimalRule::clamp, true, 1048576, 1},
        // One form, whole: text left over is refused, never read in part; a
        // power is a whole number, and a power of 0 leaves the ratio as it is.
        {"2^0.5", DecimalRule::refuse, false, 0, 0},
        {"3/2^0.5", DecimalRule::refuse, false, 0, 0},
        {"3/2/2", DecimalRule::refuse, false, 0, 0},
        {"3/2 foo", DecimalRule::refuse, false, 0, 0},
        {"3/2x", DecimalRule::clamp, false, 0, 0},
        {"1.5.5", DecimalRule::refuse, false, 0, 0},
        {"1.5.5", DecimalRule::clamp, false, 0, 0},
        {"3/2^", DecimalRule::refuse, false, 0, 0},
        {"5/", DecimalRule::refuse, false, 0, 0},
        {"H5x", DecimalRule::refuse, false, 0, 0},
        {"50c^2", DecimalRule::refuse, false, 0, 0},
        {"2^3", DecimalRule::clamp, false, 0, 0},
        {"2^0", DecimalRule::refuse, true, 2, 1},
        {"3/2^0", DecimalRule::refuse, true, 3, 2},
        {"2^3", DecimalRule::refuse, true, 2, 1},  // 8 reduced into the 2/1 period
        {" 3 / 2 ", DecimalRule::refuse, true, 3, 2},
        {"3/2^2 ", DecimalRule::refuse, true, 9, 8},
    };
    // The third argument stays 0 for every case, so only the text and the decimal rule vary. Under
    // clamp, a value too large is held at 1048576 and one too small at kMinRatio; under refuse,
    // both are rejected. Text with no number, a zero term or an out-of-range exponent is refused
    // under either rule.
    for (const Case& c : cases) {
        auto typed = parseTypedRatio(c.text, scale, 0, c.rule);
        // ASSERT ends the loop at the first case whose yield is wrong, so a missing value is never
        // dereferenced below.
        ASSERT_EQ(typed.has_value(), c.yields) << c.text;
        if (c.yields) {
            Ratio r = typed->ratio;
            // Reduced before comparing, so forms such as 4:5 or 3/2^4 are checked in lowest terms.
            // 3/2^4 is 81/16, and brought into the 2/1 period it becomes 81/64.
            reduceRatio(r.num, r.den);
            EXPECT_TRUE(sameRatio(r, c.num, c.den)) << c.text;
        }
    }
}

// Macro and creator ratio fields refuse a text that yields no ratio with one
// alert, so the caller changes nothing.
TEST_F(TuningCellTest, RatioFieldsRefuseTextsThatYieldNoRatio)
{
    const struct {
        const char* text;
        bool yields;
        const char* alertHas;
    } cases[] = {{"5/4", true, ""}, {"3/0", false, "denominator is zero"}, {"H0", false, "not a value"}};
    // Clears alerts left by earlier code, so the count after each call covers that call only.
    Alerts::getInstance().takeAll();
    for (const auto& c : cases) {
        const auto ratio = typedRatioOrAlert(c.text, scale);
        // takeAll also empties the queue, so each case starts with no alerts.
        const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
        EXPECT_EQ(ratio.has_value(), c.yields) << c.text;
        // Asserted before alerts[0] is read, so an empty list is never indexed.
        ASSERT_EQ(alerts.size(), c.yields ? 0u : 1u) << c.text;
        if (!c.yields) {
            EXPECT_NE(alerts[0].message.find(c.alertHas), std::string::npos) << alerts[0].message;
        }
    }
}

TEST(NoteTextTest, NamesAndNumbers)
{
    struct Case {
        const char* text;
        int octaveStart;
        bool hex;
        int key;
    } cases[] = {
        {"C3", -2, false, 60},   {"A#3", -2, false, 70}, {"Bb3", -2, false, 70}, {"c-2", -2, false, -1},
        {"C0", -2, false, 24},   {"G8", -2, false, 127}, {"G#8", -2, false, -1}, {"B8", -2, false, -1},
        {"Cb0", 0, false, -1},   {"H3", -2, false, -1},  {"Bb-1", -2, false, -1}, {"C99", -2, false, 120},
        {"7F", -2, true, 127},   {"7F", -2, false, -1},  {"300", -2, false, 127}, {"", -2, false, -1},
        {"#3", -2, false, -1},   {"C3x", -2, false, -1}, {"60 foo", -2, false, -1}, {"C3 ", -2, false, 60},
    };
    // -1 means refused. With octaveStart -2, C3 is (3 + 2) * 12 = 60 and C0 is 24. G8 = 10 * 12 +
    // 7 = 127 is the highest note, so G#8 and B8 are refused. A bare number above 127, such as
    // 300, is held at 127, and hex text is read only when hex is true.
    for (const Case& c : cases) EXPECT_EQ(parseNoteText(c.text, c.octaveStart, c.hex), c.key) << c.text;
}

TEST_F(TuningCellTest, RatioCellsMoveSelectedRowsByTheDifference)
{
    // Tags are kStep1Ratio plus a step index. Row 1 holds 5/4 and row 3 holds 3/2 before the
    // entry.
    selected = {1, 3};
    // Raising row 1 from 5/4 to 3/2 is a difference of +1/4. The other selected row, row 3, moves
    // by the same amount.
    ASSERT_TRUE(enter(kStep1Ratio + 1, "3/2"));
    EXPECT_TRUE(sameRatio(step(1), 3, 2));
    EXPECT_TRUE(sameRatio(step(3), 7, 4));  // 3/2 + 1/4
    // The moved row is announced too, not only the edited one.
    EXPECT_EQ(announced.count(kStep1Ratio + 3), 1u);

    // Lowering gives a negative difference, applied exactly.
    ASSERT_TRUE(enter(kStep1Ratio + 1, "5/4"));
    // The difference is now 5/4 - 3/2 = -1/4, which takes row 3 from 7/4 back to 3/2.
    EXPECT_TRUE(sameRatio(step(3), 3, 2));
}

TEST_F(TuningCellTest, RatioCellPrefixesAndRefusals)
{
    struct Case {
        const char* text;
        bool accepted;
        double num, den;  // step index 2 afterwards
    } cases[] = {
        {"3*3/2", true, 2, 1},  // 3/2 above 4/3
        {"p*1/1", true, 2, 1},  {"2*H3", true, 15, 8},   {"0*3/2", false, 4, 3},
        {"6*3/2", false, 4, 3}, {"3000000", false, 4, 3}, {"H0", false, 4, 3},
        {"0/5", false, 4, 3},   {"-5/4", false, 4, 3},    {"99999999999/1", false, 4, 3},
    };
    for (const Case& c : cases) {
        // Step index 2 is reset to 4/3 before each case, because accepted cases change it.
        scale.definition.steps[2].ratio = {4, 3};
        announced.clear();
        // A prefix numbers steps 1 to 5 as in the fixture's comment, with 5 the period and p the
        // period too. 2*H3 is 5/4 * 3/2 = 15/8, while 0* and 6* name no step and are refused.
        EXPECT_EQ(enter(kStep1Ratio + 2, c.text), c.accepted) << c.text;
        EXPECT_TRUE(sameRatio(step(2), c.num, c.den)) << c.text;
        // Refused entries are announced as well, so the cell goes back to showing the ratio it
        // still holds.
        EXPECT_EQ(announced.count(kStep1Ratio + 2), 1u) << "the cell shows the value it holds: " << c.text;
    }
    // Index 7 is past the last row of the scale, so the entry is refused and nothing is written.
    EXPECT_FALSE(enter(kStep1Ratio + 7, "3/2")) << "a row beyond the scale";
}

TEST_F(TuningCellTest, IntervalCellAlwaysRebuildsTheEditedRow)
{
    // Unselected row: the typed interval reaches it.
    ASSERT_TRUE(enter(kStep1Interval + 1, "9/8"));
    // The interval is taken over the step below, step(0) = 9/8. So 9/8 * 9/8 = 81/64, and row 2
    // keeps its own ratio.
    EXPECT_TRUE(sameRatio(step(1), 81, 64));  // 9/8 x 9/8
    EXPECT_TRUE(sameRatio(step(2), 4, 3));

    // Selected rows take the same factor (10/9 over 9/8) on their own intervals.
    selected = {1, 2};
    // Changing row 1's interval from 9/8 to 10/9 is a factor of 10/9 / 9/8 = 80/81. Row 1 becomes
    // 9/8 * 10/9 = 5/4.
    ASSERT_TRUE(enter(kStep1Interval + 1, "10/9"));
    EXPECT_TRUE(sameRatio(step(1), 5, 4));
    // Row 2: 256/243 x 80/81 above the rebuilt 5/4.
    EXPECT_TRUE(sameRatio(step(2), 25600, 19683));
    EXPECT_TRUE(sameRatio(step(3), 3, 2)) << "unselected rows keep their ratios";
}

TEST_F(TuningCellTest, LogAndFrequencyCells)
{
    selected = {1, 2};
    // In step numbering, step 3 is 4/3, so 3 plus 0 units puts 4/3 into row 1.
    ASSERT_TRUE(enter(kStep1Log + 1, "3+0"));  // step 3's units
    EXPECT_NEAR(step(1).value(), 4.0 / 3.0, 1e-9);
    // The period 2/1 less 1200 cents is 1/1.
    EXPECT_TRUE(enter(kStep1Log + 3, "p-1200"));
    EXPECT_NEAR(step(3).value(), 1.0, 1e-9);
    // No step 9 exists, so the text is refused.
    EXPECT_FALSE(enter(kStep1Log + 3, "9-5"));

    // Step index 0 gets a known ratio before the frequency entry writes it.
    scale.definition.steps[0].ratio = {9, 8};
    selected.clear();
    const double tonic = scale.definition.tonicFreq;
    // The frequency of step 2 plus 0 becomes row 0's frequency, so its ratio times the tonic must
    // equal that frequency.
    ASSERT_TRUE(enter(kStep1Freq + 0, "2+0"));
    EXPECT_NEAR(step(0).value() * tonic, scale.stepFrequency(2), 1e-6);
    // An offset with no unit after p is refused in the frequency column, though the log column
    // takes p-1200.
    EXPECT_FALSE(enter(kStep1Freq + 0, "p+5"));
}

TEST_F(TuningCellTest, TonicFrequencyAndPeriod)
{
    EXPECT_TRUE(enter(kTonicFreq, "0.0001"));
    // A positive value below the range is accepted but held at the lower end, 0.001. The
    // value-change callback fires exactly once.
    EXPECT_DOUBLE_EQ(scale.definition.reffreq, 0.001);
    EXPECT_EQ(valuesChanged, 1);
    // Out of range is held at the end; text without a number or a pitch is
    // refused.
    const struct {
        const char* text;
        bool accepted;
        double reference;
    } frequencies[] = {{"1e30", true, 21999.999}, {"30000", true, 21999.999}, {"inf", false, 21999.999},
                       {"nan", false, 21999.999}, {"-inf", false, 21999.999}, {"0", false, 21999.999},
                       {"0.0001", true, 0.001},   {"-440", false, 0.001},      {"1e400", true, 21999.999}};
    for (const auto& c : frequencies) {
        // Each refused case leaves reffreq as the case before set it. For example, inf after 30000
        // still reads 21999.999, and -440 after 0.0001 still reads 0.001.
        EXPECT_EQ(enter(kTonicFreq, c.text), c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(scale.definition.reffreq, c.reference) << c.text;
    }
    // A refused period entry (H0) leaves the accepted 3/1 in place. A period entered in the log
    // field as 1200 cents becomes 2/1.
    EXPECT_TRUE(enter(kScaleInfoPeriod, "3/1"));
    EXPECT_TRUE(sameRatio(scale.definition.period, 3, 1));
    EXPECT_FALSE(enter(kScaleInfoPeriod, "H0"));
    EXPECT_TRUE(sameRatio(scale.definition.period, 3, 1));
    EXPECT_TRUE(enter(kScaleInfoPeriodLog, "1200"));
    EXPECT_NEAR(scale.definition.period.value(), 2.0, 1e-12);
}

// What each column takes: ratios and cents in the ratio and interval
// columns, interval units and cents in the measure column, hertz in the
// frequency column; a unit of another column refuses the entry.
TEST_F(TuningCellTest, EachColumnTakesItsOwnUnits)
{
    const double tonic = scale.definition.tonicFreq;
    const struct {
        int tag;
        const char* text;
        bool accepted;
        double value;  // step index 1 afterwards
    } cases[] = {
        {kStep1Ratio + 1, "440 Hz", false, 5.0 / 4.0},
        {kStep1Ratio + 1, "440hz", false, 5.0 / 4.0},
        {kStep1Ratio + 1, "386.3137c", true, std::exp2(386.3137 / 1200.0)},
        {kStep1Ratio + 1, "700 cents", true, std::exp2(700.0 / 1200.0)},
        {kStep1Ratio + 1, "3/2", true, 1.5},
        {kStep1Ratio + 1, "1.5", true, 1.5},
        {kStep1Interval + 1, "200 c", true, 9.0 / 8.0 * std::exp2(200.0 / 1200.0)},
        {kStep1Interval + 1, "100 Hz", false, 5.0 / 4.0},
        {kStep1Log + 1, "700", true, std::exp2(700.0 / 1200.0)},
        {kStep1Log + 1, "700c", true, std::exp2(700.0 / 1200.0)},
        {kStep1Log + 1, "440 Hz", false, 5.0 / 4.0},
        {kStep1Freq + 1, "440 Hz", true, 440.0 / tonic},
        {kStep1Freq + 1, "440", true, 440.0 / tonic},
        {kStep1Freq + 1, "50c", false, 5.0 / 4.0},
        {kScaleInfoPeriod + 0, "440 Hz", false, 5.0 / 4.0},
    };
    for (const auto& c : cases) {
        // Step index 1 is reset to 5/4 before each case, so refused cases must leave it at exactly
        // 5/4.
        scale.definition.steps[1].ratio = {5, 4};
        // A bare number means hertz in the frequency column and cents in the log column. Hertz in
        // any other column, or cents in the frequency column, is refused.
        EXPECT_EQ(enter(c.tag, c.text), c.accepted) << c.tag << " " << c.text;
        EXPECT_NEAR(step(1).value(), c.value, 1e-9) << c.tag << " " << c.text;
    }
    // The refused 440 Hz period entry left the period at 2/1.
    EXPECT_NEAR(scale.definition.period.value(), 2.0, 1e-12);
    EXPECT_FALSE(enter(kTonicFreq, "50 cents"));
    EXPECT_TRUE(enter(kTonicFreq, "261.6 Hz"));
}

TEST(TypedUnitTest, UnitsAfterANumber)
{
    const struct {
        const char* text;
        TypedUnit unit;
    } cases[] = {{"50c", TypedUnit::cents},      {"50 C", TypedUnit::cents},  {"1.5 cents ", TypedUnit::cents},
                 {"12cent", TypedUnit::cents},    {"7\xc2\xa2", TypedUnit::cents}, {"440 Hz", TypedUnit::hertz},
                 {"440HZ", TypedUnit::hertz},     {"phi", TypedUnit::none},    {"1k5", TypedUnit::none},
                 {"H5", TypedUnit::none},         {"c", TypedUnit::none},      {"3/2", TypedUnit::none},
                 {"50 dollars", TypedUnit::none}, {"", TypedUnit::none}};
    // A unit counts only after a number and with nothing left over. So c alone, 1k5 and 50 dollars
    // give none, and letters or ratio text such as phi, H5 and 3/2 have no unit either.
    for (const auto& c : cases) EXPECT_EQ(typedUnit(c.text), c.unit) << c.text;
}
