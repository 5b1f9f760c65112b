// The macro evaluation of a publication: step factors on the keys, the
// shares of the global and the scale macros per step, Transpose and Scale
// morph.
#include "tests/master/engine/PlugTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class PlugEvaluate : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = std::make_unique<Plug>(nullptr);
        waitForWorker(*plug);
        std::lock_guard<Scale> lock(*plug->activeScale());
        scaleFreqs = plug->activeScale()->definition.freqs;
    }
    // Inserts a macro of the type at the front of the global list (scale -1)
    // or of scale's list, sets it up and publishes with its parameter at value.
    Macro& addMacro(int scale, int32_t type, float value, const std::function<void(Macro&)>& setUp)
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, scale, 0);
        insert->type = type;
        post(*plug, std::move(insert));
        Macros& list = scale < 0 ? plug->macros : plug->scaleAt(scale)->macros;
        Macro& macro = *list.macros[0];
        {
            EDLHold hold(*plug);
            hold.waitForExclusive();
            setUp(macro);
            list.recountTypes();
        }
        plug->setParameter(static_cast<int32_t>(list.paramOffset), value);
        waitForWorker(*plug);
        publish();
        return macro;
    }
    void publish()
    {
        plug->requestTuningUpdate(false, -2, -1, -1, false);
        post(*plug, makePlainEntry(kEDLForcedPublishRequest));
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug;
    std::array<double, kNumKeys> scaleFreqs{};
};

TEST_F(PlugEvaluate, WithoutMacrosTheTableIsTheScalesOwnAndEveryStepReadsOne)
{
    publish();
    EXPECT_EQ(publishedTable(*plug), scaleFreqs);
    for (int n : {-1, 0, 5, 12, 13}) EXPECT_EQ(plug->stepMacroAdjustment(n), 1.0) << n;
}

TEST_F(PlugEvaluate, PeriodFactorAppliesOncePerWholePeriodFromTheTonic)
{
    std::array<double, kNumKeys> table{};
    table.fill(1.0);
    std::vector<double> factors(13, 1.0);
    factors.back() = 2.0;
    plug->applyStepFactors(table.data(), factors, 1.0);
    EXPECT_DOUBLE_EQ(table[72], 2.0);
    EXPECT_DOUBLE_EQ(table[84], 4.0);
    EXPECT_DOUBLE_EQ(table[48], 0.5);
    EXPECT_DOUBLE_EQ(table[60], 1.0);
    EXPECT_DOUBLE_EQ(table[71], 1.0);
}

TEST_F(PlugEvaluate, UnmappedKeysCopyTheMappedKeyBelowOrTheFirstMappedKey)
{
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        std::lock_guard<Scale> lock(*plug->activeScale());
        plug->activeScale()->setMappingEntry(0, -1, true);  // keys 0, 12, ..., 60 unmapped
    }
    waitForWorker(*plug);
    std::array<double, kNumKeys> table{};
    for (int k = 0; k < kNumKeys; ++k) table[static_cast<size_t>(k)] = k;
    plug->applyStepFactors(table.data(), std::vector<double>(13, 1.0), 3.0);
    EXPECT_DOUBLE_EQ(table[0], 3.0);  // below the first mapped key (1): its value
    EXPECT_DOUBLE_EQ(table[1], 3.0);
    EXPECT_DOUBLE_EQ(table[12], 33.0);  // the key below it, as just written
    EXPECT_DOUBLE_EQ(table[60], 177.0);
}

struct ShareCase {
    int scale;  // -1 the global list, 0 the active scale's
    double global;
    double own;
};

