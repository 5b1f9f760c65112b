// Changes of one macro (kind 25) on the worker, with their undo.
#include "tests/master/engine/PlugTestSupport.h"

#include <cmath>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class PlugMacroEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = kMacroTypeSwitch;
        post(*plug, std::move(insert));
        plug->clearHistories();
    }
    Macro& macro() { return *plug->macros.macroAt(0); }
    void edit(int32_t action, double value, double value2 = 0.0, int stepModIndex = 0, int midiControl = 0)
    {
        auto e = std::make_unique<MacroEDLEntry>(action, -1, 0);
        e->value = value;
        e->value2 = value2;
        e->stepModIndex = stepModIndex;
        e->midiControl = midiControl;
        post(*plug, std::move(e));
    }
    void undo() { post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false)); }
    void redo() { post(*plug, std::make_unique<EDLEntry>(kEDLRedo, false)); }
    // A Bend in the active scale's own list.
    Macro& ownMacro()
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, 0, 0);
        insert->type = kMacroTypeBend;
        post(*plug, std::move(insert));
        return *plug->scaleAt(0)->macros.macroAt(0);
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
};

TEST_F(PlugMacroEdit, TypeOutOfRangeChangesNothing)
{
    edit(MacroEDLEntry::kType, 10);
    EXPECT_EQ(macro().type, kMacroTypeSwitch);
    EXPECT_TRUE(plug->undoHistory.empty());
    edit(MacroEDLEntry::kType, kMacroTypeBend);
    EXPECT_EQ(macro().type, kMacroTypeBend);
    undo();
    EXPECT_EQ(macro().type, kMacroTypeSwitch);
}

// A value that is no finite number, or no whole number a field can hold,
// changes nothing and leaves no undo step, whatever the action.
TEST_F(PlugMacroEdit, ValuesThatAreNoNumberChangeNothing)
{
    using E = MacroEDLEntry;
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        int32_t action;
        double value, value2;
        int midiControl;
    } cases[] = {
        {E::kType, nan, 0, 0},           {E::kType, kMacroTypeBend, nan, 0}, {E::kType, kMacroTypeBend, 1e300, 0},
        {E::kOp, nan, 0, 0},             {E::kMidi, nan, 0, 5},              {E::kMidi, 60, -inf, 3},
        {E::kRatioModRatioIndex, nan, 0, 0}, {E::kRandomStep, 1e20, 0, 0},   {E::kRandomRegen, nan, 0, 0},
        {E::kRandomRegen, 2, nan, 0},    {E::kResetDriftMidi, inf, 0, 0},    {E::kParallel, nan, 0, 0},
        {E::kRatioModAmt, nan, 1, 0},    {E::kRemoveRatioMod, 1e300, 0, 0},
    };
    auto insert = std::make_unique<E>(E::kInsertRatioMod, -1, 0);
    insert->ratioMods.push_back(std::make_unique<StepMod>());
    post(*plug, std::move(insert));
    plug->clearHistories();
    const auto fields = [this] {
        const Macro& m = macro();
        return std::vector<double>{double(m.type), double(m.macroOperator), double(m.midiControl), double(m.midiCC),
                                   double(m.stepCC), double(m.regenTrigger), double(m.regenMidi),
                                   double(m.resetDriftTrigger), double(m.resetDriftMidi),
                                   double(m.randomModSteps.size()), double(m.stepMods.size()),
                                   double(m.stepMods[0].steps.size()), m.stepMods[0].amount.value(),
                                   double(plug->macros.parallel)};
    };
    const std::vector<double> before = fields();
    for (const Case& c : cases) {
        edit(c.action, c.value, c.value2, 0, c.midiControl);
        EXPECT_EQ(fields(), before) << E::actionName(c.action) << " " << c.value << " " << c.value2;
        EXPECT_TRUE(plug->undoHistory.empty()) << E::actionName(c.action) << " " << c.value << " " << c.value2;
        plug->clearHistories();
    }
}

TEST_F(PlugMacroEdit, StepToggleAndModulationLists)
{
    auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
    for (int i = 0; i < 3; ++i) {
        auto mod = std::make_unique<StepMod>();
        mod->steps = i == 0 ? std::vector<int32_t>{1, 5} : std::vector<int32_t>{};
        insert->ratioMods.push_back(std::move(mod));
    }
    post(*plug, std::move(insert));
    ASSERT_EQ(macro().stepMods.size(), 3u);
    edit(MacroEDLEntry::kRatioModRatioIndex, 3);
    EXPECT_EQ(macro().stepMods[0].steps, (std::vector<int32_t>{1, 3, 5}));
    edit(MacroEDLEntry::kRatioModRatioIndex, 3);
    EXPECT_EQ(macro().stepMods[0].steps, (std::vector<int32_t>{1, 5}));
    const size_t steps = plug->undoHistory.size();
    edit(MacroEDLEntry::kRemoveRatioMod, 3, 0, 1);
    EXPECT_EQ(macro().stepMods.size(), 3u);
    EXPECT_EQ(plug->undoHistory.size(), steps);
    edit(MacroEDLEntry::kRemoveRatioMod, 2, 0, 1);
    EXPECT_EQ(macro().stepMods.size(), 1u);
    undo();
    EXPECT_EQ(macro().stepMods.size(), 3u);
}

