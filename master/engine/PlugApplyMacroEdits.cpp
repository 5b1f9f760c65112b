// Changes of one macro (kind 25): type, operator, MIDI control, step and
// discrete modulations, random and drift settings, the list's parallel flag.
#include "master/engine/MacroMidiWords.h"
#include "master/engine/Plug.h"
#include "master/engine/RecordNumbers.h"
#include "master/engine/EditorLink.h"
#include "master/model/Random.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

namespace rareri {

namespace {

// Adds step s to the list (kept ascending) or removes every occurrence.
void toggleStep(std::vector<int32_t>& steps, int32_t s)
{
    // If the step is present, every copy is removed. Otherwise it is appended and the list
    // re-sorted. For example, {2,5} toggled with 3 gives {2,3,5}, and then toggled with 5 gives
    // {2,3}.
    if (std::find(steps.begin(), steps.end(), s) != steps.end()) {
        steps.erase(std::remove(steps.begin(), steps.end(), s), steps.end());
    } else {
        steps.push_back(s);
        std::sort(steps.begin(), steps.end());
    }
}

// Whether the Switch destinations added take only steps free in mods and
// none twice: a stored macro keeps one destination per step, so a second
// one would be lost with the first one's values.
bool switchStepsFree(const std::vector<DiscreteStepMod>& mods,
                     const std::vector<std::unique_ptr<DiscreteStepMod>>& added)
{
    // A null item counts as a default-constructed destination. Each step is checked against the
    // existing mods and against the steps added before it.
    std::vector<int32_t> steps;
    for (const auto& item : added) {
        const int32_t s = item ? item->step : DiscreteStepMod{}.step;
        if (switchStepTaken(mods, s) || std::find(steps.begin(), steps.end(), s) != steps.end()) return false;
        steps.push_back(s);
    }
    return true;
}

// The controller bytes of the enabled pairs of a step-control word.
}  // namespace

// With no editor link this is always false. When scale macros are shown, only the active scale's
// list counts; otherwise only the global list (-1) does.
bool Plug::editorShowsMacros(int s)
{
    if (!editorLink) return false;
    return editorLink->showsScaleMacros.load() ? s >= 0 && isActive(s) : s == -1;
}

void Plug::applyMacroEdit(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    using E = MacroEDLEntry;
    auto& e = static_cast<E&>(*entry);
    // An unknown list ends the call before anything is posted, even to the editor.
    Macros* list = macroList(e.scale);
    if (!list) return;
    // kParallel acts on the list, so it alone needs no valid macro index.
    if (e.action != E::kParallel && (e.macro < 0 || e.macro >= list->count())) return;
    const bool shown = e.scale == -1 || isActive(e.scale);
    // Selects the parameter block that holds this list's macro values, global or per-scale.
    const int32_t offset = e.scale == -1 ? kGlobalMacroParamOffset : kScaleMacroParamOffset;
    Macro* macro = e.action == E::kParallel ? nullptr : list->macroAt(e.macro);
    auto undoRecord = [&e](int32_t action) { return std::make_unique<E>(action, e.scale, e.macro); };
    bool publish = false;
    // A value that is no finite number changes nothing, whatever the action
    // (a ratio of NaN, a NaN let through a range check to a cast).
    if (!std::isfinite(e.value) || !std::isfinite(e.value2)) return;
    // The integer actions break without changing anything when recordInt32 gives no value.
    const std::optional<int32_t> whole = recordInt32(e.value), whole2 = recordInt32(e.value2);

    switch (e.action) {
        case E::kType: {
            // Accepts types -1 to 9. The old type reads as -1 while the macro is bypassed, and the
            // undo stores it the same way.
            if (!whole || !whole2 || e.value < -1 || e.value > 9) break;
            const bool global = e.scale == -1;
            const int oldType = macro->bypass ? -1 : macro->type;
            const int newType = *whole;
            auto isControl = [](int t) {
                return t == kMacroTypeSwitch || t == kMacroTypeRandomise || t == kMacroTypeTranspose;
            };
            MacroClasses touched;
            // Priority adjusters matter only in the global list, so a per-scale type change never
            // marks adjusters as touched.
            touched.adjuster =
                global && (oldType == kMacroTypePriorityAdjuster || newType == kMacroTypePriorityAdjuster);
            touched.morph = oldType == kMacroTypeScaleMorph || newType == kMacroTypeScaleMorph;
            touched.control = isControl(oldType) || isControl(newType) || newType == -1;
            auto undo = undoRecord(E::kType);
            undo->value = macro->bypass ? -1 : macro->type;
            undo->value2 = macro->midiCC;
            undo->midiControl = macro->midiControl;
            macro->midiCC = *whole2;
            macro->midiControl = e.midiControl;
            macro->setType(newType);
            // A new type starts with no pending transpose and a neutral drift factor of 1.
            macro->lastTransposeSteps.store(0);
            macro->driftFactor.store(1.0);
            {
                // Type counts are recounted under the list mutex, because other readers take the
                // same lock.
                std::lock_guard<std::mutex> lock(list->mutex);
                list->recountTypes();
            }
            if (shown && (macro->type == kMacroTypeTranspose || macro->type == kMacroTypeRefFreqStep)) {
                const bool seen = macro->type == kMacroTypeTranspose && macro->transposeType > 1 && macro->allowDrift &&
                                  macro->resetDriftTrigger == 1;
                // Only the case the condition names takes over from the current plain value,
                // rounded. Every other transpose or reference-step macro passes -1.
                setTakeover(*macro, e.scale, e.macro, seen ? std::round(getPlain(offset + e.macro)) : -1.0f);
            }
            if (shown) {
                macroFollowUps(touched, e.scale, e.macro, inverse);
                publishAfterMacroEdit(!macro->bypass && macro->type == kMacroTypeSnapToRatio, e.scale);
            }
            // Runs even for lists not on display. The undo is appended last, after any inverse
            // entries the follow-ups pushed.
            postReferenceFollowUps();
            inverse.push_back(std::move(undo));
            break;
        }
        case E::kOp: {
            // Operators 0 to 2 only.
            if (!whole || e.value < 0 || e.value > 2) break;
            auto undo = undoRecord(E::kOp);
            undo->value = macro->macroOperator;
            macro->macroOperator = *whole;
            // A global adjuster with an assigned step either recomputes that step's ratio or, when
            // temporary, sets a takeover value: the parameter when pickup is 0, otherwise -1.
            if (e.scale == -1 && !macro->bypass && macro->type == kMacroTypePriorityAdjuster &&
                macro->adjusterStep.load() >= 0) {
                if (!macro->adjusterTemporary)
                    updateAdjusterRatio(macro->adjusterStep.load(), true, &inverse);
                else
                    setTakeover(*macro, e.scale, e.macro, macro->pickup == 0 ? getParameter(offset + e.macro) : -1.0f);
            }
            if (!macro->bypass && macro->type == kMacroTypeRandomise)
                setTakeover(*macro, e.scale, e.macro, macro->regenTrigger == 1 ? getParameter(offset + e.macro) : -1.0f);
            inverse.push_back(std::move(undo));
            publish = shown;
            break;
        }
        case E::kMidi: {
            if (!whole || !whole2) break;
            const int mode = e.midiControl;
            const int32_t word = *whole;
            bool inRange = true;
            // Range checks per mode. Mode 3 takes a controller 0..127, mode 4 takes 0..31, mode 5
            // needs bits 16-22 at most 16, and mode 8 takes a word below 2048. For example, mode 4
            // with word 40 is refused.
            switch (mode) {
                case 3: inRange = word >= 0 && word <= 127; break;
                case 4: inRange = word >= 0 && word <= 31; break;
                case 5: inRange = ((word >> 16) & 0x7F) <= 16; break;
                case 8: inRange = word < 2048; break;
                default: break;
            }
            // Switch and Transpose macros accept only modes 0, 3 and 5. Reference-frequency steps
            // accept only 0 and 3.
            const bool switchLike = macro->type == kMacroTypeSwitch || macro->type == kMacroTypeTranspose;
            if (switchLike && mode != 0 && mode != 3 && mode != 5) inRange = false;
            if (macro->type == kMacroTypeRefFreqStep && mode != 0 && mode != 3) inRange = false;
            if (!inRange) break;
            auto undo = undoRecord(E::kMidi);
            undo->value = macro->midiCC;
            undo->value2 = macro->stepCC;
            undo->midiControl = macro->midiControl;
            if (mode == 3 || mode == 4) {
                // In modes 3 and 4, a controller already used by the stepping macro's step word
                // (or, for mode 4, the same controller plus 32) keeps the old controller without
                // saying so. The step word is still examined below.
                const bool collides =
                    isSteppingMacro(macro->type) && (stepWordUsesController(macro->stepCC, word) ||
                                                     (mode == 4 && stepWordUsesController(macro->stepCC, word + 32)));
                if (!collides) {
                    macro->midiControl = mode;
                    macro->midiCC = word;
                }
            } else {
                macro->midiControl = mode;
                macro->midiCC = mode == 5 ? normalisedNoteRange(word) : word;
            }
            const int32_t stepWord = *whole2;
            const bool controllerMode = macro->midiControl == 3 || macro->midiControl == 4;
            // The upper pair's controller sits in bits 24-31, and bit 23 set disables that pair.
            // The lower controller is bits 8-15.
            const int upperController = (stepWord >> 24) & 0xFF;
            const bool upperOn = (stepWord & (1 << 23)) == 0;
            // Whole pairs, disable bits included: a pair whose value is unset differs from one with value 127.
            const bool pairsEqual = ((stepWord >> 16) & 0xFFFF) == (stepWord & 0xFFFF);
            // The step word is refused if either of its controllers equals the main controller, or
            // in mode 4 that controller plus 32. It is also refused if both 16-bit halves match
            // while the upper pair is enabled with a controller below 128.
            const bool refused =
                (controllerMode && (upperController == macro->midiCC || ((stepWord >> 8) & 0xFF) == macro->midiCC)) ||
                (mode == 4 &&
                 (upperController == macro->midiCC + 32 || ((stepWord >> 8) & 0xFF) == macro->midiCC + 32)) ||
                (pairsEqual && upperController < 128 && upperOn);
            if (!refused) macro->stepCC = stepWord;
            // An undo is recorded only when the mode, controller or step word actually changed.
            if (macro->midiControl != undo->midiControl || macro->midiCC != static_cast<int32_t>(undo->value) ||
                macro->stepCC != static_cast<int32_t>(undo->value2))
                inverse.push_back(std::move(undo));
            if (shown) {
                MacroClasses touched;
                touched.control = true;
                macroFollowUps(touched, e.scale, e.macro, inverse);
            }
            break;
        }
        case E::kRatioModRatioIndex:
        case E::kRandomStep: {
            // The editor reads the macro's steps under the list's lock.
            std::lock_guard<std::mutex> lock(list->mutex);
            std::vector<int32_t>* steps = nullptr;
            if (e.action == E::kRandomStep)
                steps = &macro->randomModSteps;
            else if (e.stepModIndex >= 0 && e.stepModIndex < static_cast<int>(macro->stepMods.size()))
                steps = &macro->stepMods[static_cast<size_t>(e.stepModIndex)].steps;
            // A missing destination or a non-integer step changes nothing. The record still
            // reaches the editor at the end.
            if (!steps || !whole) break;
            toggleStep(*steps, *whole);
            // The undo repeats the same action and step, because toggling twice restores the list.
            auto undo = undoRecord(e.action);
            undo->stepModIndex = e.stepModIndex;
            undo->value = e.value;
            inverse.push_back(std::move(undo));
            publish = shown;
            break;
        }
        case E::kRatioModDiscreteRatioIndex: {
            std::lock_guard<std::mutex> lock(list->mutex);
            if (!whole || e.stepModIndex < 0 || e.stepModIndex >= static_cast<int>(macro->discreteStepMods.size()))
                break;
            // Another destination on that step would be merged with it when read back.
            if (switchStepTaken(macro->discreteStepMods, *whole, e.stepModIndex)) break;
            DiscreteStepMod& mod = macro->discreteStepMods[static_cast<size_t>(e.stepModIndex)];
            auto undo = undoRecord(e.action);
            undo->stepModIndex = e.stepModIndex;
            // The undo keeps the destination's previous step.
            undo->value = mod.step;
            mod.step = *whole;
            inverse.push_back(std::move(undo));
            publish = shown;
            break;
        }
        case E::kRatioModAmt:
        case E::kRatioModDiscreteVal: {
            std::lock_guard<std::mutex> lock(list->mutex);
            Ratio* target = nullptr;
            SwitchValues* values = nullptr;
            const auto position = static_cast<size_t>(e.discreteValIndex);
            if (e.action == E::kRatioModAmt) {
                if (e.stepModIndex >= 0 && e.stepModIndex < static_cast<int>(macro->stepMods.size()))
                    target = &macro->stepMods[static_cast<size_t>(e.stepModIndex)].amount;
            } else if (e.stepModIndex >= 0 && e.stepModIndex < static_cast<int>(macro->discreteStepMods.size()) &&
                       e.discreteValIndex >= 0 && e.discreteValIndex < kSwitchValueCount) {
                values = &macro->discreteStepMods[static_cast<size_t>(e.stepModIndex)].values;
            }
            if (!target && !values) break;
            if (e.apply) {
                // The swap leaves the old numerator and denominator in e.value and e.value2, so
                // the undo built below restores them. Without apply, the undo carries the record's
                // values unchanged.
                Ratio held = target ? *target : (*values)[position];
                std::swap(e.value, held.num);
                std::swap(e.value2, held.den);
                if (target)
                    *target = held;
                else
                    values->set(position, held);
            }
            auto undo = undoRecord(e.action);
            undo->stepModIndex = e.stepModIndex;
            undo->discreteValIndex = e.discreteValIndex;
            undo->value = e.value;
            undo->value2 = e.value2;
            inverse.push_back(std::move(undo));
            publish = shown;
            break;
        }
        case E::kRatioModAllDiscreteVals: {
            std::lock_guard<std::mutex> lock(list->mutex);
            if (e.stepModIndex < 0 || e.stepModIndex >= static_cast<int>(macro->discreteStepMods.size()) ||
                e.discreteRatioMods.empty() || !e.discreteRatioMods.front())
                break;
            // The whole value set is exchanged, so the undo is the same action holding the old
            // values.
            std::swap(e.discreteRatioMods.front()->values,
                      macro->discreteStepMods[static_cast<size_t>(e.stepModIndex)].values);
            auto undo = undoRecord(e.action);
            undo->stepModIndex = e.stepModIndex;
            undo->discreteRatioMods.push_back(std::move(e.discreteRatioMods.front()));
            e.discreteRatioMods.clear();
            inverse.push_back(std::move(undo));
            publish = shown;
            break;
        }
        case E::kInsertRatioMod:
        case E::kInsertDiscreteRatioMod: {
            std::lock_guard<std::mutex> lock(list->mutex);
            const bool discrete = e.action == E::kInsertDiscreteRatioMod;
            const size_t count = discrete ? macro->discreteStepMods.size() : macro->stepMods.size();
            const size_t carried = discrete ? e.discreteRatioMods.size() : e.ratioMods.size();
            // An index equal to the count appends at the end. Null items are inserted as default
            // destinations.
            if (carried == 0 || e.stepModIndex < 0 || static_cast<size_t>(e.stepModIndex) > count) break;
            if (count + carried > kMaxMacroDestinations) break;  // a macro holds no more
            if (discrete && !switchStepsFree(macro->discreteStepMods, e.discreteRatioMods)) break;
            auto undo = undoRecord(discrete ? E::kRemoveDiscreteRatioMod : E::kRemoveRatioMod);
            // The undo removes the same number of destinations, starting at the same index.
            undo->value = static_cast<double>(carried);
            undo->stepModIndex = e.stepModIndex;
            auto at = static_cast<std::ptrdiff_t>(e.stepModIndex);
            if (discrete) {
                for (auto& item : e.discreteRatioMods)
                    macro->discreteStepMods.insert(macro->discreteStepMods.begin() + at++,
                                                   item ? *item : DiscreteStepMod{});
                e.discreteRatioMods.clear();
            } else {
                for (auto& item : e.ratioMods)
                    macro->stepMods.insert(macro->stepMods.begin() + at++, item ? std::move(*item) : StepMod{});
                e.ratioMods.clear();
            }
            inverse.push_back(std::move(undo));
            publish = shown;
            break;
        }
        case E::kRemoveRatioMod:
        case E::kRemoveDiscreteRatioMod: {
            std::lock_guard<std::mutex> lock(list->mutex);
            const bool discrete = e.action == E::kRemoveDiscreteRatioMod;
            const size_t count = discrete ? macro->discreteStepMods.size() : macro->stepMods.size();
            if (!whole) break;
            // A negative count is treated as 0. The removed destinations are moved into the undo
            // before the erase, so reinserting them restores their contents.
            const auto n = static_cast<size_t>(std::max(0, *whole));
            if (e.stepModIndex < 0 || static_cast<size_t>(e.stepModIndex) + n > count) break;
            auto undo = undoRecord(discrete ? E::kInsertDiscreteRatioMod : E::kInsertRatioMod);
            undo->stepModIndex = e.stepModIndex;
            const auto first = static_cast<std::ptrdiff_t>(e.stepModIndex);
            const auto last = first + static_cast<std::ptrdiff_t>(n);
            if (discrete) {
                for (auto it = macro->discreteStepMods.begin() + first; it != macro->discreteStepMods.begin() + last;
                     ++it)
                    undo->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>(std::move(*it)));
                macro->discreteStepMods.erase(macro->discreteStepMods.begin() + first,
                                              macro->discreteStepMods.begin() + last);
            } else {
                for (auto it = macro->stepMods.begin() + first; it != macro->stepMods.begin() + last; ++it)
                    undo->ratioMods.push_back(std::make_unique<StepMod>(std::move(*it)));
                macro->stepMods.erase(macro->stepMods.begin() + first, macro->stepMods.begin() + last);
            }
            inverse.push_back(std::move(undo));
            publish = shown;
            break;
        }
        case E::kRandomRegen:
        case E::kResetDriftMidi: {
            // Trigger values 0 to 3 only. The references below choose the regenerate pair or the
            // drift-reset pair.
            if (!whole || !whole2 || e.value < 0 || e.value > 3) break;
            const bool regen = e.action == E::kRandomRegen;
            int32_t& trigger = regen ? macro->regenTrigger : macro->resetDriftTrigger;
            int32_t& midi = regen ? macro->regenMidi : macro->resetDriftMidi;
            auto undo = undoRecord(e.action);
            undo->value = trigger;
            undo->value2 = midi;
            trigger = *whole;
            midi = *whole2;
            inverse.push_back(std::move(undo));
            if (shown) {
                MacroClasses touched;
                touched.control = true;
                macroFollowUps(touched, e.scale, e.macro, inverse);
            }
            publish = shown;
            break;
        }
        case E::kRandomStepDrop: {
            if (e.ratioMods.empty() || !e.ratioMods.front()) break;
            auto undo = undoRecord(e.action);
            auto previous = std::make_unique<StepMod>();
            previous->amount = macro->randomModAmount;
            {
                // The editor copies the macro under the list's lock.
                std::lock_guard<std::mutex> lock(list->mutex);
                // Only the steps are swapped. The amount is copied into the undo as it stands.
                previous->steps = std::exchange(macro->randomModSteps, std::move(e.ratioMods.front()->steps));
            }
            undo->ratioMods.push_back(std::move(previous));
            inverse.push_back(std::move(undo));
            publish = shown;
            break;
        }
        case E::kRandomSeed:
            // Draws new random values without recording an undo.
            macro->redrawRandomValues();
            publish = shown;
            break;
        case E::kParallel: {
            // The list-wide flag is not tied to one macro, so the undo uses macro 0.
            auto undo = std::make_unique<E>(E::kParallel, e.scale, 0);
            {
                std::lock_guard<std::mutex> lock(list->mutex);
                undo->value = list->parallel ? 1.0 : 0.0;
                list->parallel = e.value != 0.0;
            }
            inverse.push_back(std::move(undo));
            if (shown) requestTuningUpdate(true, -2, -1, -1, false);
            break;
        }
        case E::kResetDrift: {
            const double plain = getPlain(offset + e.macro);
            // The transpose steps are the rounded plain value minus 64; for example, 66 gives 2.
            // The drift factor returns to 1, and no undo is recorded.
            macro->lastTransposeSteps.store(static_cast<int32_t>(std::lround(plain)) - 64);
            macro->driftFactor.store(1.0);
            postUpdateEntry();
            break;
        }
        default: break;
    }
    // The editor receives the record whenever it shows this list, even when a range check refused
    // the change.
    if (publish) postUpdateEntry();
    if (editorShowsMacros(e.scale)) postToEditor(entry);
}

}  // namespace rareri
