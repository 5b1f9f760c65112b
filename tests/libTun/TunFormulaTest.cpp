/*
 * Checks how TuningFormula parses text, applies itself to a 128-entry frequency table, prints
 * itself back and answers the queries used for import. Each test builds a fresh equal-tempered
 * table with Table and parses a formula for one target note through parsed. It then checks either
 * the table after Apply or the values the formula reports. Because parsed itself expects Parse to
 * succeed, tests that expect a failure construct TuningFormula directly.
 */
#include "libTun/TUN_Formula.h"
#include "libTun/TUN_Scale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TUN;

namespace {

// Twelve-tone equal temperament with note 69 at 440 Hz. Separate before and after copies let a
// test compare a changed table with an untouched one.
struct Table {
    double f[128];
    Table()
    {
        for (int i = 0; i < 128; ++i) f[i] = 440.0 * std::pow(2.0, (i - 69) / 12.0);
    }
};

// Records a parse failure without stopping the test and returns the formula by value, so the test
// still runs on a formula that failed to parse.
TuningFormula parsed(long target, const std::string& text)
{
    TuningFormula formula(target);
    EXPECT_TRUE(formula.Parse(text)) << text;
    return formula;
}

}  // namespace

TEST(TunFormula, EmptyFormulaLeavesFrequencies)
{
    Table before, after;
    const TuningFormula formula = parsed(60, "");
    formula.Apply(after.f);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(after.f[i], before.f[i]);
    EXPECT_EQ(formula.ToText(), "");
}

// An absolute '!' setting drops the '~3' loop, so loopCount stays 0 and ToText omits it. Every
// note keeps its ratio to note 60, so the whole table is scaled.
TEST(TunFormula, AbsoluteSettingKeepsRatiosAndIgnoresTheRest)
{
    Table before, after;
    const TuningFormula formula = parsed(60, "!440 ~3");
    EXPECT_EQ(formula.loopCount, 0);
    formula.Apply(after.f);
    EXPECT_DOUBLE_EQ(after.f[60], 440.0);
    for (int i = 0; i < 128; ++i) EXPECT_NEAR(after.f[i] / after.f[60], before.f[i] / before.f[60], 1e-12);
    EXPECT_EQ(formula.ToText(), "!440");
}

TEST(TunFormula, LoopedRelativeFormulaDoublesTheNoteBelow)
{
    Table table;
    const double below = table.f[5];
    // '#>-12' takes note target-12 as the base, '*2' doubles it and '~999' repeats upward. Note 5
    // lies below target 12 and stays unchanged.
    const TuningFormula formula = parsed(12, "#>-12*2~999");
    EXPECT_EQ(formula.loopCount, 999);
    formula.Apply(table.f);
    EXPECT_DOUBLE_EQ(table.f[5], below);
    // Each note is compared with the already changed note 12 below it, so note 24 must equal four
    // times the old note 0.
    for (int n = 12; n < 128; ++n) EXPECT_DOUBLE_EQ(table.f[n], 2.0 * table.f[n - 12]) << n;
    EXPECT_EQ(formula.GetPeriodNotes(), 12);
    EXPECT_DOUBLE_EQ(formula.GetPeriodRatio(), 2.0);
}

TEST(TunFormula, LoopCountsSetThatManyNotes)
{
    Table table;
    // With target 10, '~-3' sets notes 10 down to 8, three notes in all, while notes 7 and 11 keep
    // their equal-tempered values.
    parsed(10, "#800 ~-3").Apply(table.f);
    EXPECT_EQ(table.f[10], 800.0);
    EXPECT_EQ(table.f[8], 800.0);
    EXPECT_NE(table.f[7], 800.0);
    EXPECT_NE(table.f[11], 800.0);
    // Loop counts are clamped to ±999. From target 100, a count of 28 would reach note 128, past
    // the keyboard, and becomes 999. A count of 27 ends at 127 and stays as written. Counts too
    // large for long clamp as well instead of failing.
    EXPECT_EQ(parsed(100, "~-200").loopCount, -999);
    EXPECT_EQ(parsed(100, "~28").loopCount, 999);
    EXPECT_EQ(parsed(100, "~27").loopCount, 27);
    EXPECT_EQ(parsed(0, "~99999999999999999999999").loopCount, 999);
    EXPECT_EQ(parsed(127, "~-99999999999999999999999").loopCount, -999);
}