// A macro holds at most one Bend group, or Switch destination, for each
// step a scale can have: an insert that would pass that changes nothing.
TEST_F(PlugMacroEdit, InsertsStopAtOneDestinationPerStep)
{
    for (const bool discrete : {false, true}) {
        int32_t nextStep = 0;  // a Switch destination each on a step of its own
        const auto insert = [this, discrete, &nextStep](size_t n) {
            auto e = std::make_unique<MacroEDLEntry>(
                discrete ? MacroEDLEntry::kInsertDiscreteRatioMod : MacroEDLEntry::kInsertRatioMod, -1, 0);
            for (size_t i = 0; i < n; ++i) {
                if (discrete) {
                    e->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>());
                    e->discreteRatioMods.back()->step = nextStep++;
                } else {
                    e->ratioMods.push_back(std::make_unique<StepMod>(StepMod{Ratio{9, 8}, {1}}));
                }
            }
            post(*plug, std::move(e));
        };
        const auto count = [this, discrete] {
            return discrete ? macro().discreteStepMods.size() : macro().stepMods.size();
        };
        insert(kMaxMacroDestinations - 1);
        ASSERT_EQ(count(), kMaxMacroDestinations - 1) << discrete;
        const size_t steps = plug->undoHistory.size();
        insert(2);
        EXPECT_EQ(count(), kMaxMacroDestinations - 1) << discrete;
        EXPECT_EQ(plug->undoHistory.size(), steps) << discrete;
        insert(1);
        EXPECT_EQ(count(), kMaxMacroDestinations) << discrete;
        insert(1);
        EXPECT_EQ(count(), kMaxMacroDestinations) << discrete;
    }
}

// A Switch macro keeps one destination per step (a stored macro merges
// two): an insert onto a step taken, or onto one step twice, and a move of
// a destination onto another's step change nothing and add no undo step.
TEST_F(PlugMacroEdit, ASwitchStepTakesOneDestination)
{
    const auto insert = [this](std::vector<int32_t> steps, int at) {
        auto e = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
        e->stepModIndex = at;
        for (const int32_t s : steps) {
            e->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>());
            e->discreteRatioMods.back()->step = s;
            e->discreteRatioMods.back()->values.set(0, Ratio{double(s + 2), 1.0});
        }
        post(*plug, std::move(e));
    };
    const auto steps = [this] {
        std::vector<int32_t> out;
        for (const DiscreteStepMod& mod : macro().discreteStepMods) out.push_back(mod.step);
        return out;
    };
    insert({3, 5}, 0);
    ASSERT_EQ(steps(), (std::vector<int32_t>{3, 5}));
    const size_t history = plug->undoHistory.size();
    struct Case {
        std::vector<int32_t> added;
        int at;
    };
    for (const Case& c : {Case{{3}, 2}, Case{{5}, 0}, Case{{7, 3}, 1}, Case{{8, 8}, 2}}) {
        insert(c.added, c.at);
        EXPECT_EQ(steps(), (std::vector<int32_t>{3, 5})) << c.added.front();
        EXPECT_EQ(plug->undoHistory.size(), history) << c.added.front();
    }
    edit(MacroEDLEntry::kRatioModDiscreteRatioIndex, 5, 0, 0);
    EXPECT_EQ(steps(), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(plug->undoHistory.size(), history);
    EXPECT_EQ(macro().discreteStepMods[0].values[0].num, 5.0);
    // Free steps are taken, and a destination may be set to its own step.
    insert({7, 8}, 2);
    edit(MacroEDLEntry::kRatioModDiscreteRatioIndex, 3, 0, 0);
    edit(MacroEDLEntry::kRatioModDiscreteRatioIndex, 4, 0, 0);
    EXPECT_EQ(steps(), (std::vector<int32_t>{4, 5, 7, 8}));
    EXPECT_EQ(plug->undoHistory.size(), history + 3);
}

