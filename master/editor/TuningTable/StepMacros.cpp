/*
 * Turns the steps selected in the tuning table into Bend or Switch macro records, grouped with
 * ratio records in one undo group. macroSteps copies each selected step's current, saved and
 * adjustment ratios from the locked scale, and the builders below work only on those copies. Each
 * edited step also gets a ratio record in the active scale that puts it back to its saved ratio.
 * createMacroGroup always returns a group, while addToBendGroup and addToSwitchGroup return null
 * when they have nothing to add, so the caller posts nothing.
 */
#include "master/editor/TuningTable/StepMacros.h"

#include "master/editor/TuningTable/StepValueEdits.h"
#include "master/model/Macro.h"
#include "master/model/Scale.h"

#include <algorithm>

namespace rareri {

namespace {

// Writes one ratio record per edited step, putting it back to its saved ratio. The record always
// goes to target.activeScale, even when the macro itself goes to the global list (listScale -1).
// Unedited steps add nothing.
void addResets(EDLGroupEntry& group, const MacroTarget& target, const std::vector<MacroStep>& steps)
{
    for (const MacroStep& s : steps)
        if (s.edited)
            group.children.push_back(
                std::make_unique<RatioEDLEntry>(target.activeScale, s.saved.num, s.saved.den, true, s.index));
}

// Builds one insert record holding one StepMod per step, each StepMod covering a single step
// index. An edited step carries its adjustment (current over saved) as the amount, and an unedited
// one keeps StepMod's default amount. stepModIndex is where the items go: 0 for a new macro, and
// the macro's current item count when appending.
std::unique_ptr<MacroEDLEntry> bendItems(const MacroTarget& target, int m, int stepModIndex,
                                         const std::vector<MacroStep>& steps)
{
    auto entry = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, target.listScale, m);
    entry->stepModIndex = stepModIndex;
    for (const MacroStep& s : steps) {
        auto item = std::make_unique<StepMod>();
        item->steps.push_back(s.index);
        if (s.edited) item->amount = clampedStepRatio(s.adjustment.num, s.adjustment.den);
        entry->ratioMods.push_back(std::move(item));
    }
    return entry;
}

// Sets the value at position only for an edited step, and only when position is in
// 0..kSwitchValueCount-1. In every other case the item's values stay at their defaults.
std::unique_ptr<DiscreteStepMod> switchItem(const MacroStep& s, int position)
{
    auto item = std::make_unique<DiscreteStepMod>();
    item->step = s.index;
    if (s.edited && position >= 0 && position < kSwitchValueCount)
        item->values.set(size_t(position), clampedStepRatio(s.current.num, s.current.den));
    return item;
}

// Returns null when no record was added, so an empty result is never posted as an undo step.
std::unique_ptr<EDLGroupEntry> nonEmpty(std::unique_ptr<EDLGroupEntry> group)
{
    return group->children.empty() ? nullptr : std::move(group);
}

}  // namespace

// Skips table steps outside 1..octsize, which drops the tonic (0). For example, with octsize 12
// and a selection of {0, 3, 12}, the result holds step indexes 2 and 11, and index 11 takes its
// saved ratio from the saved period.
std::vector<MacroStep> macroSteps(const Scale& scale, const std::vector<int>& selected)
{
    std::vector<MacroStep> out;
    const int n = scale.definition.octsize;
    for (int t : selected) {
        if (t < 1 || t > n) continue;
        MacroStep s;
        s.index = t - 1;
        s.current = scale.stepIndexRatio(s.index);
        // A step past the saved definition's steps gets a default Ratio as its saved ratio.
        s.saved = s.index == n - 1 ? scale.savedDefinition.period
                  : s.index < int(scale.savedDefinition.steps.size())
                      ? scale.savedDefinition.steps[size_t(s.index)].ratio
                      : Ratio{};
        scale.stepAdjustment(s.index, s.adjustment.num, s.adjustment.den);
        // A step counts as edited only when it is not at its reference; only edited steps get
        // resets and carry values.
        s.edited = !scale.isStepAtReference(s.index);
        out.push_back(s);
    }
    return out;
}