TEST(TunFormula, OperandsAndTerms)
{
    Table table;
    // '#=1' starts from note 1, '*3 /2' scales by 1.5, '%1200' adds 1200 cents (a factor of 2),
    // and '+>-1' adds note target-1, which is note 2 and is not changed by this Apply.
    parsed(3, "#=1 *3 /2 %1200 +>-1").Apply(table.f);
    Table reference;
    EXPECT_DOUBLE_EQ(table.f[3], reference.f[1] * 1.5 * 2.0 + reference.f[2]);
    // '#100' is a plain frequency, and '+=5' adds the frequency of absolute note 5.
    parsed(4, "#100 +=5").Apply(table.f);
    EXPECT_DOUBLE_EQ(table.f[4], 100.0 + reference.f[5]);
}

TEST(TunFormula, ToTextForms)
{
    // ToText prints terms in a fixed order with one space between them and leaves out neutral
    // terms such as /1, *1, %0 and #>0.
    EXPECT_EQ(parsed(5, "#=0 *9 /8").ToText(), "#=0 *9 /8");
    EXPECT_EQ(parsed(5, "#=2%386.31371386483482").ToText(), "#=2 %386.31371386483482");
    EXPECT_EQ(parsed(12, "#>-12*2~999").ToText(), "#>-12 *2 ~999");
    EXPECT_EQ(parsed(5, "*1.5+440").ToText(), "*1.5 +440");
    EXPECT_EQ(parsed(5, "/1 *1 %0 #>0").ToText(), "");
    // A later token of the same kind wins.
    EXPECT_EQ(parsed(5, "*2*3").ToText(), "*3");
}

TEST(TunFormula, SyntaxErrors)
{
    // Each text lacks an operand, uses an unknown sign or has trailing junk, and Parse returns
    // false for every one.
    for (const char* text : {"?", "#", "#>", "#=x", "*", "!", "~", "~x", "*2 junk", "+"}) {
        TuningFormula formula(5);
        EXPECT_FALSE(formula.Parse(text)) << text;
    }
}

TEST(TunFormula, ReferencesOutsideTheKeyboardAreInvalid)
{
    // A reference is valid only if every note it reaches lies within 0..127: target 12 minus 12
    // gives 0, but 11 minus 12 gives -1.
    EXPECT_TRUE(parsed(12, "#>-12 ~999").ReferencesValid());
    EXPECT_FALSE(parsed(11, "#>-12 ~999").ReferencesValid());
    EXPECT_FALSE(parsed(120, "#>5 ~999").ReferencesValid());
    EXPECT_FALSE(parsed(0, "#=128").ReferencesValid());
    EXPECT_FALSE(parsed(0, "+=-1").ReferencesValid());
    // Offsets at the limits of long must not wrap back into range when added to the target.
    EXPECT_FALSE(parsed(0, "#>9223372036854775807").ReferencesValid());
    EXPECT_FALSE(parsed(5, "#>-9223372036854775808").ReferencesValid());
    // With '!' the other terms are ignored, so '#=500' does not make the formula invalid.
    EXPECT_TRUE(parsed(0, "!1000 #=500").ReferencesValid());
}

TEST(TunFormula, ImportQueries)
{
    // GetStepRatio gives 5 here, the multiplier alone and not 5/4. A cents term of 100 gives
    // 2^(100/1200).
    const TuningFormula step = parsed(64, "#=60 *5 /4");
    EXPECT_EQ(step.GetReferenceNote(), 60);
    EXPECT_DOUBLE_EQ(step.GetStepRatio(), 5.0);
    EXPECT_EQ(step.GetPeriodNotes(), 0);
    EXPECT_DOUBLE_EQ(step.GetPeriodRatio(), 0.0);
    const TuningFormula cents = parsed(61, "#=60 %100");
    EXPECT_NEAR(cents.GetStepRatio(), std::pow(2.0, 1.0 / 12.0), 1e-15);
    // An additive term, a loop or an absolute setting is no step formula.
    EXPECT_EQ(parsed(64, "#=60 *5 +1").GetStepRatio(), 0.0);
    EXPECT_EQ(parsed(64, "#=60 *5 ~2").GetStepRatio(), 0.0);
    EXPECT_EQ(parsed(64, "!300").GetReferenceNote(), 0);
    // Only a looped relative formula reports a period: without '~999' both period queries give 0.
    EXPECT_EQ(parsed(12, "#>-12 *2").GetPeriodNotes(), 0);
    EXPECT_EQ(parsed(24, "#>-24 *4 ~999").GetPeriodNotes(), 24);
}