// Steps dropped on a Randomise macro replace its random steps while the
// editor copies the macro under the list's lock (run under the thread
// sanitizer too); the last drop stands.
TEST_F(PlugMacroEdit, RandomStepsDroppedWhileTheEditorCopiesTheMacro)
{
    for (int32_t i = 0; i < 200; ++i) {
        auto drop = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kRandomStepDrop, -1, 0);
        auto mod = std::make_unique<StepMod>();
        mod->steps = {i % 12, (i + 1) % 12};
        drop->ratioMods.push_back(std::move(mod));
        plug->postEntry(std::move(drop));
        std::lock_guard<std::mutex> lock(plug->macros.mutex);
        const Macro copy(*plug->macros.macros[0]);
        EXPECT_LE(copy.randomModSteps.size(), 2u);
    }
    waitForWorker(*plug);
    EXPECT_EQ(macro().randomModSteps, (std::vector<int32_t>{7, 8}));
}

TEST_F(PlugMacroEdit, MidiModeASwitchCannotTake)
{
    const int32_t before = macro().midiControl;
    edit(MacroEDLEntry::kMidi, 10, 0, 0, 4);
    EXPECT_EQ(macro().midiControl, before);
    EXPECT_TRUE(plug->undoHistory.empty());
    edit(MacroEDLEntry::kMidi, 20, 0x00800080, 0, 3);
    EXPECT_EQ(macro().midiControl, 3);
    EXPECT_EQ(macro().midiCC, 20);
    undo();
    EXPECT_EQ(macro().midiControl, before);
}

TEST_F(PlugMacroEdit, ParallelOnAnotherScaleRequestsNoPublication)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    post(*plug, std::move(insert));
    post(*plug, std::make_unique<ScaleEDLEntry>(0, 0));
    const size_t requests = plug->tuningRequests.size_approx();
    auto parallel = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kParallel, 1, -1);
    parallel->value = 1;
    post(*plug, std::move(parallel));
    std::lock_guard<Scale> lock(*plug->scaleAt(1));
    EXPECT_TRUE(plug->scaleAt(1)->macros.parallel);
    EXPECT_EQ(plug->tuningRequests.size_approx(), requests);
}

// The step references of a macro: bend amounts, switch values, random steps.
struct References {
    std::vector<std::vector<int32_t>> bends;
    std::vector<int32_t> switches;
    std::vector<int32_t> random;
    bool operator==(const References&) const = default;
};

void set(Macro& m, const References& r)
{
    m.stepMods.clear();
    for (const auto& steps : r.bends) m.stepMods.push_back({Ratio{9, 8}, steps});
    m.discreteStepMods.clear();
    for (int32_t step : r.switches) m.discreteStepMods.emplace_back().step = step;
    m.randomModSteps = r.random;
}

References read(const Macro& m)
{
    References r;
    for (const StepMod& mod : m.stepMods) r.bends.push_back(mod.steps);
    for (const DiscreteStepMod& mod : m.discreteStepMods) r.switches.push_back(mod.step);
    r.random = m.randomModSteps;
    return r;
}

}  // namespace

// Steps removed from or inserted into the active scale take the macros'
// step references with them, in its own list and the global one: a bend
// on a step still bends that step, and one undo or redo puts back exactly
// what was there.
TEST_F(PlugMacroEdit, StepReferencesFollowInsertedAndRemovedSteps)
{
    Macro& own = ownMacro();
    // Twelve steps (data indexes 0..11, the period 11).
    const References start{{{4}, {2}, {3, 6}, {}}, {2, 6, 11}, {3, 7}};
    set(macro(), start);
    set(own, start);
    plug->clearHistories();

    auto remove = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kRemove, 0);
    remove->ratios = {{2, 1, 1}, {3, 1, 1}};
    post(*plug, std::move(remove));
    const References removed{{{2}, {4}, {}}, {4, 9}, {5}};
    EXPECT_EQ(read(macro()), removed) << "global";
    EXPECT_EQ(read(own), removed) << "the scale's own";
    undo();
    EXPECT_EQ(read(macro()), start);
    EXPECT_EQ(read(own), start);
    redo();
    EXPECT_EQ(read(macro()), removed);
    EXPECT_EQ(read(own), removed);

    auto insert = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleTable, 0);
    insert->ratios = {{2, 1, 1}};
    post(*plug, std::move(insert));
    const References inserted{{{3}, {5}, {}}, {5, 10}, {6}};
    EXPECT_EQ(read(macro()), inserted);
    undo();
    EXPECT_EQ(read(own), removed);
}

