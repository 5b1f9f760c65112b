// The engine's bookkeeping around the macros: the held key each Priority
// adjuster follows and the scale ratios the adjusters hold, the Scale morph
// tables, the reference follow-ups and the Transpose key offset.
#include "master/engine/KeyMapping.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

namespace {

// Held ratios use {-1.0, 1.0} to mark an empty slot, so any other pair, including a real ratio of
// -1/1, counts as set.
bool isSet(const Ratio& r) { return !(r.num == -1.0 && r.den == 1.0); }

// A bypassed Priority adjuster counts as absent everywhere these helpers are used.
bool isAdjuster(const Macro& macro) { return !macro.bypass && macro.type == kMacroTypePriorityAdjuster; }

bool hasAdjuster(const Macros& list)
{
    // The size check covers a typeCounts vector shorter than the adjuster type index; a zero count
    // lets callers skip scanning the macros altogether.
    return list.typeCounts.size() > kMacroTypePriorityAdjuster && list.typeCounts[kMacroTypePriorityAdjuster] > 0;
}

}  // namespace

// Picks one held key by priority mode and turns it into a step index. Mode 0 counts back from the
// end of heldNotes, mode 1 takes the first element whatever priorityNum is, and mode 2 or 3 takes
// the priorityNum-th key of an ascending or descending sorted copy. It returns -1 when nothing is
// held, priorityNum is out of range, the mode is unknown or the key has no step.
int Plug::priorityStep(int priority, int priorityNum)
{
    const int held = static_cast<int>(heldNotes.size());
    // With three keys held, priorityNum 3 is out of range and gives -1, even for mode 1, which
    // ignores priorityNum otherwise.
    if (held == 0 || priorityNum < 0 || priorityNum >= held) return -1;
    std::vector<uint8_t> sorted = heldNotes;
    int key = -1;
    switch (priority) {
        // With three keys held and priorityNum 0, this reads index 2, the last element.
        case 0: key = heldNotes[static_cast<size_t>(held - 1 - priorityNum)]; break;
        case 1: key = heldNotes.front(); break;
        case 2:
            std::sort(sorted.begin(), sorted.end());
            key = sorted[static_cast<size_t>(priorityNum)];
            break;
        case 3:
            std::sort(sorted.begin(), sorted.end(), std::greater<>());
            key = sorted[static_cast<size_t>(priorityNum)];
            break;
        default: return -1;
    }
    ScaleHandle& active = activeScale();
    std::lock_guard<Scale> lock(*active);
    const int step = stepOfKey(active->definition, key);
    if (step < 0) return -1;
    // The step is shifted down by one and step 0 wraps to the top: with octsize 12, step 0 gives
    // 11 and step 5 gives 4.
    return step > 0 ? step - 1 : active->definition.octsize - 1;
}

void Plug::updateAdjusterTargets()
{
    for (int m = 0; m < macros.count(); ++m) {
        Macro& macro = *macros.macros[static_cast<size_t>(m)];
        if (!isAdjuster(macro)) continue;
        const int target = priorityStep(macro.priority, macro.priorityNum);
        // The old target is kept in previousAdjusterStep before it is overwritten, so readers can
        // see both.
        macro.previousAdjusterStep.store(macro.adjusterStep.load());
        macro.adjusterStep.store(target);
        // Pickup mode 2 or a missing target hands the takeover -1 instead of the macro's current
        // parameter value.
        const bool noValue = target == -1 || macro.pickup == 2;
        setTakeover(macro, -1, m, noValue ? -1.0f : static_cast<float>(parameterValue(kGlobalMacroParamOffset + m)));
    }
}

// The slot is not range-checked here, so callers must pass a step below kMaxStepsPerPeriod.
void Plug::holdAdjusterRatio(int step, Ratio ratio)
{
    std::lock_guard<std::mutex> lock(adjusterRatiosMutex);
    adjusterRatios[static_cast<size_t>(step)] = ratio;
}

