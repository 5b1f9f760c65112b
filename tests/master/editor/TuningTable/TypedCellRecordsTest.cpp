// Texts typed into the tuning table's value cells: read by the control layer's
// cell grammar, turned into ratio and reference-frequency records.
#include "master/editor/TuningTable/TypedCellRecords.h"

#include "tests/master/editor/TuningTable/SmallScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace rareri;

namespace {

// 9/8, 5/4, 4/3, 3/2 and the period 2/1: table steps 1..5, step indexes 0..4.
struct TypedCellTest : ::testing::Test {
    // Brings the small scale up to date before any test types into it, so every record is built
    // against the four steps and the period listed above.
    TypedCellTest() { small.scale.update(); }

    // Each typed text goes to scale 3 with the engine's measure. The selection is a predicate over
    // step indexes, so an empty set means no row is selected.
    TypedCellOutcome type(int tag, const char* text, std::set<int> selectedSteps = {}, int valueDisplay = 0)
    {
        TypedCellSettings settings;
        settings.scaleIndex = 3;
        settings.measure = small.engine.measure;
        settings.valueDisplay = valueDisplay;
        // The set is captured by value, so the predicate does not depend on the argument that goes
        // out of scope when type returns.
        settings.isSelected = [selectedSteps](int i) { return selectedSteps.count(i) > 0; };
        return typedCellRecords(small.scale, tag, text, settings);
    }

    SmallScale small{{{9, 8}, {5, 4}, {4, 3}, {3, 2}}};
};

struct Want {
    // For step -1, num holds the expected reference frequency and den is not read.
    int step;  // step index; -1 the reference frequency
    double num, den;
};

// The records must come in the order of want. Ratios compare exactly only when num is whole and
// den is above 1. Otherwise the quotient is compared: {3, 2^(700/1200), 1} checks 1.498… within
// 1e-9, and {4, 3, 1} checks 3.
void expectRecords(const TypedCellOutcome& got, const std::vector<Want>& want, const char* name)
{
    ASSERT_FALSE(got.refused) << name;
    ASSERT_TRUE(got.records) << name;
    const auto& children = got.records->children;
    ASSERT_EQ(children.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i].step < 0) {
            auto* f = dynamic_cast<const RefFreqEDLEntry*>(children[i].get());
            ASSERT_TRUE(f) << name;
            EXPECT_EQ(f->scale, 3) << name;
            EXPECT_NEAR(f->freq, want[i].num, 1e-6) << name;
            continue;
        }
        auto* r = dynamic_cast<const RatioEDLEntry*>(children[i].get());
        ASSERT_TRUE(r) << name << " #" << i;
        EXPECT_EQ(r->ratioIndex, 3) << name;
        EXPECT_EQ(r->step, want[i].step) << name << " #" << i;
        if (std::floor(want[i].num) == want[i].num && want[i].den > 1) {
            EXPECT_EQ(r->num, want[i].num) << name << " #" << i;
            EXPECT_EQ(r->den, want[i].den) << name << " #" << i;
        } else {
            EXPECT_NEAR(r->num / r->den, want[i].num / want[i].den, 1e-9) << name << " #" << i;
        }
    }
}

}  // namespace

TEST_F(TypedCellTest, EveryCellFormBecomesRecordsOfTheChangedSteps)
{
    const double tonic = small.scale.definition.tonicFreq;
    const double reference = small.scale.definition.reffreq;
    ASSERT_GT(tonic, 0.0);
    struct Case {
        const char* name;
        int tag;
        const char* text;
        std::set<int> selected;
        int valueDisplay;
        std::vector<Want> want;
    };
    // Tag 2000+n is the ratio cell of table step n, which is step index n-1. Worked rows: "2*9/8"
    // on step 3 gives 5/4·9/8 = 45/32. Typing 9/7 over 5/4 adds 1/28, so selected step index 3
    // goes from 3/2 = 42/28 to 43/28. "16/15" over the step below (9/8) gives 6/5. Tag 8000 is the
    // tonic row.
    const Case cases[] = {
        {"a ratio", 2002, "3/2", {}, 0, {{1, 3, 2}}},
        {"a ratio above a named step", 2003, "2*9/8", {}, 0, {{2, 45, 32}}},
        {"a selected row moves by the exact difference", 2002, "9/7", {1, 3}, 0, {{1, 9, 7}, {3, 43, 28}}},
        {"the period row", 2005, "3/1", {}, 0, {{4, 3, 1}}},
        {"cents in the measure column", 5004, "700", {}, 1, {{3, std::pow(2.0, 700 / 1200.0), 1}}},
        {"a frequency", 8003, "440", {}, 0, {{2, 440 / tonic, 1}}},
        {"an interval over the step below", 11002, "16/15", {}, 0, {{1, 6, 5}}},
        {"the tonic frequency", 8000, "300", {}, 0, {{-1, 300 * reference / tonic, 1}}},
    };
    for (const Case& c : cases) expectRecords(type(c.tag, c.text, c.selected, c.valueDisplay), c.want, c.name);
}

TEST_F(TypedCellTest, TextsThatAreNoValueOfTheCellAreRefusedAndPostNothing)
{
    const struct {
        int tag;
        const char* text;
    } refused[] = {{2002, "abc"}, {2002, "0"}, {2009, "3/2"}, {2000, "3/2"}, {2003, "9*3/2"}, {582, "1"}};
    for (const auto& c : refused) {
        const TypedCellOutcome got = type(c.tag, c.text);
        EXPECT_TRUE(got.refused) << c.tag << " " << c.text;
        EXPECT_FALSE(got.records) << c.tag << " " << c.text;
    }
    // A value equal to the step's is taken and asks for nothing.
    const TypedCellOutcome same = type(2002, "5/4");
    EXPECT_FALSE(same.refused);
    EXPECT_FALSE(same.records);
}
