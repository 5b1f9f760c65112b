// Changes of one macro (kind 25) on the worker, with their undo.
#include "tests/master/engine/PlugTestSupport.h"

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
