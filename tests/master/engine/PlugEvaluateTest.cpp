// The macro evaluation of a publication: step factors on the keys, the
// shares of the global and the scale macros per step, Transpose and Scale
// morph.
#include "tests/master/engine/PlugTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// The snap search stops after 1 ms; under a loaded sanitizer build that can
// cut a search short in one instance and not in another. These tests compare
// instances, so their searches run to the end.
class UnhurriedPlug : public Plug {
public:
    using Plug::Plug;
    int32_t snapTimeLimitMs() override { return 60000; }
};

class PlugEvaluate : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = std::make_unique<UnhurriedPlug>(nullptr);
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
    // What an instance loaded from the state saved now publishes.
    std::array<double, kNumKeys> reopened()
    {
        void* data = nullptr;
        const int32_t size = plug->getChunk(&data, false);
        std::string state(static_cast<const char*>(data), static_cast<size_t>(size));
        auto fresh = std::make_unique<UnhurriedPlug>(nullptr);
        waitForWorker(*fresh);
        EXPECT_NE(fresh->setChunk(state.data(), size, false), 0);
        waitForWorker(*fresh);
        return publishedTable(*fresh);
    }
    // The largest difference in cents between two tables.
    static double worstCents(const std::array<double, kNumKeys>& a, const std::array<double, kNumKeys>& b)
    {
        double worst = 0.0;
        for (size_t k = 0; k < kNumKeys; ++k) worst = std::max(worst, std::fabs(1200.0 * std::log2(a[k] / b[k])));
        return worst;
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

// Records the whole-tuning factor that readers see whenever the value of
// one macro parameter is asked for, as the evaluation does in between the
// macros' factors.
class FactorReadingPlug : public Plug {
public:
    FactorReadingPlug() : Plug(nullptr) {}
    double parameterPlainValue(int64_t index) override
    {
        if (index == watched.load()) {
            std::lock_guard<std::mutex> lock(seenMutex);
            seen.push_back(referenceFactor.load());
        }
        return Plug::parameterPlainValue(index);
    }
    std::vector<double> takeSeen()
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        return std::exchange(seen, {});
    }
    std::atomic<int64_t> watched{-1};

private:
    std::mutex seenMutex;
    std::vector<double> seen;
};

