// Changes of one macro (kind 25) on the worker, with their undo.
#include "tests/master/engine/PlugTestSupport.h"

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

}  // namespace

// Steps removed from or inserted into the active scale take the macros'
// step references with them, in its own list and the global one: a bend
// on a step still bends that step, and one undo or redo puts back exactly
// what was there.
TEST_F(PlugMacroEdit, StepReferencesFollowInsertedAndRemovedSteps)
{
    struct References {
        std::vector<std::vector<int32_t>> bends;
        std::vector<int32_t> switches;
        std::vector<int32_t> random;
        bool operator==(const References&) const = default;
    };
    auto insertOwn = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, 0, 0);
    insertOwn->type = kMacroTypeBend;
    post(*plug, std::move(insertOwn));
    Macro& own = *plug->scaleAt(0)->macros.macroAt(0);
    const auto set = [](Macro& m, const References& r) {
        m.stepMods.clear();
        for (const auto& steps : r.bends) m.stepMods.push_back({Ratio{9, 8}, steps});
        m.discreteStepMods.clear();
        for (int32_t step : r.switches) m.discreteStepMods.emplace_back().step = step;
        m.randomModSteps = r.random;
    };
    const auto read = [](const Macro& m) {
        References r;
        for (const StepMod& mod : m.stepMods) r.bends.push_back(mod.steps);
        for (const DiscreteStepMod& mod : m.discreteStepMods) r.switches.push_back(mod.step);
        r.random = m.randomModSteps;
        return r;
    };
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
    post(*plug, std::make_unique<EDLEntry>(kEDLRedo, false));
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