// For each step that a non-temporary adjuster follows, a held ratio that no longer matches the
// active scale is replaced by the scale's current ratio. With record set, the old ratio goes into
// one AdjusterRatioEDLEntry. Untargeted slots are cleared, and an entry with no steps is dropped.
// With inverse, the entry is applied at once into that list; otherwise it is posted.
void Plug::updateAdjusterRatios(bool record, EDLEntryList* inverse, bool notNewEdit)
{
    ScaleHandle& active = activeScale();
    {
        std::lock_guard<Scale> lock(*active);
        // While a scale creator is in use, nothing is cleared or recorded.
        if (active->scaleCache) return;  // a scale creator is in use
    }
    std::vector<int> targets;
    if (hasAdjuster(macros))
        for (const auto& macro : macros.macros)
            if (isAdjuster(*macro) && !macro->adjusterTemporary && macro->adjusterStep.load() >= 0)
                targets.push_back(macro->adjusterStep.load());
    std::sort(targets.begin(), targets.end());
    // Sorting and removing duplicates (two adjusters on one step) is what lets binary_search below
    // test membership.
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

    // The second argument is the inverse of notNewEdit.
    auto entry = std::make_unique<AdjusterRatioEDLEntry>(activeIndex.load(), !notNewEdit);
    entry->apply = false;
    for (int i = 0; i < kMaxStepsPerPeriod; ++i) {
        const Ratio held = adjusterRatios[static_cast<size_t>(i)];
        if (!std::binary_search(targets.begin(), targets.end(), i)) {
            if (isSet(held)) holdAdjusterRatio(i, Ratio{-1.0, 1.0});
            continue;
        }
        // A targeted slot that is still unset is left for refreshAdjusterRatios to fill.
        if (!isSet(held)) continue;
        Ratio now;
        {
            std::lock_guard<Scale> lock(*active);
            now = active->stepIndexRatio(i);
        }
        if (held.num == now.num && held.den == now.den) continue;
        // The record keeps the held, older ratio, not the new one.
        if (record) entry->steps.push_back({i, held.num, held.den});
        holdAdjusterRatio(i, makeClampedRatio(now.num, now.den));
    }
    if (entry->steps.empty()) return;
    EDLEntryPtr adjuster = std::move(entry);
    if (inverse)
        applyEntry(adjuster, *inverse);
    else
        postEntry(std::move(adjuster));
}

// Single-step form of updateAdjusterRatios. Here a creator in use only suppresses the record: the
// held ratio still follows the scale. An unset slot returns before any takeover is touched.
// Afterwards every adjuster on this step gets a takeover, with -1 for any nonzero pickup mode;
// updateAdjusterTargets uses -1 only for mode 2.
void Plug::updateAdjusterRatio(int step, bool record, EDLEntryList* inverse)
{
    if (step < 0 || step >= kMaxStepsPerPeriod) return;
    const Ratio held = adjusterRatios[static_cast<size_t>(step)];
    if (!isSet(held)) return;
    ScaleHandle& active = activeScale();
    Ratio now;
    bool creatorInUse = false;
    {
        std::lock_guard<Scale> lock(*active);
        now = active->stepIndexRatio(step);
        creatorInUse = active->scaleCache != nullptr;
    }
    if (held.num != now.num || held.den != now.den) {
        if (record && !creatorInUse) {
            auto entry = std::make_unique<AdjusterRatioEDLEntry>(activeIndex.load());
            entry->apply = false;
            entry->steps.push_back({step, held.num, held.den});
            EDLEntryPtr adjuster = std::move(entry);
            if (inverse)
                applyEntry(adjuster, *inverse);
            else
                postEntry(std::move(adjuster));
        }
        holdAdjusterRatio(step, makeClampedRatio(now.num, now.den));
    }
    for (int m = 0; m < macros.count(); ++m) {
        Macro& macro = *macros.macros[static_cast<size_t>(m)];
        if (!isAdjuster(macro) || macro.adjusterStep.load() != step) continue;
        const bool noValue = macro.pickup != 0;
        setTakeover(macro, -1, m, noValue ? -1.0f : static_cast<float>(parameterValue(kGlobalMacroParamOffset + m)));
    }
}

// Recomputes targets first, then clears untargeted slots and fills targeted ones from the active
// scale when they are unset or force is given. Nothing is recorded for undo.
void Plug::refreshAdjusterRatios(bool force)
{
    if (!hasAdjuster(macros)) return;
    updateAdjusterTargets();
    std::vector<int> steps;
    for (const auto& macro : macros.macros)
        if (isAdjuster(*macro) && !macro->adjusterTemporary && macro->adjusterStep.load() >= 0)
            steps.push_back(macro->adjusterStep.load());
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    ScaleHandle& active = activeScale();
    for (int j = 0; j < kMaxStepsPerPeriod; ++j) {
        const Ratio held = adjusterRatios[static_cast<size_t>(j)];
        if (!std::binary_search(steps.begin(), steps.end(), j)) {
            if (isSet(held)) holdAdjusterRatio(j, Ratio{-1.0, 1.0});
        } else if (!isSet(held) || force) {
            Ratio now;
            {
                std::lock_guard<Scale> lock(*active);
                now = active->stepIndexRatio(j);
            }
            holdAdjusterRatio(j, makeClampedRatio(now.num, now.den));
        }
    }
}