TEST_F(PlugEvaluate, ReadersSeeTheWholeFactorOfAPublicationNeverPartOfIt)
{
    auto reading = std::make_unique<FactorReadingPlug>();
    FactorReadingPlug& watcher = *reading;
    plug = std::move(reading);
    waitForWorker(*plug);
    // The scale's Transpose (one step, rotated) is evaluated before the
    // global one (two steps, factor only).
    addMacro(0, kMacroTypeTranspose, 65.0f / 127.0f, [](Macro& transpose) { transpose.transposeType = 0; });
    addMacro(-1, kMacroTypeTranspose, 66.0f / 127.0f, [](Macro& transpose) { transpose.transposeType = 2; });
    const double whole = plug->referenceFactor.load();
    ASSERT_NEAR(whole, std::exp2(3.0 / 12.0), 1e-9);

    watcher.watched = plug->scaleAt(0)->macros.paramOffset;
    publish();
    const std::vector<double> seen = watcher.takeSeen();
    ASSERT_FALSE(seen.empty());  // the rotation asked during the evaluation
    for (double factor : seen) EXPECT_EQ(factor, whole);
    EXPECT_EQ(plug->referenceFactor.load(), whole);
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

// A Switch or a Bend macro on step 3 (step index 2) with a macro after it
// that keeps a table built from the steps before it (Snap to ratio, Scale
// morph), in the global list or the active scale's. The table follows its
// input as it is now, whatever moved it (a switch value typed, a move to a
// position without a value, a Bend's amount, a step toggled in a Bend's step
// group, a step group inserted or removed), and every publication equals what
// an instance loaded from the state at that moment publishes.
enum TableStepKind {
    switchAdded,   // a Switch first in the list, with a destination on step 3
    bendAdded,     // a Bend first in the list, its step group 0 moving step 3 by arg / den
    position,      // the first macro's parameter at plain value arg
    value,         // the switch's value at position 0 typed as arg / den
    amount,        // the Bend's step group 0 set to arg / den
    toggled,       // step index arg toggled in the Bend's step group 0
    groupAdded,    // a step group moving step 3 by arg / den inserted as the Bend's group 1
    groupRemoved,  // the Bend's group 1 removed
    snapAdded,     // a Snap to ratio second in the list (prime limit 7, max error 50 cents)
    morphAdded,    // a per-step Scale morph second in the list, towards the active scale itself
    secondFader,   // the second macro's parameter at normalised arg
};

struct TableStep {
    TableStepKind kind;
    double arg;
    double den;
    double cents;  // step 3 as published
};

struct TableCase {
    const char* name;
    std::vector<TableStep> steps;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

const TableCase tableCases[] = {
    {"SwitchThenSnap",
     {
         {switchAdded, 0, 1, 300.0},
         {position, 0, 1, 300.0},
         {value, 5, 4, 386.31},
         {position, 1, 1, 300.0},
         {position, 0, 1, 386.31},
         {value, 6, 5, 315.64},
         {position, 1, 1, 300.0},
         {position, 0, 1, 315.64},
         {position, 1, 1, 300.0},
         {snapAdded, 0, 1, 300.0},
         {secondFader, 0.99, 1, 315.48},
         {position, 0, 1, 315.64},
         {position, 1, 1, 315.48},
         {position, 0, 1, 315.64},
         {value, 5, 4, 386.31},
         {position, 1, 1, 315.48},
         {position, 0, 1, 386.31},
         {position, 1, 1, 315.48},
     }},
    {"BendAmountThenSnap",
     {
         {bendAdded, 25, 24, 300.0},
         {position, 127, 1, 370.67},
         {snapAdded, 0, 1, 370.67},
         {secondFader, 0.99, 1, 386.15},
         {amount, 1, 1, 315.48},
         {amount, 10, 9, 497.88},
         {amount, 25, 24, 386.15},
         {position, 0, 1, 315.48},
         {position, 127, 1, 386.15},
     }},
    {"BendStepToggledThenSnap",
     {
         {bendAdded, 25, 24, 300.0},
         {position, 127, 1, 370.67},
         {snapAdded, 0, 1, 370.67},
         {secondFader, 0.99, 1, 386.15},
         {toggled, 2, 1, 315.48},
         {toggled, 4, 1, 315.48},
         {toggled, 2, 1, 386.15},
     }},
    {"BendGroupInsertedAndRemovedThenSnap",
     {
         {bendAdded, 25, 24, 300.0},
         {position, 127, 1, 370.67},
         {snapAdded, 0, 1, 370.67},
         {secondFader, 0.99, 1, 386.15},
         {groupAdded, 10, 9, 497.88},
         {groupRemoved, 0, 1, 386.15},
         {groupAdded, 1, 1, 315.48},
         {groupRemoved, 0, 1, 386.15},
     }},
    {"SwitchThenMorph",
     {
         {switchAdded, 0, 1, 300.0},
         {position, 0, 1, 300.0},
         {value, 5, 4, 386.31},
         {morphAdded, 0, 1, 386.31},
         {secondFader, 0.5, 1, 343.16},
         {value, 6, 5, 307.82},
         {position, 1, 1, 300.0},
         {position, 0, 1, 307.82},
         {value, 5, 4, 343.16},
     }},
    {"BendAmountThenMorph",
     {
         {bendAdded, 25, 24, 300.0},
         {position, 127, 1, 370.67},
         {morphAdded, 0, 1, 370.67},
         {secondFader, 0.5, 1, 335.34},
         {amount, 1, 1, 300.0},
         {amount, 10, 9, 391.2},
         {amount, 25, 24, 335.34},
     }},
};

class TableAfterMacro : public PlugEvaluate, public ::testing::WithParamInterface<std::tuple<int, TableCase>> {
protected:
    int list() const { return std::get<0>(GetParam()); }
    int32_t parameter(int m) const { return (list() < 0 ? kGlobalMacroParamOffset : kScaleMacroParamOffset) + m; }
    void insert(int at, int32_t type)
    {
        auto e = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, list(), at);
        e->type = type;
        post(*plug, std::move(e));
    }
    std::unique_ptr<MacroEDLEntry> edit(int32_t action, int32_t group)
    {
        auto e = std::make_unique<MacroEDLEntry>(action, list(), 0);
        e->stepModIndex = group;
        return e;
    }
    void insertGroup(int32_t at, double num, double den)
    {
        auto e = edit(MacroEDLEntry::kInsertRatioMod, at);
        e->ratioMods.push_back(std::make_unique<StepMod>(StepMod{Ratio{num, den}, {2}}));
        post(*plug, std::move(e));
    }
    void apply(const TableStep& step)
    {
        switch (step.kind) {
            case switchAdded: {
                insert(0, kMacroTypeSwitch);
                auto e = edit(MacroEDLEntry::kInsertDiscreteRatioMod, 0);
                e->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>());
                e->discreteRatioMods.back()->step = 2;
                post(*plug, std::move(e));
                return;
            }
            case bendAdded:
                insert(0, kMacroTypeBend);
                insertGroup(0, step.arg, step.den);
                return;
            case position:
                plug->setParameter(parameter(0), plug->toNormalised(parameter(0), static_cast<float>(step.arg)));
                waitForWorker(*plug);
                return;
            case value:
            case amount: {
                auto e =
                    edit(step.kind == value ? MacroEDLEntry::kRatioModDiscreteVal : MacroEDLEntry::kRatioModAmt, 0);
                e->discreteValIndex = 0;  // the switch stands at 0 whenever a value is typed here
                e->value = step.arg;
                e->value2 = step.den;
                post(*plug, std::move(e));
                return;
            }
            case toggled: {
                auto e = edit(MacroEDLEntry::kRatioModRatioIndex, 0);
                e->value = step.arg;
                post(*plug, std::move(e));
                return;
            }
            case groupAdded: insertGroup(1, step.arg, step.den); return;
            case groupRemoved: {
                auto e = edit(MacroEDLEntry::kRemoveRatioMod, 1);
                e->value = 1;
                post(*plug, std::move(e));
                return;
            }
            case snapAdded: insert(1, kMacroTypeSnapToRatio); return;
            case morphAdded: insert(1, kMacroTypeScaleMorph); return;
            case secondFader:
                plug->setParameter(parameter(1), static_cast<float>(step.arg));
                waitForWorker(*plug);
                return;
        }
    }
};