// Putting the active scale's steps in pitch order, or starting it from
// another step, takes the macros' step references along: each names the
// step that holds the same ratio (divided by the new tonic when a step
// below 1/1 becomes it; a reference to that step goes, as no step holds it).
// Undo puts back exactly what was there and redo moves them again.
TEST_F(PlugMacroEdit, StepReferencesFollowRearrangeAndSetMode)
{
    struct Case {
        const char* name;
        std::vector<Ratio> steps;  // the last is the period
        int mode;                  // table step of "Set mode", or -1 for Rearrange
        References before, after;
        std::vector<double> result;
    };
    const Case cases[] = {
        {"rearrange",
         {{5, 4}, {9, 8}, {3, 2}, {4, 3}, {2, 1}},
         -1,
         {{{0, 2}, {3}}, {1, 3}, {0, 4}},
         {{{1, 3}, {2}}, {0, 2}, {1, 4}},
         {9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 2.0}},
        {"rearrange onto a new tonic",
         {{5, 4}, {3, 4}, {1, 2}, {2, 1}},
         -1,
         {{{2}, {0, 2}}, {2, 1}, {2, 3}},
         {{{2}}, {0}, {3}},
         {3.0 / 2, 2.0, 5.0 / 2, 4.0}},
        {"set mode",
         {{9, 8}, {5, 4}, {4, 3}, {3, 2}, {2, 1}},
         2,
         {{{1}, {0, 4}}, {2}, {3}},
         {{{4}, {3, 2}}, {0}, {1}},
         {16.0 / 15, 6.0 / 5, 8.0 / 5, 9.0 / 5, 2.0}},
    };
    Macro& own = ownMacro();
    ScaleHandle& scale = plug->scaleAt(0);
    const auto values = [&scale] {
        std::lock_guard<Scale> lock(*scale);
        std::vector<double> v;
        for (int i = 0; i < scale->definition.octsize; ++i) v.push_back(scale->stepIndexRatio(i).value());
        return v;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<Scale> lock(*scale);
            scale->setNumSteps(static_cast<int>(c.steps.size()));
            for (size_t i = 0; i < c.steps.size(); ++i)
                scale->setStepRatio(static_cast<int>(i), 0, c.steps[i].num, c.steps[i].den);
            scale->update();
        }
        // The new steps ask for a publication, which reads the macros.
        waitForWorker(*plug);
        set(macro(), c.before);
        set(own, c.before);
        plug->clearHistories();

        if (c.mode >= 0)
            post(*plug, std::make_unique<SetModeEDLEntry>(0, c.mode));
        else
            post(*plug, std::make_unique<ReorderScaleEDLEntry>(0));
        ASSERT_EQ(values().size(), c.result.size());
        for (size_t i = 0; i < c.result.size(); ++i) EXPECT_NEAR(values()[i], c.result[i], 1e-12) << i;
        EXPECT_EQ(read(macro()), c.after) << "global";
        EXPECT_EQ(read(own), c.after) << "the scale's own";
        undo();
        EXPECT_EQ(read(macro()), c.before);
        EXPECT_EQ(read(own), c.before);
        redo();
        EXPECT_EQ(read(macro()), c.after);
        EXPECT_EQ(read(own), c.after);
    }
}

// The names and colours go with the steps when they are put in pitch order
// and are cleared by a new mode; the undo brings them back on the steps
// they named.
TEST_F(PlugMacroEdit, UndoOfRearrangeAndSetModeBringsBackStepNames)
{
    ScaleHandle& scale = plug->scaleAt(0);
    const auto labels = [&scale] {
        std::lock_guard<Scale> lock(*scale);
        std::vector<std::pair<std::string, int>> v;
        for (int k = 0; k < scale->definition.octsize - 1; ++k)
            v.emplace_back(scale->definition.steps[static_cast<size_t>(k)].name,
                           scale->definition.steps[static_cast<size_t>(k)].col);
        return v;
    };
    for (const bool mode : {false, true}) {
        SCOPED_TRACE(mode ? "set mode" : "rearrange");
        {
            std::lock_guard<Scale> lock(*scale);
            scale->setNumSteps(4);
            const Ratio ratios[] = {{5, 4}, {9, 8}, {3, 2}, {2, 1}};
            for (int i = 0; i < 4; ++i) {
                scale->setStepRatio(i, 0, ratios[i].num, ratios[i].den);
                if (i < 3) {
                    scale->definition.steps[static_cast<size_t>(i)].name = "n" + std::to_string(i);
                    scale->definition.steps[static_cast<size_t>(i)].col = 0x102030 * (i + 1);
                }
            }
            scale->update();
        }
        const auto before = labels();
        plug->clearHistories();
        if (mode)
            post(*plug, std::make_unique<SetModeEDLEntry>(0, 1));
        else
            post(*plug, std::make_unique<ReorderScaleEDLEntry>(0));
        ASSERT_NE(labels(), before);
        undo();
        EXPECT_EQ(labels(), before);
    }
}
