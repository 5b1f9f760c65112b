/*
 * Tests the scale-creator collection and its six creators. They cover parameter specs and groups,
 * clamping when a value is stored, change marks, display and typed texts, sorting, pruning and
 * pattern walks of created steps, per-scale JSON storage, and how runs are linked into and
 * cancelled out of a scale definition. The CreatorTest fixture gives the fake engine an active
 * scale in its constructor. Its helpers write through setParameterValue, either to that scale or
 * to one passed in, and read cells under the scale's lock. storeRaw writes a cell directly, so
 * tests can plant values that setParameterValue would have clamped. Later tests check each
 * creator's steps, Rank 3 PB's periodicity blocks, and the place scan and pattern reach helpers.
 */
#include "tests/master/model/FakeEngine.h"

#include "master/creators/Rank2MOSScaleCreator.h"
#include "master/creators/Rank3PBScaleCreator.h"
#include "master/creators/ScaleCreators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace rareri;

namespace {

// Parameter indexes used below.
constexpr int kMosSteps = 2, kMosUp = 3, kMosDown = 4, kMosSecondary = 5, kMosMode = 6;
// Positions of COEFF A 1, COEFF B 1 and PERIOD 1 among Rank 3's parameters.
constexpr int kR3CoeffA1 = 6, kR3CoeffB1 = 8, kR3Period1 = 10;

class CreatorTest : public testing::Test {
protected:
    // Runs after engine and creators are built, so newScale can hand both to the scale; the active
    // pointer takes ownership of the raw Scale.
    CreatorTest() { engine.active.reset(newScale()); }

    Scale* newScale()
    {
        // The measure callback captures the fixture and reads engine.measure each time it is
        // called, not once when the scale is built.
        return new Scale([this] { return engine.measure; }, &engine, kScaleMacroParamOffset, &creators);
    }

    Scale& scale() { return *engine.active; }

    // A null target means the engine's active scale; every store passes through setParameterValue
    // and its clamping and cross-parameter rules.
    void setInt(int creator, int index, int32_t value, LockedAccessPtr<Scale>* target = nullptr)
    {
        creators.setParameterValue(target ? *target : engine.active, creator, index, CreatorValue::fromInt(value));
    }
    void setRatio(int creator, int index, double num, double den, LockedAccessPtr<Scale>* target = nullptr)
    {
        creators.setParameterValue(target ? *target : engine.active, creator, index, CreatorValue::fromRatio(num, den));
    }
    void setFloat(int creator, int index, float value)
    {
        creators.setParameterValue(engine.active, creator, index, CreatorValue::fromFloat(value));
    }
    // Maps the creator's parameter index to its group row and column, then reads the cell while
    // holding the scale's lock.
    CreatorValue cell(int creator, int index)
    {
        std::lock_guard<Scale> lock(scale());
        return scale().creatorParameterCell(creators.parameterGroupRow(creator, index),
                                            creators.parameterGroupIndex(creator, index));
    }
    // Writes a cell as a stored scale would hold it, without any clamping.
    void storeRaw(int creator, int index, const CreatorValue& value)
    {
        std::lock_guard<Scale> lock(scale());
        scale().creatorParameterCell(creators.parameterGroupRow(creator, index),
                                     creators.parameterGroupIndex(creator, index)) = value;
    }
    // The text goes into a 256-byte buffer; precision -1 asks for the default number of decimals.
    std::string text(int creator, int index, bool alternate = false, int precision = -1)
    {
        char buffer[256];
        creators.parameterText(creator, index, buffer, alternate, precision);
        return buffer;
    }
    // Returns the creator's raw steps, with no mode walk and no 2047 cap; the false passed to
    // create is the same one the tests pass to run a creator plainly.
    std::vector<CreatorStep> create(int creator, LockedAccessPtr<Scale>* target = nullptr)
    {
        return creators.creator(creator)->create(target ? *target : engine.active, false);
    }
    // Goes through createSteps, which applies the scale's mode pattern and step cap; the generator
    // info it fills is thrown away.
    std::vector<Ratio> run(int creator)
    {
        std::vector<GeneratorInfo> generators;
        return creators.createSteps(engine.active, creator, generators, false, true, true);
    }
    // Size of a ratio in cents; for example 3/2 gives 1200 * log2(1.5) ≈ 701.955.
    double cents(const Ratio& r) { return 1200.0 * std::log2(r.num / r.den); }

    FakeEngine engine;
    ScaleCreators creators{engine};
};

// Compares each step's numerator and denominator exactly; the counts must match first.
void expectRatios(const std::vector<CreatorStep>& steps, const std::vector<std::pair<double, double>>& expected)
{
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_DOUBLE_EQ(steps[i].ratio.num, expected[i].first) << "step " << i;
        EXPECT_DOUBLE_EQ(steps[i].ratio.den, expected[i].second) << "step " << i;
    }
}

// Collects the titles a creator puts into a menu, so a test can count them and read them.
class RecordingMenu : public ParameterMenu {
public:
    void removeAllEntries() override { items.clear(); }
    void addEntry(const std::string& title) override { items.push_back(title); }
    std::vector<std::string> items;
};

// ---- collection ----------------------------------------------------------------

TEST_F(CreatorTest, CollectionHasSixNamedCreatorsAndFiveGroups)
{
    // A creator index one past the last gives an empty name, and -1 gives a null creator.
    // groupIndex matches names case-sensitively, so a lower-case name gives -1.
    const char* names[] = {"Rank 1 ET", "Rank 2", "Rank 2 MOS", "Rank 3", "Rank 3 PB", "Harmonic Series"};
    ASSERT_EQ(creators.creatorCount(), 6);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(creators.creatorName(c), names[c]);
    EXPECT_EQ(creators.creatorName(6), "");
    EXPECT_EQ(creators.creator(-1), nullptr);
    const char* groups[] = {"HalvaneRank1", "HalvaneRank2MOS", "HalvaneGenerators", "HalvaneRank3PB",
                            "HalvaneHarmonicSeries"};
    const int sizes[] = {1, 5, 21, 8, 3};
    ASSERT_EQ(creators.groupCount(), 5);
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(creators.groupName(g), groups[g]);
        EXPECT_EQ(creators.groupSize(g), sizes[g]);
        EXPECT_EQ(creators.groupIndex(groups[g]), g);
    }
    EXPECT_EQ(creators.groupIndex("halvanerank1"), -1);
    EXPECT_EQ(creators.groupName(5), "");
}

TEST_F(CreatorTest, RowAndColumnOfParameters)
{
    // Parameter 1 of Rank 3 is cell 7 of the Generators row, the same cell the JSON test below
    // reads back. Rank 1 has a single parameter, so index 1 has no cell, and creator 9 does not
    // exist.
    EXPECT_EQ(creators.parameterGroupRow(3, 1), 2);
    EXPECT_EQ(creators.parameterGroupIndex(3, 1), 7);
    EXPECT_EQ(creators.parameterGroupRow(0, 1), -1);
    EXPECT_EQ(creators.parameterGroupIndex(0, 1), -1);
    EXPECT_EQ(creators.parameterGroupRow(9, 0), -1);
}