TEST_P(TableAfterMacro, EveryPublicationIsWhatTheMacrosGiveNowAndWhatTheStateReopensTo)
{
    int n = 0;
    for (const TableStep& step : std::get<1>(GetParam()).steps) {
        apply(step);
        const auto table = publishedTable(*plug);
        EXPECT_NEAR(1200.0 * std::log2(table[63] / table[60]), step.cents, 0.01) << "step " << n;
        EXPECT_LT(worstCents(table, reopened()), 1e-6) << "step " << n;
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, TableAfterMacro,
                         ::testing::Combine(::testing::Values(-1, 0), ::testing::ValuesIn(tableCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) < 0 ? "Global" : "Scale") +
                                    std::get<1>(info.param).name;
                         });

// A Snap to ratio macro at full amount (prime limit 7, max error 50 cents)
// alone in the global list or the active scale's, one of its own settings
// changed by the record the editor posts: its snapped ratios follow the
// setting at once, though no step moved, and the publication is what the
// state reopens to.
struct SnapSettingCase {
    const char* name;
    std::function<EDLEntryPtr(int list)> record;
};

void PrintTo(const SnapSettingCase& c, std::ostream* os) { *os << c.name; }

const SnapSettingCase snapSettingCases[] = {
    {"PrimeLimit", [](int list) { return std::make_unique<MacroParamEDLEntry>(list, 0, kMacroSnapPrimeLimit, 3.0); }},
    {"MaxError",
     [](int list) { return std::make_unique<MacroIntervalParamEDLEntry>(list, 0, kMacroSnapError, 1.002, 1.0); }},
    {"TenneyHeight",
     [](int list) { return std::make_unique<MacroParamEDLEntry>(list, 0, kMacroSnapTenneyHeight, 2.0); }},
    {"PrimeTable",
     [](int list) {
         auto e = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, kMacroSnapPrimeTableMaxExp, list, 0);
         e->paramChanges = {{0, 1.0}, {1, 1.0}, {2, 1.0}};
         return e;
     }},
};

class SnapSetting : public PlugEvaluate, public ::testing::WithParamInterface<std::tuple<int, SnapSettingCase>> {};

TEST_P(SnapSetting, ASettingChangedResnapsEveryStepAsTheReopenedStateDoes)
{
    const int list = std::get<0>(GetParam());
    addMacro(list, kMacroTypeSnapToRatio, 1.0f, [](Macro& m) {
        m.primeLimit = 7;
        m.convertError = Ratio{kDefaultConvertError, 1.0};
    });
    const auto before = publishedTable(*plug);
    ASSERT_LT(worstCents(before, reopened()), 1e-6);
    post(*plug, std::get<1>(GetParam()).record(list));
    const auto after = publishedTable(*plug);
    EXPECT_LT(worstCents(after, reopened()), 1e-6);
    EXPECT_GT(worstCents(after, before), 0.1);  // the setting changes what the steps snap to
}

INSTANTIATE_TEST_SUITE_P(Lists, SnapSetting,
                         ::testing::Combine(::testing::Values(-1, 0), ::testing::ValuesIn(snapSettingCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) < 0 ? "Global" : "Scale") +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