// a of -1 or any other negative value rebuilds the engine's own list, and -2 also rebuilds the
// active scale's list. A value of 0 or more rebuilds scale a's list. m of 0 or more limits the
// work to that macro index. Publication is forced when a is negative or names the active scale.
void Plug::rebuildMorphMacros(int a, int m)
{
    if (a >= scaleCount()) return;
    ScaleHandle& active = activeScale();
    auto rebuild = [&](Macros& list) {
        if (list.typeCounts.size() <= kMacroTypeScaleMorph || list.typeCounts[kMacroTypeScaleMorph] == 0) return;
        for (int i = 0; i < list.count(); ++i) {
            if (m >= 0 && i != m) continue;
            Macro& macro = *list.macros[static_cast<size_t>(i)];
            if (macro.bypass || macro.type != kMacroTypeScaleMorph) continue;
            // A macro that is not fixed morphs toward the morph scale. A fixed one uses its own
            // scaleIndex and is skipped when that index is out of range.
            if (!macro.fixedScale)
                macro.rebuildMorphTable(active.get(), morphScale().get(), {});
            else if (macro.scaleIndex >= 0 && macro.scaleIndex < scaleCount())
                macro.rebuildMorphTable(active.get(), scaleAt(macro.scaleIndex).get(), {});
        }
    };
    rebuild(a < 0 ? macros : scaleAt(a)->macros);
    if (a == -2) rebuild(active->macros);
    if (a < 0 || isActive(a)) forcedPublication.set();
}

// Does nothing while any Scale morph macro in the engine or active list follows the morph scale;
// bypass is not checked here. Otherwise a reference that follows the morph (-2) is re-selected
// with scale -1. Every macro, in every list, whose driftScale is -2 gets a record setting
// kMacroTransposeDriftScale to -3.0.
void Plug::postReferenceFollowUps()
{
    auto followsMorphScale = [](const Macros& list) {
        for (const auto& macro : list.macros)
            if (macro->type == kMacroTypeScaleMorph && !macro->fixedScale) return true;
        return false;
    };
    {
        ScaleHandle& active = activeScale();
        std::lock_guard<Scale> lock(*active);
        if (followsMorphScale(macros) || followsMorphScale(active->macros)) return;
    }
    if (referenceIndex.load() == -2) postEntry(std::make_unique<ScaleEDLEntry>(-1, 2));
    auto resetDriftScales = [this](const Macros& list, int scale) {
        for (int m = 0; m < list.count(); ++m)
            if (list.macros[static_cast<size_t>(m)]->driftScale == -2)
                postEntry(std::make_unique<MacroParamEDLEntry>(scale, m, kMacroTransposeDriftScale, -3.0));
    };
    resetDriftScales(macros, -1);
    for (int s = 0; s < scaleCount(); ++s) resetDriftScales(scaleAt(s)->macros, s);
}

int Plug::macroKeyOffset(bool first, bool second, Macros* /*list*/)
{
    if (!first && !second) return 0;
    int offset = 0;
    auto add = [&](Macros& list) {
        std::lock_guard<std::mutex> listLock(list.mutex);
        for (int m = 0; m < list.count(); ++m) {
            const Macro& macro = *list.macros[static_cast<size_t>(m)];
            if (macro.bypass || macro.type != kMacroTypeTranspose) continue;
            if (!((first && macro.transposeType == 2) || (second && macro.transposeType == 3))) continue;
            const double plain = parameterPlainValue(list.paramOffset + m);
            if (std::isfinite(plain)) offset += static_cast<int>(std::lround(std::clamp(plain, -1e6, 1e6))) - 64;
        }
    };
    ScaleHandle& active = activeScale();
    std::lock_guard<Scale> lock(*active);
    add(active->macros);
    add(macros);
    return offset;
}

}  // namespace rareri
