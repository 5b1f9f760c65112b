// Macros made from selected steps: the records of one action, edited steps
// moving their edit into the macro and going back to their saved ratio.
#include "master/editor/TuningTable/StepMacros.h"

#include "master/model/Macro.h"
#include "tests/master/editor/TuningTable/SmallScale.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

// The first field is the macro list's scale, 2 here and -1 for the global list, as
// createMacroGroup's insert entries show.
const MacroTarget kScaleList{2, 2};
const MacroTarget kGlobalList{-1, 2};

}  // namespace

TEST(StepMacros, TheSelectedStepsApartFromTheTonic)
{
    // Steps 9/8, 6/5 and 3/2 below a 2/1 period, so octsize is 4. Setting step 1 to 7/6 changes
    // only the working definition, so step 1 now differs from its saved ratio.
    SmallScale s({{9, 8}, {6, 5}, {3, 2}});
    s.scale.definition.steps[1].ratio = {7, 6};
    // Each selected row r becomes step index r - 1, in selection order. Row 0, the tonic, is
    // dropped, and row 4 becomes index 3, the period.
    const std::vector<MacroStep> steps = macroSteps(s.scale, {0, 2, 4, 3});
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].index, 1);
    EXPECT_TRUE(steps[0].edited);
    EXPECT_EQ(steps[1].index, 3);  // the period
    EXPECT_FALSE(steps[1].edited);
    EXPECT_EQ(steps[2].index, 2);
}

TEST(StepMacros, NewBendMovesAnEditIntoTheMacro)
{
    SmallScale s({{9, 8}, {6, 5}, {3, 2}});
    s.scale.definition.steps[1].ratio = {7, 6};
    // Rows 2 and 3 give step 1 (edited) and step 2 (unedited). true asks for a bend macro at
    // position 4 in the macro list of scale 2.
    const auto group = createMacroGroup(true, kScaleList, 4, macroSteps(s.scale, {2, 3}));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->children.size(), 3u);

    const auto* insert = dynamic_cast<const MacroListEDLEntry*>(group->children[0].get());
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->action, MacroListEDLEntry::kInsertSingle);
    EXPECT_EQ(insert->scale, 2);
    EXPECT_EQ(insert->macro, 4);
    EXPECT_EQ(insert->type, kMacroTypeBend);

    // The edited step is set back to its saved ratio, 6/5.
    const auto* reset = dynamic_cast<const RatioEDLEntry*>(group->children[1].get());
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->step, 1);
    EXPECT_EQ(reset->num, 6);
    EXPECT_EQ(reset->den, 5);

    const auto* mods = dynamic_cast<const MacroEDLEntry*>(group->children[2].get());
    ASSERT_TRUE(mods);
    EXPECT_EQ(mods->action, MacroEDLEntry::kInsertRatioMod);
    ASSERT_EQ(mods->ratioMods.size(), 2u);
    // The bend amount carries the edit over from the saved ratio: (7/6) / (6/5) = 35/36.
    EXPECT_EQ(mods->ratioMods[0]->amount.num, 35);
    EXPECT_EQ(mods->ratioMods[0]->amount.den, 36);
    EXPECT_EQ(mods->ratioMods[0]->steps, std::vector<int32_t>{1});
    EXPECT_EQ(mods->ratioMods[1]->amount.num, 1);  // unedited: amount 1/1
    EXPECT_EQ(mods->ratioMods[1]->steps, std::vector<int32_t>{2});
}