TEST_F(CreatorTest, SpecsCarryDisplayKindsAndDefaults)
{
    // A group index of 7 is past the last group, yet defaultValue still gives a zero int value.
    EXPECT_EQ(creators.spec(kGroupRank3PB, 4)->displayKind, kCreatorDisplayOptionMenu);
    EXPECT_EQ(creators.spec(kGroupRank3PB, 5)->displayKind, kCreatorDisplayOptionMenu);
    EXPECT_EQ(creators.spec(kGroupRank2MOS, 0)->displayKind, kCreatorDisplayDynamicMenu);
    EXPECT_EQ(creators.spec(kGroupRank2MOS, 1)->displayKind, kCreatorDisplayPlain);
    EXPECT_EQ(creators.spec(kGroupGenerators, 14)->name, "3 RATIO");
    EXPECT_DOUBLE_EQ(creators.defaultValue(kGroupGenerators, 14).ratio.num, 7.0);
    EXPECT_EQ(creators.defaultValue(kGroupGenerators, 8).intValue, 1);
    EXPECT_EQ(creators.defaultValue(7, 0).intValue, 0);
    EXPECT_DOUBLE_EQ(creators.defaultValue(kGroupRank3PB, 6).floatValue, 0.5f);
}

TEST_F(CreatorTest, StoresAreClampedToTheSpec)
{
    // Division counts are clamped to 1..2048, so 0 becomes 1, 5000 becomes 2048 and 17 stays 17. A
    // ratio numerator of 3000000 is clamped to 1048576 (2^20). 6/4 is stored reduced, as 3/2,
    // which counts as the Generators default. A NaN float is stored as -0.4999.
    const std::pair<int32_t, int32_t> divisions[] = {{0, 1}, {5000, 2048}, {17, 17}};
    for (auto [typed, stored] : divisions) {
        setInt(kRank1Creator, 0, typed);
        EXPECT_EQ(cell(kRank1Creator, 0).intValue, stored) << typed;
    }
    setRatio(kRank2Creator, 0, 3000000, 1);
    EXPECT_DOUBLE_EQ(cell(kRank2Creator, 0).ratio.num, 1048576.0);
    EXPECT_DOUBLE_EQ(cell(kRank2Creator, 0).ratio.den, 1.0);
    setRatio(kRank2Creator, 0, 6, 4);
    EXPECT_DOUBLE_EQ(cell(kRank2Creator, 0).ratio.num, 3.0);
    EXPECT_DOUBLE_EQ(cell(kRank2Creator, 0).ratio.den, 2.0);
    EXPECT_TRUE(creators.isDefaultValue(kGroupGenerators, 0, cell(kRank2Creator, 0)));
    setFloat(kRank3PBCreator, 2, std::nanf(""));
    EXPECT_FLOAT_EQ(cell(kRank3PBCreator, 2).floatValue, -0.4999f);
}

TEST_F(CreatorTest, SecondaryMosSizeStartsAtZeroAndStoresAtLeastOne)
{
    // A fresh scale holds 0 for the secondary size, but restoring 0 stores 1.
    EXPECT_EQ(cell(kRank2MOSCreator, kMosSecondary).intValue, 0);
    creators.restoreParameterValue(engine.active, kRank2MOSCreator, kMosSecondary, CreatorValue::fromInt(0));
    EXPECT_EQ(cell(kRank2MOSCreator, kMosSecondary).intValue, 1);
}

TEST_F(CreatorTest, ChangedBitsForTheScaleOnShowAndForAShapeChange)
{
    // A store on a scale that is not active leaves no mark. A store on the active scale sets a
    // mark that takeParameterChanged reports once and then clears. Changing the shape (parameter
    // 12) on any scale marks parameters 14 and 15. clearParameterMarks drops pending marks, and an
    // out-of-range creator such as 99 does no harm.
    LockedAccessPtr<Scale> other(newScale());
    setInt(kRank1Creator, 0, 7, &other);
    EXPECT_FALSE(creators.takeParameterChanged(kRank1Creator, 0));
    setInt(kRank1Creator, 0, 7);
    EXPECT_TRUE(creators.takeParameterChanged(kRank1Creator, 0));
    EXPECT_FALSE(creators.takeParameterChanged(kRank1Creator, 0));
    // A new periodicity-block shape greys or frees SKEW and HEX POSITION for
    // every scale: their cells are refreshed whichever scale changed.
    setInt(kRank3PBCreator, 12, 1, &other);
    EXPECT_TRUE(creators.takeParameterChanged(kRank3PBCreator, 14));
    EXPECT_TRUE(creators.takeParameterChanged(kRank3PBCreator, 15));
    setInt(kRank1Creator, 0, 8);
    creators.clearParameterMarks(kRank1Creator);
    creators.clearParameterMarks(99);
    EXPECT_FALSE(creators.takeParameterChanged(kRank1Creator, 0));
}

// ---- texts -----------------------------------------------------------------------

TEST_F(CreatorTest, RatioTexts)
{
    // The default Rank 2 generator, 3/2, shows as a fraction. The alternate text is cents with two
    // decimals by default, or three when precision is 3. 2/1 shows "1200.00" by default but "1200"
    // with precision 2. A ratio that is not whole numbers shows as a decimal, so 1.4983 gives
    // "1.498".
    EXPECT_EQ(text(kRank2Creator, 0), "3/2");
    EXPECT_EQ(text(kRank2Creator, 0, true), "701.96");
    EXPECT_EQ(text(kRank2Creator, 0, true, 3), "701.955");
    setRatio(kRank2Creator, 0, 2, 1);
    EXPECT_EQ(text(kRank2Creator, 0, true), "1200.00");
    EXPECT_EQ(text(kRank2Creator, 0, true, 2), "1200");
    setRatio(kRank2Creator, 0, 1.4983, 1);
    EXPECT_EQ(text(kRank2Creator, 0), "1.498");
}

TEST_F(CreatorTest, OtherTexts)
{
    // Parameter 1 of Rank 2 shows the generator in cents, and 2^(7/12) gives a whole "700 cents".
    // A creator index of -1 or 6, or a parameter past the creator's count, gives empty text.
    EXPECT_EQ(text(kRank2Creator, 1), "701.96 cents");
    setRatio(kRank2Creator, 0, std::pow(2.0, 7.0 / 12.0), 1);
    EXPECT_EQ(text(kRank2Creator, 1), "700 cents");
    EXPECT_EQ(text(kRank1Creator, 0), "12");
    EXPECT_EQ(text(kRank3PBCreator, 12), "PARALLELOGRAM");
    EXPECT_EQ(text(kRank3PBCreator, 13), "OFF");
    EXPECT_EQ(text(kRank3PBCreator, 2), "0.00");
    EXPECT_EQ(text(-1, 0), "");
    EXPECT_EQ(text(6, 0), "");
    EXPECT_EQ(text(kRank1Creator, 5), "");
}

// ---- steps -----------------------------------------------------------------------

TEST(CreatorSteps, SortAndPrune)
{
    // Steps come out sorted and lose 1/1, the period, exact duplicates and near duplicates, so
    // 1.5000001 goes as a repeat of 3/2. For the descending period 1/2 the order also runs down
    // toward the period, giving 3/4 then 2/3.
    std::vector<CreatorStep> steps{{{3, 2}, {}}, {{1, 1}, {}}, {{2, 1}, {}}, {{3, 2}, {}}, {{1.5000001, 1}, {}}};
    pruneCreatedSteps(steps, Ratio{2, 1});
    expectRatios(steps, {{3, 2}});
    std::vector<CreatorStep> down{{{2, 3}, {}}, {{1, 1}, {}}, {{1, 2}, {}}, {{3, 4}, {}}};
    pruneCreatedSteps(down, Ratio{1, 2});
    expectRatios(down, {{3, 4}, {2, 3}});
}

// The eleven steps of 12-EDO below 2/1; step i is 2^(i/12) with exponent i.
std::vector<CreatorStep> twelveTet()
{
    std::vector<CreatorStep> steps;
    for (int i = 1; i <= 11; ++i) steps.push_back({{std::pow(2.0, i / 12.0), 1}, {i}});
    return steps;
}