// The macro insert comes first, so the records that follow, which address macro index macroCount,
// refer to the new macro.
std::unique_ptr<EDLGroupEntry> createMacroGroup(bool bend, const MacroTarget& target, int macroCount,
                                                const std::vector<MacroStep>& steps)
{
    auto group = std::make_unique<EDLGroupEntry>();
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, target.listScale, macroCount);
    insert->type = bend ? kMacroTypeBend : kMacroTypeSwitch;
    group->children.push_back(std::move(insert));
    // With no steps the group holds only the new, empty macro.
    if (steps.empty()) return group;
    addResets(*group, target, steps);
    if (bend) {
        group->children.push_back(bendItems(target, macroCount, 0, steps));
    } else {
        auto entry =
            std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, target.listScale, macroCount);
        // A new Switch macro gets the edited ratios at position 1.
        for (const MacroStep& s : steps) entry->discreteRatioMods.push_back(switchItem(s, 1));
        group->children.push_back(std::move(entry));
    }
    return group;
}

std::unique_ptr<EDLGroupEntry> addToBendGroup(const MacroTarget& target, int m, int stepModCount,
                                              const std::vector<MacroStep>& steps)
{
    auto group = std::make_unique<EDLGroupEntry>();
    // An empty selection returns null, and the group made above is discarded.
    if (steps.empty()) return nullptr;
    addResets(*group, target, steps);
    group->children.push_back(bendItems(target, m, stepModCount, steps));
    return group;
}

// m is the zero-based list index and is shown one-based. For example, m 2 and count 3 give "Macro
// 3 holds at most … step groups: the 3 selected steps were not added."
std::string bendMacroFullNotice(int m, size_t count)
{
    const std::string what =
        count == 1 ? "the selected step was" : "the " + std::to_string(count) + " selected steps were";
    return "Macro " + std::to_string(m + 1) + " holds at most " + std::to_string(kMaxMacroDestinations) +
           " step groups: " + what + " not added.";
}

// A step the macro already has gets its value at position p set at its existing item index. A new
// step gets an item appended at itemCount, which is then increased. For example, with
// existingSteps {4, 7} and steps 7 then 2, step 7 updates item 1 and step 2 is inserted as item 2.
std::unique_ptr<EDLGroupEntry> addToSwitchGroup(const MacroTarget& target, int m, int p,
                                                const std::vector<int>& existingSteps,
                                                const std::vector<MacroStep>& steps)
{
    auto group = std::make_unique<EDLGroupEntry>();
    int itemCount = int(existingSteps.size());
    for (const MacroStep& s : steps) {
        const auto found = std::find(existingSteps.begin(), existingSteps.end(), s.index);
        if (found == existingSteps.end()) {
            auto entry = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, target.listScale, m);
            entry->stepModIndex = itemCount++;
            entry->discreteRatioMods.push_back(switchItem(s, p));
            group->children.push_back(std::move(entry));
        } else {
            auto entry = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kRatioModDiscreteVal, target.listScale, m);
            entry->stepModIndex = int(found - existingSteps.begin());
            entry->discreteValIndex = p;
            // An unedited step sends -1/1 instead of its ratio.
            const Ratio value = s.edited ? clampedStepRatio(s.current.num, s.current.den) : Ratio{-1.0, 1.0};
            entry->value = value.num;
            entry->value2 = value.den;
            group->children.push_back(std::move(entry));
        }
    }
    // Here the resets follow the macro records, in the same undo group.
    addResets(*group, target, steps);
    return nonEmpty(std::move(group));
}

// k is counted down only on macros that match, skipping null and bypassed entries. For example,
// with types [Bend, Switch, Bend (bypassed), Bend] and k 1 for Bend, the result is 3.
int nthMacroOfType(const std::vector<const Macro*>& macros, int type, int k)
{
    for (size_t i = 0; i < macros.size(); ++i)
        if (macros[i] && !macros[i]->bypass && macros[i]->type == type && k-- == 0) return int(i);
    return -1;
}

}  // namespace rareri