TEST(StepMacros, NewSwitchHoldsTheEditAtPositionOne)
{
    // Step 0 is edited from 9/8 to 8/7, and row 1 selects it. false asks for a switch macro in the
    // global list.
    SmallScale s({{9, 8}, {6, 5}});
    s.scale.definition.steps[0].ratio = {8, 7};
    const auto group = createMacroGroup(false, kGlobalList, 0, macroSteps(s.scale, {1}));
    ASSERT_EQ(group->children.size(), 3u);
    EXPECT_EQ(static_cast<const MacroListEDLEntry*>(group->children[0].get())->scale, -1);
    EXPECT_EQ(static_cast<const RatioEDLEntry*>(group->children[1].get())->ratioIndex, 2);
    const auto* mods = static_cast<const MacroEDLEntry*>(group->children[2].get());
    EXPECT_EQ(mods->action, MacroEDLEntry::kInsertDiscreteRatioMod);
    ASSERT_EQ(mods->discreteRatioMods.size(), 1u);
    // The edited ratio sits at position 1 of the switch's values; position 0 stays unset, with num
    // -1.
    EXPECT_EQ(mods->discreteRatioMods[0]->values[1].num, 8);
    EXPECT_EQ(mods->discreteRatioMods[0]->values[1].den, 7);
    EXPECT_EQ(mods->discreteRatioMods[0]->values[0].num, -1);  // unset
}

TEST(StepMacros, AddingToSwitchesAndBends)
{
    SmallScale s({{9, 8}, {6, 5}, {3, 2}});
    s.scale.definition.steps[0].ratio = {8, 7};
    // Rows 1 and 2 give step 0 (edited to 8/7) and step 1 (unedited).
    const std::vector<MacroStep> steps = macroSteps(s.scale, {1, 2});
    // Step index 1 has an item at position 0 already; index 0 gets a new one.
    const auto sw = addToSwitchGroup(kScaleList, 5, 3, {4, 1}, steps);
    ASSERT_TRUE(sw);
    ASSERT_EQ(sw->children.size(), 3u);
    // Step 0 gets a new discrete mod at mod index 2, holding 8/7 at position 3. Step 1's existing
    // mod 1 gets position 3 left unset, and the last child is a ratio entry.
    const auto* added = static_cast<const MacroEDLEntry*>(sw->children[0].get());
    EXPECT_EQ(added->action, MacroEDLEntry::kInsertDiscreteRatioMod);
    EXPECT_EQ(added->stepModIndex, 2);
    EXPECT_EQ(added->discreteRatioMods[0]->values[3].num, 8);
    const auto* value = static_cast<const MacroEDLEntry*>(sw->children[1].get());
    EXPECT_EQ(value->action, MacroEDLEntry::kRatioModDiscreteVal);
    EXPECT_EQ(value->stepModIndex, 1);
    EXPECT_EQ(value->discreteValIndex, 3);
    EXPECT_EQ(value->value, -1);  // unedited: unset
    EXPECT_EQ(sw->children[2]->kind, kEDLRatio);

    // Appending to a bend puts the step mods at index 6, one per step. With no steps there is
    // nothing to append and no group is made.
    const auto bend = addToBendGroup(kGlobalList, 0, 6, steps);
    ASSERT_TRUE(bend);
    const auto* mods = static_cast<const MacroEDLEntry*>(bend->children.back().get());
    EXPECT_EQ(mods->stepModIndex, 6);
    EXPECT_EQ(mods->ratioMods.size(), 2u);
    EXPECT_EQ(addToBendGroup(kGlobalList, 0, 0, {}), nullptr);
}

TEST(StepMacros, ExistingMacrosSkipBypassedAndOtherTypes)
{
    Macro bend(kMacroTypeBend), bypassed(kMacroTypeBend), sw(kMacroTypeSwitch), bend2(kMacroTypeBend);
    bypassed.bypass = true;
    // List indices: 0 is the bypassed bend, 1 a bend, 2 the switch, 3 a bend. Bypassed macros and
    // macros of other types are not counted, so the first bend is at 1, the second at 3, and there
    // is no third (-1).
    const std::vector<const Macro*> list{&bypassed, &bend, &sw, &bend2};
    EXPECT_EQ(nthMacroOfType(list, kMacroTypeBend, 0), 1);
    EXPECT_EQ(nthMacroOfType(list, kMacroTypeBend, 1), 3);
    EXPECT_EQ(nthMacroOfType(list, kMacroTypeBend, 2), -1);
    EXPECT_EQ(nthMacroOfType(list, kMacroTypeSwitch, 0), 2);
}