class BendShares : public PlugEvaluate, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(BendShares, ABendOfStepOneMovesItsKeysAndLandsInItsListsShare)
{
    addMacro(GetParam().scale, kMacroTypeBend, 1.0f, [](Macro& bend) {
        bend.stepMods = {StepMod{Ratio{3.0, 2.0}, {0}}};
    });
    const auto table = publishedTable(*plug);
    EXPECT_NEAR(table[61], scaleFreqs[61] * 1.5, 1e-9);
    EXPECT_NEAR(table[73], scaleFreqs[73] * 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(table[62], scaleFreqs[62]);
    EXPECT_NEAR(plug->stepGlobalMacroAdjustment(1), GetParam().global, 1e-12);
    EXPECT_NEAR(plug->stepScaleMacroAdjustment(1), GetParam().own, 1e-12);
    EXPECT_NEAR(plug->stepMacroAdjustment(1), 1.5, 1e-12);
    EXPECT_EQ(plug->stepMacroAdjustment(2), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Lists, BendShares, ::testing::Values(ShareCase{-1, 1.5, 1.0}, ShareCase{0, 1.0, 1.5}));

TEST_F(PlugEvaluate, TransposeRotationAtPlain64ChangesNothing)
{
    addMacro(-1, kMacroTypeTranspose, 64.0f / 127.0f, [](Macro& transpose) { transpose.transposeType = 1; });
    EXPECT_EQ(publishedTable(*plug), scaleFreqs);
}

TEST_F(PlugEvaluate, TransposeRotationOneStepReRootsOnTheFirstStep)
{
    // 12-TET: re-rooting on any step gives the same intervals.
    addMacro(-1, kMacroTypeTranspose, 65.0f / 127.0f, [](Macro& transpose) { transpose.transposeType = 1; });
    const auto table = publishedTable(*plug);
    for (int k : {48, 60, 61, 71, 72})
        EXPECT_NEAR(table[static_cast<size_t>(k)], scaleFreqs[static_cast<size_t>(k)], 1e-6);
}

TEST_F(PlugEvaluate, ScaleMorphHalfwayToAScaleOfJustSteps)
{
    // Scale 1: step 4 (index 3) is 5/4; the active scale 0 stays 12-TET.
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    post(*plug, std::move(insert));
    plug->idle();  // the Scale parameter follows the inserted scale
    waitForWorker(*plug);
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        std::lock_guard<Scale> lock(*plug->scaleAt(1));
        plug->scaleAt(1)->setStepRatio(3, 0, 5.0, 4.0);
        plug->scaleAt(1)->update();
    }
    plug->setParameter(kParamScale, plug->toNormalised(kParamScale, 0.0f));
    plug->setParameter(kParamMorphScale, plug->toNormalised(kParamMorphScale, 1.0f));  // morph scale 1
    waitForWorker(*plug);
    ASSERT_EQ(plug->activeIndex.load(), 0);
    ASSERT_EQ(plug->morphIndex.load(), 1);
    addMacro(-1, kMacroTypeScaleMorph, 0.5f, [](Macro& morph) { morph.scaleMorphType = 0; });
    const double tet = std::pow(2.0, 4.0 / 12.0);
    const double expected = std::sqrt(1.25 / tet);  // half of the interval between the two
    EXPECT_NEAR(publishedTable(*plug)[64], scaleFreqs[64] * expected, 1e-6);
    EXPECT_NEAR(plug->stepMacroAdjustment(4), expected, 1e-9);
    EXPECT_DOUBLE_EQ(publishedTable(*plug)[62], scaleFreqs[62]);
}

// A Switch macro on step 3 (step index 2) with a Snap to ratio macro after
// it, in the global list or the active scale's. The snap follows the
// switch's target as it is now, whatever moved it (a value typed for the
// current position, a move to a position without a value), and every
// publication equals what an instance loaded from the state at that moment
// publishes.
class SwitchThenSnap : public PlugEvaluate, public ::testing::WithParamInterface<int> {
protected:
    enum Kind { position, value, snapAdded, snapFader };
    struct Step {
        Kind kind;
        double arg;    // the position, the fader's value or a value's numerator
        double den;    // a value's denominator
        double cents;  // step 3 as published
    };

    int32_t parameter(int m) const { return (GetParam() < 0 ? kGlobalMacroParamOffset : kScaleMacroParamOffset) + m; }
    void insert(int at, int32_t type)
    {
        auto e = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, GetParam(), at);
        e->type = type;
        post(*plug, std::move(e));
    }
    void apply(const Step& step)
    {
        switch (step.kind) {
            case position:
                plug->setParameter(parameter(0), plug->toNormalised(parameter(0), static_cast<float>(step.arg)));
                waitForWorker(*plug);
                return;
            case value: {
                auto e = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kRatioModDiscreteVal, GetParam(), 0);
                e->stepModIndex = 0;
                e->discreteValIndex = 0;  // the switch stands at 0 whenever a value is typed here
                e->value = step.arg;
                e->value2 = step.den;
                post(*plug, std::move(e));
                return;
            }
            case snapAdded: insert(1, kMacroTypeSnapToRatio); return;  // prime limit 7, max error 50 cents
            case snapFader:
                plug->setParameter(parameter(1), static_cast<float>(step.arg));
                waitForWorker(*plug);
                return;
        }
    }
    std::array<double, kNumKeys> reopened()
    {
        void* data = nullptr;
        const int32_t size = plug->getChunk(&data, false);
        std::string state(static_cast<const char*>(data), static_cast<size_t>(size));
        auto fresh = std::make_unique<Plug>(nullptr);
        waitForWorker(*fresh);
        EXPECT_NE(fresh->setChunk(state.data(), size, false), 0);
        waitForWorker(*fresh);
        return publishedTable(*fresh);
    }
};

TEST_P(SwitchThenSnap, EveryPublicationIsWhatTheMacrosGiveNowAndWhatTheStateReopensTo)
{
    insert(0, kMacroTypeSwitch);
    auto destination = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, GetParam(), 0);
    destination->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>());
    destination->discreteRatioMods.back()->step = 2;
    post(*plug, std::move(destination));
    const Step steps[] = {
        {position, 0, 1, 300.0},  {value, 5, 4, 386.31},        {position, 1, 1, 300.0},  {position, 0, 1, 386.31},
        {value, 6, 5, 315.64},    {position, 1, 1, 300.0},      {position, 0, 1, 315.64}, {position, 1, 1, 300.0},
        {snapAdded, 0, 1, 300.0}, {snapFader, 0.99, 1, 315.48}, {position, 0, 1, 315.64}, {position, 1, 1, 315.48},
        {position, 0, 1, 315.64}, {value, 5, 4, 386.31},        {position, 1, 1, 315.48}, {position, 0, 1, 386.31},
        {position, 1, 1, 315.48},
    };
    int n = 0;
    for (const Step& step : steps) {
        apply(step);
        const auto table = publishedTable(*plug);
        EXPECT_NEAR(1200.0 * std::log2(table[63] / table[60]), step.cents, 0.01) << "step " << n;
        const auto expected = reopened();
        double worst = 0.0;  // cents
        for (size_t k = 0; k < kNumKeys; ++k)
            worst = std::max(worst, std::fabs(1200.0 * std::log2(table[k] / expected[k])));
        EXPECT_LT(worst, 1e-6) << "step " << n;
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, SwitchThenSnap, ::testing::Values(-1, 0));

}  // namespace