TEST(CreatorSteps, PatternWalk)
{
    const std::vector<CreatorStep> steps = twelveTet();
    std::vector<GeneratorInfo> generators(1);
    std::vector<Ratio> out;
    // The pattern's running positions are 2, 4, 5, 7, 9, 11 and 12. Position 12 is past the eleven
    // steps, so six ratios are taken, and each span is the exponent of the step landed on.
    walkCreatedSteps(steps, {2, 2, 1, 2, 2, 2, 1}, generators, out, 2047);
    EXPECT_EQ(generators[0].stepSpans, (std::vector<int>{2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(out.size(), 6u);

    // Patterns with no forward stride, such as {0} or {-5, 0}, produce all eleven steps.
    const std::vector<std::vector<int>> stalling{{0}, {-5, 0}};
    for (const auto& pattern : stalling) {
        std::vector<GeneratorInfo> g(1);
        std::vector<Ratio> all;
        walkCreatedSteps(steps, pattern, g, all, 2047);
        EXPECT_EQ(all.size(), 11u);
    }
    // The scale keeps 2047 ratios; the spans count every step taken.
    std::vector<Ratio> capped;
    // 3000 steps with a cap of 2047: only the ratios are capped. The last step, with exponent 40,
    // is past the cap, yet it still sets maxSpan.
    std::vector<CreatorStep> many(3000, CreatorStep{{3, 2}, {1}});
    many.back().exponents = {40};
    std::vector<GeneratorInfo> one(1);
    walkCreatedSteps(many, {}, one, capped, 2047);
    EXPECT_EQ(capped.size(), 2047u);
    EXPECT_EQ(one[0].stepSpans.size(), 3000u);
    EXPECT_EQ(one[0].maxSpan, 40);
}

TEST(CreatorSteps, ExponentsBecomeStepSpans)
{
    // With no pattern every step is taken, and its exponent becomes its span. The maxSpan of 4
    // here, and of 40 in the capped walk, both equal the width from the lowest to the highest of
    // the spans and 0.
    std::vector<CreatorStep> steps{{{3, 2}, {1}}, {{4, 3}, {-1}}, {{9, 8}, {2}}, {{16, 9}, {-2}}};
    std::vector<GeneratorInfo> generators(1);
    std::vector<Ratio> out;
    walkCreatedSteps(steps, {}, generators, out, 2047);
    EXPECT_EQ(generators[0].stepSpans, (std::vector<int>{1, -1, 2, -2}));
    EXPECT_EQ(generators[0].maxSpan, 4);
}

TEST(CreatorSteps, PrimeLimit)
{
    // The limit is the largest prime factor of the numerator and denominator. 1/1 gives 1, a
    // numerator that is not whole gives -1, and 6*1000003/5 gives 1000003.
    EXPECT_EQ(ratioPrimeLimit({3, 2}), 3);
    EXPECT_EQ(ratioPrimeLimit({7, 4}), 7);
    EXPECT_EQ(ratioPrimeLimit({1, 1}), 1);
    EXPECT_EQ(ratioPrimeLimit({1.5, 1}), -1);
    EXPECT_EQ(ratioPrimeLimit({6.0 * 1000003.0, 5}), 1000003);
    EXPECT_EQ(ratioPrimeLimit({9007199254740881.0, 1}), -1);  // a prime beyond int32: bounded work
}

TEST_F(CreatorTest, EachScaleKeepsItsValuesInItsJSON)
{
    // Values set on another scale (31 divisions) stay out of the active scale's JSON. The copy
    // reads back SKEW, Rank 3 PB parameter 14, from Rank3PB column 6, and Rank 3's second
    // generator from Generators cell 7. The active scale keeps its own 19.
    setInt(kRank1Creator, 0, 19);
    setFloat(kRank3PBCreator, 14, 0.25f);
    setRatio(kRank3Creator, 1, 6, 5);
    LockedAccessPtr<Scale> other(newScale());
    setInt(kRank1Creator, 0, 31, &other);
    cJSON* stored = scale().toJSON();
    LockedAccessPtr<Scale> copy(newScale());
    copy->fromJSON(stored);
    cJSON_Delete(stored);
    std::lock_guard<Scale> lock(*copy);
    EXPECT_EQ(copy->creatorParameterCell(kGroupRank1, 0).intValue, 19);
    EXPECT_FLOAT_EQ(copy->creatorParameterCell(kGroupRank3PB, 6).floatValue, 0.25f);
    EXPECT_DOUBLE_EQ(copy->creatorParameterCell(kGroupGenerators, 7).ratio.num, 6.0);
    EXPECT_DOUBLE_EQ(copy->creatorParameterCell(kGroupGenerators, 7).ratio.den, 5.0);
    EXPECT_EQ(cell(kRank1Creator, 0).intValue, 19);
}

// Cells as a damaged or hostile scale file may hold them: every creator still
// terminates with a bounded number of steps.
TEST_F(CreatorTest, OutOfRangeStoredCellsAreBroughtIntoRangeForUse)
{
    const double nan = std::nan("");
    const float inf = std::numeric_limits<float>::infinity();
    // Values are written in the order int value, float value, ratio. Each extreme is copied into
    // every cell of every row, and into the mode pattern {0, -3, int value}. Every creator must
    // then give at most 2047 finite positive ratios, and every parameter's text must be built.
    const std::vector<CreatorValue> extremes{
        {std::numeric_limits<int32_t>::min(), -inf, {nan, nan}},
        {std::numeric_limits<int32_t>::max(), inf, {-3, 2}},
        {0, static_cast<float>(nan), {0, 0}},
        {-1, -1.0f, {1e300, 1e-300}},
    };
    for (const CreatorValue& extreme : extremes) {
        {
            std::lock_guard<Scale> lock(scale());
            for (auto& row : scale().creatorValues)
                for (auto& c : row) c = extreme;
            scale().creatorMode = {0, -3, extreme.intValue};
        }
        for (int c = 0; c < creators.creatorCount(); ++c) {
            const std::vector<Ratio> ratios = run(c);
            EXPECT_LE(ratios.size(), 2047u) << c;
            for (const Ratio& r : ratios) EXPECT_TRUE(std::isfinite(r.num / r.den) && r.num / r.den > 0) << c;
            char buffer[256];
            // Alternate and plain texts take turns from one parameter to the next.
            for (int p = 0; p < creators.parameterCount(c); ++p) creators.parameterText(c, p, buffer, p % 2 == 0, -1);
        }
    }
}

// ---- link ------------------------------------------------------------------------

TEST_F(CreatorTest, LinkRunsCreatorIntoSlots)
{
    // createScaleCache already applies the default Rank 1 (12 divisions). Slots 0..10 get
    // 2^((k+1)/12), the name in slot 3 is kept, and every slot from 11 on is reset to 1/1, which
    // overwrites the 5/4 placed in slot 20. One generator is recorded with eleven spans. A later
    // run with 2048 divisions sets octsize to 2048.
    std::lock_guard<Scale> lock(scale());
    scale().definition.steps[3].name = "named";
    scale().definition.steps[20].ratio = Ratio{5, 4};
    scale().createScaleCache();
    EXPECT_EQ(scale().definition.octsize, 12);
    EXPECT_EQ(scale().definition.steps[3].name, "named");
    EXPECT_NEAR(scale().definition.steps[0].ratio.num, std::pow(2.0, 1 / 12.0), 1e-12);
    for (int slot = 11; slot < kStepSlots; ++slot) EXPECT_DOUBLE_EQ(scale().definition.steps[slot].ratio.num, 1.0);
    ASSERT_EQ(scale().generators.size(), 1u);
    EXPECT_EQ(scale().generators[0].stepSpans.size(), 11u);

    setInt(kRank1Creator, 0, 2048);
    scale().runScaleCreator(true, false, false);
    EXPECT_EQ(scale().definition.octsize, 2048);
}

TEST_F(CreatorTest, CancelRestoresTheCachedScale)
{
    // Restoring with false brings back the octsize, names, ratios and mapping from before the run.
    // It also drops the cache and clears the generators.
    std::lock_guard<Scale> lock(scale());
    scale().definition.steps[6].name = "G";
    const std::vector<int> mapping = scale().definition.mapping;
    const Ratio seventh = scale().definition.steps[6].ratio;
    scale().createScaleCache();
    setInt(kRank1Creator, 0, 7);
    scale().runScaleCreator(true, false, false);
    EXPECT_EQ(scale().definition.octsize, 7);
    scale().restoreFromScaleCache(false, 0);
    EXPECT_EQ(scale().definition.octsize, 12);
    EXPECT_EQ(scale().definition.steps[6].name, "G");
    EXPECT_DOUBLE_EQ(scale().definition.steps[6].ratio.num, seventh.num);
    EXPECT_EQ(scale().definition.mapping, mapping);
    EXPECT_EQ(scale().scaleCache, nullptr);
    EXPECT_TRUE(scale().generators.empty());
}

TEST_F(CreatorTest, KeepLeavesTheCacheForTheEngine)
{
    // Restoring with true keeps the creator's result, 5 steps, and leaves the cache in place.
    std::lock_guard<Scale> lock(scale());
    scale().createScaleCache();
    setInt(kRank1Creator, 0, 5);
    scale().runScaleCreator(true, false, false);
    scale().restoreFromScaleCache(true, 12);
    EXPECT_EQ(scale().definition.octsize, 5);
    EXPECT_NE(scale().scaleCache, nullptr);
}

TEST_F(CreatorTest, SelectingACreator)
{
    // Out-of-range indexes 6 and -1 leave creator 0 and 12 steps. Switching to Harmonic Series
    // runs it at once, and its default nine steps plus the period give octsize 10.
    std::lock_guard<Scale> lock(scale());
    scale().createScaleCache();
    scale().setScaleCreator(6);
    scale().setScaleCreator(-1);
    EXPECT_EQ(scale().creatorIndex, 0);
    EXPECT_EQ(scale().definition.octsize, 12);
    scale().setScaleCreator(kHarmonicSeriesCreator);
    EXPECT_EQ(scale().creatorIndex, kHarmonicSeriesCreator);
    EXPECT_EQ(scale().definition.octsize, 10);
}

// ---- Rank 1 and Harmonic Series ------------------------------------------------

TEST_F(CreatorTest, Rank1StepsAndGenerator)
{
    // 13 divisions of the period 3/1 give 12 steps; step 4 is 3^(5/13) with exponent 5. A stored
    // -4 gives no steps, but the generator list still holds one generator, the period itself.
    setInt(kRank1Creator, 0, 13);
    scale().definition.period = Ratio{3, 1};
    const auto steps = create(kRank1Creator);
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_NEAR(steps[4].ratio.num, std::pow(3.0, 5.0 / 13.0), 1e-12);
    EXPECT_EQ(steps[4].exponents, (std::vector<int32_t>{5}));
    storeRaw(kRank1Creator, 0, CreatorValue::fromInt(-4));
    EXPECT_TRUE(create(kRank1Creator).empty());
    std::vector<GeneratorInfo> generators = creators.creator(kRank1Creator)->generators(engine.active);
    ASSERT_EQ(generators.size(), 1u);
    EXPECT_NEAR(generators[0].ratio.num, 3.0, 1e-12);  // one division: the period
}

TEST_F(CreatorTest, HarmonicSeriesDefaults)
{
    expectRatios(create(kHarmonicSeriesCreator),
                 {{17, 16}, {9, 8}, {19, 16}, {5, 4}, {11, 8}, {3, 2}, {13, 8}, {7, 4}, {15, 8}});
}

TEST_F(CreatorTest, HarmonicSeriesSubharmonics)
{
    // Negative stored values show one further from zero (-1 as "-2", -3 as "-4"). With these
    // bounds and parameter 2 set to 8, the only step is 4/3.
    setInt(kHarmonicSeriesCreator, 1, -3);
    setInt(kHarmonicSeriesCreator, 0, -1);
    setInt(kHarmonicSeriesCreator, 2, 8);
    EXPECT_EQ(text(kHarmonicSeriesCreator, 0), "-2");
    EXPECT_EQ(text(kHarmonicSeriesCreator, 1), "-4");
    expectRatios(create(kHarmonicSeriesCreator), {{4, 3}});
}

TEST_F(CreatorTest, HarmonicSeriesTypedNumbers)
{
    ScaleCreator* hs = creators.creator(kHarmonicSeriesCreator);
    const std::pair<const char*, double> typed[] = {{"5", 4}, {"-1", 0}, {"0", 0}, {"-4", -3}};
    // Typed numbers map back the same way: "5" stores 4, "-4" stores -3, and both "-1" and "0"
    // store 0.
    for (auto [t, index] : typed) EXPECT_DOUBLE_EQ(hs->valueFromText(0, t), index) << t;
    // A comma is read as the decimal point, so "7,5" is 7.5.
    EXPECT_DOUBLE_EQ(hs->valueFromText(2, "7,5"), 7.5);
    setInt(kHarmonicSeriesCreator, 0, 4);
    EXPECT_EQ(text(kHarmonicSeriesCreator, 0), "5");
}

TEST_F(CreatorTest, HarmonicSeriesKeepsUpperAboveLower)
{
    // Parameter 0 is the upper bound and parameter 1 the lower. Moving either past the other drags
    // the other to the same value: lower 10 becomes 3, and upper 3 becomes 30.
    setInt(kHarmonicSeriesCreator, 1, 10);
    setInt(kHarmonicSeriesCreator, 0, 3);
    EXPECT_EQ(cell(kHarmonicSeriesCreator, 1).intValue, 3);
    setInt(kHarmonicSeriesCreator, 1, 30);
    EXPECT_EQ(cell(kHarmonicSeriesCreator, 0).intValue, 30);
}

TEST_F(CreatorTest, HarmonicSeriesStoredOutOfRangeTerminates)
{
    // Raw extremes skip the clamp, yet the creator still ends with between 1 and 2047 steps.
    storeRaw(kHarmonicSeriesCreator, 2, CreatorValue::fromInt(0));
    storeRaw(kHarmonicSeriesCreator, 0, CreatorValue::fromInt(2147483647));
    storeRaw(kHarmonicSeriesCreator, 1, CreatorValue::fromInt(-2147483647));
    const auto steps = create(kHarmonicSeriesCreator);
    EXPECT_FALSE(steps.empty());
    EXPECT_LE(steps.size(), 2047u);
}

// ---- Rank 2 and Rank 2 MOS -------------------------------------------------------

TEST_F(CreatorTest, Rank2Defaults)
{
    // Parameters 2 and 3 count generators up and down. Four fifths up reduce to 9/8, 81/64, 3/2
    // and 27/16, and two down reduce to 4/3 and 16/9.
    expectRatios(create(kRank2Creator), {{9, 8}, {81, 64}, {3, 2}, {27, 16}});
    setInt(kRank2Creator, 2, 0);
    setInt(kRank2Creator, 3, 2);
    expectRatios(create(kRank2Creator), {{4, 3}, {16, 9}});
}

TEST_F(CreatorTest, Rank2HugeStoredCountsTerminate)
{
    // Maximum counts with a 0/1 generator still end with at most 2048 steps.
    storeRaw(kRank2Creator, 2, CreatorValue::fromInt(2147483647));
    storeRaw(kRank2Creator, 3, CreatorValue::fromInt(2147483647));
    storeRaw(kRank2Creator, 0, CreatorValue::fromRatio(0, 1));
    const auto steps = create(kRank2Creator);
    EXPECT_LE(steps.size(), 2048u);
}

TEST_F(CreatorTest, MosSizesOfAFifth)
{
    // Creating first computes the size list for the default fifth, which then fills the menu;
    // entry 4 is "12". A generator of 1.0, or a period of 1.0, gives only size 2.
    create(kRank2MOSCreator);
    auto* mos = static_cast<Rank2MOSScaleCreator*>(creators.creator(kRank2MOSCreator));
    EXPECT_EQ(mos->mosSizeList(),
              (std::vector<int32_t>{2, 3, 5, 7, 12, 17, 29, 41, 53, 94, 147, 200, 253, 306, 359, 665, 971, 1636}));
    EXPECT_EQ(computeMOSSizes(std::pow(2.0, 7.0 / 12.0), 2.0), (std::vector<int32_t>{2, 3, 5, 7, 12, 17}));
    EXPECT_EQ(computeMOSSizes(1.0, 2.0), (std::vector<int32_t>{2}));
    EXPECT_EQ(computeMOSSizes(1.5, 1.0), (std::vector<int32_t>{2}));
    RecordingMenu menu;
    creators.fillParameterMenu(kRank2MOSCreator, kMosSteps, &menu);
    ASSERT_EQ(menu.items.size(), 18u);
    EXPECT_EQ(menu.items[4], "12");
}

TEST_F(CreatorTest, MosStepsSnapToSizes)
{
    // A typed count snaps to the nearest size, and a tie goes lower: 8 to 7, 10 to 12, 6 to 5. -8
    // snaps as 8 does, 0 goes to the smallest size and 2048 to the largest. UP and DOWN always add
    // up to the size minus one.
    const std::pair<int32_t, int32_t> snaps[] = {{8, 7}, {10, 12}, {6, 5}, {-8, 7}, {0, 2}, {2048, 1636}};
    for (auto [typed, snapped] : snaps) {
        setInt(kRank2MOSCreator, kMosSteps, typed);
        create(kRank2MOSCreator);
        EXPECT_EQ(cell(kRank2MOSCreator, kMosSteps).intValue, snapped) << typed;
        EXPECT_EQ(cell(kRank2MOSCreator, kMosUp).intValue + cell(kRank2MOSCreator, kMosDown).intValue, snapped - 1);
    }
}

TEST_F(CreatorTest, MosMajorScaleAndSecondaryModes)
{
    // 7 notes with one fifth down give the major scale, 4/3 coming from the down side. SEC 5 keeps
    // the pentatonic, and MODE 2 rotates it, giving exponents 2, -1, 1, -2.
    setInt(kRank2MOSCreator, kMosSteps, 7);
    setInt(kRank2MOSCreator, kMosDown, 1);
    expectRatios(create(kRank2MOSCreator), {{9, 8}, {81, 64}, {4, 3}, {3, 2}, {27, 16}, {243, 128}});

    setInt(kRank2MOSCreator, kMosSecondary, 5);
    expectRatios(create(kRank2MOSCreator), {{9, 8}, {81, 64}, {3, 2}, {27, 16}});
    setInt(kRank2MOSCreator, kMosMode, 2);
    const auto rotated = create(kRank2MOSCreator);
    expectRatios(rotated, {{9, 8}, {4, 3}, {3, 2}, {16, 9}});
    std::vector<int32_t> exponents;
    for (const auto& step : rotated) exponents.push_back(step.exponents[0]);
    EXPECT_EQ(exponents, (std::vector<int32_t>{2, -1, 1, -2}));
}

TEST_F(CreatorTest, MosSecondaryFromTheChainTop)
{
    // With all six fifths downward, the three-note secondary takes the two lowest fourths of the
    // chain, exponents -5 and -6.
    setInt(kRank2MOSCreator, kMosSteps, 7);
    setInt(kRank2MOSCreator, kMosDown, 6);
    setInt(kRank2MOSCreator, kMosSecondary, 3);
    const auto steps = create(kRank2MOSCreator);
    expectRatios(steps, {{256, 243}, {1024, 729}});
    EXPECT_EQ(steps[0].exponents[0], -5);
    EXPECT_EQ(steps[1].exponents[0], -6);
}

TEST_F(CreatorTest, MosRulesAndTexts)
{
    // With 7 notes, UP 9 clamps to 6 and DOWN drops to 0, and SEC 9 clamps to 6. Lowering SEC to 5
    // pulls MODE from 6 to 5. SEC 1 shows "OFF", and then MODE shows "-" and is disabled.
    setInt(kRank2MOSCreator, kMosSteps, 7);
    setInt(kRank2MOSCreator, kMosUp, 9);
    EXPECT_EQ(cell(kRank2MOSCreator, kMosUp).intValue, 6);
    EXPECT_EQ(cell(kRank2MOSCreator, kMosDown).intValue, 0);
    setInt(kRank2MOSCreator, kMosSecondary, 9);
    EXPECT_EQ(cell(kRank2MOSCreator, kMosSecondary).intValue, 6);
    setInt(kRank2MOSCreator, kMosMode, 6);
    setInt(kRank2MOSCreator, kMosSecondary, 5);
    EXPECT_EQ(cell(kRank2MOSCreator, kMosMode).intValue, 5);
    setInt(kRank2MOSCreator, kMosSecondary, 1);
    EXPECT_EQ(text(kRank2MOSCreator, kMosSecondary), "OFF");
    EXPECT_EQ(text(kRank2MOSCreator, kMosMode), "-");
    EXPECT_FALSE(creators.creator(kRank2MOSCreator)->isParameterEnabled(kMosMode, true));
}

// An undo puts SEC back without its rules; the next run of the creator
// gives MODE the enabled state SEC now calls for.
TEST_F(CreatorTest, MosModeFollowsARestoredSecondarySize)
{
    // restoreParameterValue skips MODE's enable rule; the create call after it must bring the
    // enabled state into line with SEC.
    setInt(kRank2MOSCreator, kMosSteps, 7);
    setInt(kRank2MOSCreator, kMosSecondary, 5);
    ScaleCreator* mos = creators.creator(kRank2MOSCreator);
    for (const int32_t secondary : {1, 5}) {
        creators.restoreParameterValue(engine.active, kRank2MOSCreator, kMosSecondary,
                                       CreatorValue::fromInt(secondary));
        create(kRank2MOSCreator);
        EXPECT_EQ(mos->isParameterEnabled(kMosMode, true), secondary > 1) << secondary;
    }
}

TEST_F(CreatorTest, MosStoredModeBeyondTheNotesIsSkipped)
{
    // A raw MODE of 2000 is past the three secondary notes; it is skipped, and the two steps
    // besides 1/1 remain.
    setInt(kRank2MOSCreator, kMosSteps, 7);
    setInt(kRank2MOSCreator, kMosSecondary, 3);
    storeRaw(kRank2MOSCreator, kMosMode, CreatorValue::fromInt(2000));
    EXPECT_EQ(create(kRank2MOSCreator).size(), 2u);
}

TEST_F(CreatorTest, MosDescendingPeriodStoresNegativeSteps)
{
    // Under the period 1/2 the snapped count is stored as -7 but shown as "7".
    scale().definition.period = Ratio{1, 2};
    setInt(kRank2MOSCreator, kMosSteps, 7);
    create(kRank2MOSCreator);
    EXPECT_EQ(cell(kRank2MOSCreator, kMosSteps).intValue, -7);
    EXPECT_EQ(text(kRank2MOSCreator, kMosSteps), "7");
}

// ---- Rank 3 ------------------------------------------------------------------------

TEST_F(CreatorTest, Rank3Defaults)
{
    // The default generators, 3/2 and 5/4, taken 0..4 and 0..1 times without the origin, give nine
    // products. Each is reduced and brought into the period, and they are compared as a set
    // because the order of steps is not checked.
    std::set<std::pair<double, double>> expected;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            Ratio r{std::pow(3.0, i) * std::pow(5.0, j), std::pow(2.0, i) * std::pow(4.0, j)};
            reduceRatio(r.num, r.den);
            scale().reduceToPeriod(r);
            expected.insert({r.num, r.den});
        }
    const auto steps = create(kRank3Creator);
    std::set<std::pair<double, double>> got;
    for (const auto& step : steps) got.insert({step.ratio.num, step.ratio.den});
    EXPECT_EQ(steps.size(), 9u);
    EXPECT_EQ(got, expected);
}

TEST_F(CreatorTest, Rank3TemperedToThePeriod)
{
    // COEFF A 12 with PERIOD 7 ties 12 g1 to 7 periods, so g1 becomes 2^(7/12) and can no longer
    // be edited; COEFF B then shows "0 (g2)".
    setInt(kRank3Creator, kR3CoeffA1, 12);
    setInt(kRank3Creator, kR3Period1, 7);
    EXPECT_NEAR(cell(kRank3Creator, 0).ratio.num, std::pow(2.0, 7.0 / 12.0), 1e-12);
    EXPECT_DOUBLE_EQ(cell(kRank3Creator, 0).ratio.den, 1.0);
    ScaleCreator* r3 = creators.creator(kRank3Creator);
    EXPECT_FALSE(r3->isParameterEnabled(0, true));
    EXPECT_TRUE(r3->isParameterEnabled(kR3CoeffA1, true));
    EXPECT_EQ(text(kRank3Creator, kR3CoeffB1), "0 (g2)");
}

TEST_F(CreatorTest, Rank3LinkedGenerators)
{
    // The link is 4 g1 + g2 = 2 periods. Setting g1 to 3/2 gives g2 = 2400 - 4 * 701.955 cents,
    // and setting g2 to 5/4 gives g1 = (2400 - 386.31) / 4. COEFF B 2 shows "-".
    setInt(kRank3Creator, kR3CoeffA1, 4);
    setInt(kRank3Creator, kR3CoeffB1, 1);
    setInt(kRank3Creator, kR3Period1, 2);
    setRatio(kRank3Creator, 0, 3, 2);
    EXPECT_NEAR(cents(cell(kRank3Creator, 1).ratio), 2400 - 4 * cents({3, 2}), 1e-6);
    setRatio(kRank3Creator, 1, 5, 4);
    EXPECT_NEAR(cents(cell(kRank3Creator, 0).ratio), (2400 - cents({5, 4})) / 4, 1e-6);
    EXPECT_EQ(text(kRank3Creator, kR3CoeffB1 + 1), "-");
}

// Text that is not one number alone is NaN for every creator and entry (the
// editor refuses it); Rank 3 PB's SKEW, shown in percent, reads typed percent.
TEST_F(CreatorTest, TypedTextThatIsNoNumberAloneIsNaNAndSkewReadsPercent)
{
    // Each text is parsed as each creator's parameter. "12/2" and "3/0" are both refused. For
    // SKEW, "75", "75%" and "75 %" store 0.75, while "0.75" is read as percent and stores 0.0075.
    for (int c = 0; c < creators.creatorCount(); ++c)
        for (int p = 0; p < creators.parameterCount(c); ++p)
            for (const char* text : {"letters", "nan", "", "12/2", "3abc", "3/0"})
                EXPECT_TRUE(std::isnan(creators.parseParameterText(c, p, text))) << c << "/" << p << " " << text;
    constexpr int kSkew = 14;
    const std::pair<const char*, double> skews[] = {{"75", 0.75}, {"75%", 0.75}, {"75 %", 0.75}, {"0.75", 0.0075}};
    for (auto [t, stored] : skews) EXPECT_DOUBLE_EQ(creators.parseParameterText(kRank3PBCreator, kSkew, t), stored) << t;
}

TEST_F(CreatorTest, Rank3CoeffATexts)
{
    ScaleCreator* r3 = creators.creator(kRank3Creator);
    // Typed COEFF A values are shifted like the harmonic numbers: "0" stores 1 and "-3" stores -2.
    // Stored -2 shows as "-3" once PERIOD is nonzero.
    EXPECT_DOUBLE_EQ(r3->valueFromText(kR3CoeffA1, "0"), 1.0);
    EXPECT_DOUBLE_EQ(r3->valueFromText(kR3CoeffA1, "-3"), -2.0);
    setInt(kRank3Creator, kR3CoeffA1, -2);
    EXPECT_EQ(text(kRank3Creator, kR3CoeffA1), "-");  // COEFF A only counts with a period coefficient
    setInt(kRank3Creator, kR3Period1, 7);
    EXPECT_EQ(text(kRank3Creator, kR3CoeffA1), "-3");
}

TEST_F(CreatorTest, Rank3EachScaleRescalesByItsOwnPeriod)
{
    // With COEFF B 1 and PERIOD 0 the period takes no part in the link, so g1 scales with the log
    // of each scale's own period. Going from 2/1 to 4/1 doubles its cents, and going from 3/1 to
    // 6/1 multiplies them by log 6 / log 3.
    LockedAccessPtr<Scale> other(newScale());
    other->definition.period = Ratio{3, 1};
    for (LockedAccessPtr<Scale>* s : {&engine.active, &other}) {
        setInt(kRank3Creator, kR3CoeffB1, 1, s);  // g1 + g2 = 0 periods: no period term
        setInt(kRank3Creator, kR3Period1, 0, s);
        creators.creator(kRank3Creator)->create(*s, false);
    }
    const auto g1Size = [&](LockedAccessPtr<Scale>& s) {
        std::lock_guard<Scale> lock(*s);
        return cents(s->creatorParameterCell(kGroupGenerators, 0).ratio);
    };
    const double before = g1Size(engine.active);
    const double otherBefore = g1Size(other);
    scale().definition.period = Ratio{4, 1};
    creators.creator(kRank3Creator)->create(engine.active, true);
    EXPECT_NEAR(g1Size(engine.active), before * 2.0, 1e-6);
    other->definition.period = Ratio{6, 1};
    creators.creator(kRank3Creator)->create(other, true);
    EXPECT_NEAR(g1Size(other), otherBefore * std::log(6.0) / std::log(3.0), 1e-6);
}

// A period moved across 1/1 turns both linked generators the other way, so
// that the link still holds.
TEST_F(CreatorTest, Rank3PeriodAcrossUnisonTurnsBothLinkedGenerators)
{
    // With 2/1 turned into 1/2, both generators change sign in cents, and 4 g1 + g2 comes to
    // PERIOD times -1200. This holds with a PERIOD of 0 and of 2.
    setInt(kRank3Creator, kR3CoeffA1, 4);
    setInt(kRank3Creator, kR3CoeffB1, 1);
    for (const int periodCoeff : {0, 2}) {
        setInt(kRank3Creator, kR3Period1, periodCoeff);
        scale().definition.period = Ratio{2, 1};
        setRatio(kRank3Creator, 0, 3, 2);
        const double g1 = cents(cell(kRank3Creator, 0).ratio);
        const double g2 = cents(cell(kRank3Creator, 1).ratio);
        scale().definition.period = Ratio{1, 2};
        creators.creator(kRank3Creator)->create(engine.active, true);
        EXPECT_NEAR(cents(cell(kRank3Creator, 0).ratio), -g1, 1e-6) << periodCoeff;
        EXPECT_NEAR(cents(cell(kRank3Creator, 1).ratio), -g2, 1e-6) << periodCoeff;
        EXPECT_NEAR(4 * cents(cell(kRank3Creator, 0).ratio) + cents(cell(kRank3Creator, 1).ratio),
                    periodCoeff * -1200.0, 1e-6)
            << periodCoeff;
    }
}

TEST_F(CreatorTest, Rank3UnitPeriodKeepsGenerators)
{
    // Passing through the unit period and back still leaves g1 finite and above 1.
    setInt(kRank3Creator, kR3CoeffB1, 1);
    create(kRank3Creator);
    scale().definition.period = Ratio{1, 1};
    creators.creator(kRank3Creator)->create(engine.active, true);
    scale().definition.period = Ratio{2, 1};
    creators.creator(kRank3Creator)->create(engine.active, true);
    const Ratio g1 = cell(kRank3Creator, 0).ratio;
    EXPECT_TRUE(std::isfinite(g1.num / g1.den));
    EXPECT_GT(g1.num / g1.den, 0.0);
}

// ---- Rank 3 PB ---------------------------------------------------------------------

class BlockTest : public CreatorTest {
protected:
    // The example lattice sets v = 4, c = -1, w = 3 and d = 0. Its determinant, v*w - c*d = 12, is
    // the number of block points.
    void example()
    {
        setInt(kRank3PBCreator, 6, 4);   // COEFF A 1
        setInt(kRank3PBCreator, 8, -1);  // COEFF B 1
        setInt(kRank3PBCreator, 7, 3);   // COEFF A 2
        setInt(kRank3PBCreator, 9, 0);   // COEFF B 2
    }
    std::set<std::pair<int, int>> exponents(const std::vector<CreatorStep>& steps)
    {
        std::set<std::pair<int, int>> set;
        for (const auto& step : steps) set.insert({step.exponents[0], step.exponents[1]});
        return set;
    }
};

TEST_F(BlockTest, ParallelogramPoints)
{
    example();
    std::set<std::pair<int, int>> expected;
    // The twelve points are i from -2 to 1 on rows j = 0 and j = 1, and i from -1 to 2 on row j =
    // -1. Without the origin that leaves eleven steps.
    for (int i = -2; i <= 1; ++i) expected.insert({i, 0}), expected.insert({i, 1});
    for (int i = -1; i <= 2; ++i) expected.insert({i, -1});
    expected.erase({0, 0});  // 1/1 comes from the scale
    EXPECT_EQ(exponents(create(kRank3PBCreator)), expected);

    PeriodicityBlock block;
    block.v = 4, block.c = -1, block.d = 0, block.w = 3;
    int count = 0;
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j) count += block.contains(i, j);
    EXPECT_EQ(count, 12);
}

TEST_F(BlockTest, MultiplierAndDeterminant)
{
    example();
    // MULT 1 = 2 doubles the block to 24 points, or 23 steps. The next settings make v*w - c*d =
    // 4*1 - 2*2 = 0, and such a block has no steps.
    setInt(kRank3PBCreator, 4, 2);  // MULT 1
    EXPECT_EQ(create(kRank3PBCreator).size(), 23u);
    setInt(kRank3PBCreator, 8, 2);  // a1 a2 = 4 x 1 = b1 b2 = 2 x 2
    setInt(kRank3PBCreator, 9, 2);
    setInt(kRank3PBCreator, 7, 1);
    EXPECT_TRUE(create(kRank3PBCreator).empty());
}

TEST_F(BlockTest, HexagonWithoutSkewIsTheParallelogram)
{
    example();
    const auto parallelogram = exponents(create(kRank3PBCreator));
    // The hexagon with zero skew (shape 1) and shape 2 both give the parallelogram's points here.
    setInt(kRank3PBCreator, 12, 1);
    setFloat(kRank3PBCreator, 14, 0.0f);
    EXPECT_EQ(exponents(create(kRank3PBCreator)), parallelogram);
    setInt(kRank3PBCreator, 12, 2);
    EXPECT_EQ(exponents(create(kRank3PBCreator)), parallelogram);
}

TEST_F(BlockTest, RowRunsMatchTheMembershipTest)
{
    // For each shape, and with offsets p1 and p2, rowRun must give a single unbroken j range per
    // row that equals the points contains accepts within -30..30.
    PeriodicityBlock block;
    block.v = 7, block.c = 2, block.d = -3, block.w = 5, block.p1 = 0.2, block.p2 = -0.3;
    for (int shape = 0; shape < 3; ++shape) {
        block.shape = shape;
        block.skew = 0.7;
        block.hexPos = 0.3;
        for (int i = -30; i <= 30; ++i) {
            std::set<int64_t> byTest;
            for (int j = -30; j <= 30; ++j)
                if (block.contains(i, j)) byTest.insert(j);
            int64_t first = 0, last = 0;
            std::set<int64_t> byRun;
            if (block.rowRun(i, -30, 30, first, last))
                for (int64_t j = first; j <= last; ++j) byRun.insert(j);
            EXPECT_EQ(byRun, byTest) << "shape " << shape << " row " << i;
        }
    }
}

TEST_F(BlockTest, TextsAndTemper)
{
    // SKEW is disabled for the default parallelogram and shows "-", but the hexagon shows its
    // default as "50 %". Parameter 10 shows "-" until TEMPER is on. With TEMPER on, COEFF A 12 and
    // parameter 10 set to 7 temper g1 to 2^(7/12).
    EXPECT_FALSE(creators.creator(kRank3PBCreator)->isParameterEnabled(14, false));
    EXPECT_EQ(text(kRank3PBCreator, 14), "-");
    setInt(kRank3PBCreator, 12, 1);
    EXPECT_EQ(text(kRank3PBCreator, 14), "50 %");
    EXPECT_EQ(text(kRank3PBCreator, 10), "-");
    setInt(kRank3PBCreator, 13, 1);  // TEMPER generator 1
    setInt(kRank3PBCreator, 6, 12);
    setInt(kRank3PBCreator, 10, 7);
    EXPECT_NEAR(cell(kRank3PBCreator, 0).ratio.num, std::pow(2.0, 7.0 / 12.0), 1e-12);
    EXPECT_FALSE(creators.creator(kRank3PBCreator)->isParameterEnabled(0, true));
    EXPECT_EQ(text(kRank3PBCreator, 10), "7");
}

TEST_F(BlockTest, HugeBlockKeepsTheLowestSteps)
{
    // MULT 2048 on both sides gives millions of points. Between 2047 and 2063 steps are kept,
    // strictly rising and all below 1.01. run then trims them to exactly 2047.
    setInt(kRank3PBCreator, 4, 2048);
    setInt(kRank3PBCreator, 5, 2048);
    setInt(kRank3PBCreator, 6, 2);
    setInt(kRank3PBCreator, 7, 2);
    const auto steps = create(kRank3PBCreator);
    EXPECT_GE(steps.size(), 2047u);
    EXPECT_LE(steps.size(), 2047u + 16u);
    // The lowest steps of the block: nothing lower is missing.
    for (std::size_t k = 1; k < steps.size(); ++k)
        EXPECT_LT(steps[k - 1].ratio.num / steps[k - 1].ratio.den, steps[k].ratio.num / steps[k].ratio.den);
    EXPECT_LT(steps.back().ratio.num / steps.back().ratio.den, 1.01);
    EXPECT_EQ(run(kRank3PBCreator).size(), 2047u);
}

// A mode pattern of long strides walks a big block as far as the block
// reaches. 516 x 516 points within the period 64/1 are 266255 distinct steps
// besides 1/1, so strides of 131100 take the steps at 131099 and 262199; a
// small block's strides take the very steps a plain walk meets there.
TEST_F(BlockTest, LongStridesWalkTheWholeBlock)
{
    scale().definition.period = Ratio{64, 1};
    setInt(kRank3PBCreator, 4, 516);
    setInt(kRank3PBCreator, 5, 516);
    scale().creatorMode = {131100};
    EXPECT_EQ(run(kRank3PBCreator).size(), 2u);

    scale().definition.period = Ratio{2, 1};
    setInt(kRank3PBCreator, 4, 60);
    setInt(kRank3PBCreator, 5, 60);
    scale().creatorMode = {};
    const std::vector<CreatorStep> plain = create(kRank3PBCreator);
    // A stride of 1000 must land on the plain steps at 999 and 1999.
    scale().creatorMode = {1000};
    const std::vector<Ratio> strides = run(kRank3PBCreator);
    ASSERT_GE(plain.size(), 2000u);
    ASSERT_EQ(strides.size(), 3u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(strides[k].num, plain[1000 * k + 999].ratio.num) << k;
        EXPECT_EQ(strides[k].den, plain[1000 * k + 999].ratio.den) << k;
    }
}

// Dense blocks: MULT 1 = MULT 2 = n with COEFF A 1 = COEFF A 2 = 1 is the
// square -n/2 <= i, j < n/2, whose points crowd a short period, many of them
// closer than 1e-6. The steps are the first of those of building every
// point, sorting them and dropping each one that equals the last step kept:
// all of them, or at least the scale's 2047. Generators close to 1/1 keep
// every product within the range the period reduction takes in one way.
TEST_F(BlockTest, DenseBlocksPruneLikeSortingEveryPoint)
{
    // The reference builds every point of the square from up and down chains of each generator.
    // Each product is reduced, brought into the period and pruned. The three periods lie above 1,
    // below 1, and very close to 1.
    const double g1 = 1.01, g2 = 1.013;
    const struct {
        double period;
        int mult;
    } cases[] = {{1.05, 150}, {0.95, 150}, {1.002, 150}};
    setRatio(kRank3PBCreator, 0, g1, 1);
    setRatio(kRank3PBCreator, 1, g2, 1);
    setInt(kRank3PBCreator, 6, 1);
    setInt(kRank3PBCreator, 7, 1);
    for (const auto& c : cases) {
        scale().definition.period = Ratio{c.period, 1};
        setInt(kRank3PBCreator, 4, c.mult);
        setInt(kRank3PBCreator, 5, c.mult);
        const std::vector<CreatorStep> steps = create(kRank3PBCreator);

        const int half = c.mult / 2;
        const auto up1 = generatorChain(g1, 1, half + 20, false), down1 = generatorChain(g1, 1, half + 20, true);
        const auto up2 = generatorChain(g2, 1, half + 20, false), down2 = generatorChain(g2, 1, half + 20, true);
        std::vector<CreatorStep> every;
        for (int i = -half; i < half; ++i)
            for (int j = -half; j < half; ++j) {
                const Ratio& r1 = i >= 0 ? up1[i] : down1[-i];
                const Ratio& r2 = j >= 0 ? up2[j] : down2[-j];
                Ratio r{r1.num * r2.num, r1.den * r2.den};
                reduceRatio(r.num, r.den);
                scale().reduceToPeriod(r);
                every.push_back({r, {i, j}});
            }
        pruneCreatedSteps(every, Ratio{c.period, 1});

        ASSERT_LE(steps.size(), every.size()) << c.period;
        if (steps.size() < every.size()) {
            ASSERT_GE(steps.size(), 2047u) << c.period;
        }
        for (std::size_t k = 0; k < steps.size(); ++k) {
            ASSERT_EQ(steps[k].ratio.num, every[k].ratio.num) << c.period << " step " << k;
            ASSERT_EQ(steps[k].ratio.den, every[k].ratio.den) << c.period << " step " << k;
            ASSERT_EQ(steps[k].exponents, every[k].exponents) << c.period << " step " << k;
        }
    }
}

TEST_F(BlockTest, TemperedHugeBlockHasFewSteps)
{
    // Tempering g1 to 2^(7/12) and setting g2 to 2^(4/12) makes most of the huge block fall onto
    // the same pitches; only the eleven 12-EDO steps remain.
    setInt(kRank3PBCreator, 13, 1);
    setInt(kRank3PBCreator, 6, 12);
    setInt(kRank3PBCreator, 10, 7);
    setInt(kRank3PBCreator, 4, 2048);
    setInt(kRank3PBCreator, 5, 2048);
    setInt(kRank3PBCreator, 7, 2);
    setRatio(kRank3PBCreator, 1, std::pow(2.0, 4.0 / 12.0), 1);
    EXPECT_EQ(create(kRank3PBCreator).size(), 11u);
}

TEST(BlockScan, FindsEveryPlaceAtOrBelowTheThreshold)
{
    // A fixed seed keeps the 300 rounds the same on every run. Round 0 uses delta 0.25, odd rounds
    // use thresholds below 0.01, and counts run from 1 to 3000. The brute force reference takes
    // each k whose fractional place is at most the threshold.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 300; ++round) {
        const double delta = round == 0 ? 0.25 : unit(random);
        const double x = unit(random);
        const double threshold = unit(random) * (round % 2 ? 0.01 : 0.4);
        const int64_t count = 1 + static_cast<int64_t>(random() % 3000);
        std::set<int64_t> found;
        scanPlaces(makePlaceScan(delta, count), x, count, threshold, [&](int64_t k, double) { found.insert(k); });
        std::set<int64_t> expected;
        for (int64_t k = 0; k < count; ++k) {
            const double place = x + static_cast<double>(k) * delta;
            if (place - std::floor(place) <= threshold) expected.insert(k);
        }
        // Places on the threshold itself may round either way.
        for (int64_t k : expected) {
            const double place = x + static_cast<double>(k) * delta;
            if (std::fabs(place - std::floor(place) - threshold) > 1e-9) {
                EXPECT_TRUE(found.count(k)) << round << " " << k;
            }
        }
        for (int64_t k : found) {
            const double place = x + static_cast<double>(k) * delta;
            EXPECT_LE(place - std::floor(place), threshold + 1e-9) << round << " " << k;
        }
    }
}

TEST_F(BlockTest, PatternReach)
{
    // The reach is the stride sum times the step limit, capped by the third argument. No pattern,
    // or one with no forward stride, reaches 2047; {3} reaches 3 * 2047 = 6141; a stride of
    // 1000000000 is held to 100000.
    EXPECT_EQ(patternReach({}, 2047, 100000), 2047u);
    EXPECT_EQ(patternReach({3}, 2047, 100000), 6141u);
    EXPECT_EQ(patternReach({0, -4}, 2047, 100000), 2047u);
    EXPECT_EQ(patternReach({1000000000}, 2047, 100000), 100000u);
}

}  // namespace
