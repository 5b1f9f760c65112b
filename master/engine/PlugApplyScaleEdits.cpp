// Whole-scale edits on the edit worker: adjuster ratios (26), sorting by
// pitch (29), replacing a list element (35), setting the mode (41), the
// scale creators (44, 45) and harmonic marks (46).
#include "master/engine/MacroMidiWords.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace rareri {

// ---- Kind 26 ----

void Plug::applyAdjusterRatio(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // The record is cast by kind alone; nothing here checks that it really is an
    // AdjusterRatioEDLEntry. A bad scale index or an empty step list ends the edit with no undo
    // record.
    auto& e = static_cast<AdjusterRatioEDLEntry&>(*entry);
    if (!validScale(e.scale) || e.steps.empty()) return;
    // The record may go to the editor, which frees it on its own thread: only
    // this copy of its scale is read after that.
    const int scale = e.scale;
    auto undo = std::make_unique<AdjusterRatioEDLEntry>(scale);
    // The branch is chosen from e.apply before anything is moved out of the record, and the later
    // steps read this copy.
    const bool applied = e.apply;
    // Applying: each step's present ratio goes into the undo record before the new one is set, so
    // undoing writes the old ratios back the same way.
    if (e.apply) {
        ScaleHandle& handle = scaleAt(e.scale);
        std::lock_guard<Scale> lock(*handle);
        for (const AdjusterStep& item : e.steps) {
            const Ratio current = handle->stepIndexRatio(item.step);
            undo->steps.push_back({item.step, current.num, current.den});
            handle->setStepRatio(item.step, 0, item.num, item.den);
        }
        // The scale is recomputed once after all the step ratios are set, not after each step.
        handle->update();
    } else {
        // Not applying: the steps are handed over unchanged to the undo record, so applying that
        // record flips the state back.
        undo->steps = std::move(e.steps);
        e.steps.clear();
    }
    if (applied) morphRule(scale);
    if (isActive(scale)) {
        if (applied) {
            refreshAdjusterRatios(true);
            postToEditor(entry);
        }
        // One tuning update is asked for per step in the undo record, which holds the same steps
        // in both branches.
        for (const AdjusterStep& item : undo->steps) requestTuningUpdate(false, -2, -1, item.step, false);
        postUpdateEntry();
    }
    // The reference notice goes out for this scale whether or not it is active.
    referenceNotice(scale);
    inverse.push_back(std::move(undo));
}

// ---- Kinds 29 and 41 ----

void Plug::applyScaleCopyEdit(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // Kinds 29 and 41 share this path. Only the record type, the call that changes the scale, and
    // the undo record's type depend on the kind.
    const bool isMode = entry->kind == kEDLSetMode;
    auto* mode = isMode ? static_cast<SetModeEDLEntry*>(entry.get()) : nullptr;
    auto* reorder = isMode ? nullptr : static_cast<ReorderScaleEDLEntry*>(entry.get());
    const int s = isMode ? mode->scale : reorder->scale;
    if (!validScale(s)) return;
    std::unique_ptr<Scale>& saved = isMode ? mode->savedScale : reorder->savedScale;
    const MacroStepsRecord& macroSteps = isMode ? mode->macroSteps : reorder->macroSteps;
    std::unique_ptr<Scale> undoCopy;
    // Where each step index went, for the macros' step references.
    std::vector<int32_t> moved;
    ScaleHandle& handle = scaleAt(s);
    {
        std::lock_guard<Scale> lock(*handle);
        // A record without a saved scale is a first application or a redo. One with a saved scale
        // was made here as an undo record and puts that scale back.
        if (!saved) {
            // First application: keep the whole scale for undo, then change it.
            undoCopy = std::make_unique<Scale>(*handle);
            // Both calls return the new place of each step, which the macros' step references are
            // moved by below.
            moved = isMode ? handle->setModeFromStep(mode->step) : handle->sortStepsByPitch();
        } else {
            // Undo: the scale takes the saved step count, then every saved ratio index by index.
            const int count = saved->definition.octsize;
            handle->setNumSteps(count);
            for (int i = 0; i < count; ++i) {
                const Ratio r = saved->stepIndexRatio(i);
                handle->setStepRatio(i, 0, r.num, r.den);
            }
            // The names and colours moved with the steps, or a new mode
            // cleared them: they come back with the ratios.
            for (int k = 0; k < count - 1; ++k) {
                // Names and colours are copied for the first count - 1 steps only.
                ScaleStep& step = handle->definition.steps[static_cast<size_t>(k)];
                const ScaleStep& before = saved->definition.steps[static_cast<size_t>(k)];
                step.name = before.name;
                step.col = before.col;
            }
            handle->update();
            // The saved scale is dropped. The record built below then has none, so applying it
            // again redoes the change from scratch.
            saved.reset();
        }
    }
    EDLEntryPtr undo;
    MacroStepsRecord* undoMacroSteps = nullptr;
    if (isMode) {
        auto record = std::make_unique<SetModeEDLEntry>(s, mode->step);
        record->savedScale = std::move(undoCopy);
        undoMacroSteps = &record->macroSteps;
        undo = std::move(record);
    } else {
        auto record = std::make_unique<ReorderScaleEDLEntry>(s);
        record->savedScale = std::move(undoCopy);
        undoMacroSteps = &record->macroSteps;
        undo = std::move(record);
    }
    // After an undo, moved is empty, so the macros are changed only by what macroStepsFollow does
    // with the recorded step references.
    macroStepsFollow(s, macroSteps, *undoMacroSteps, [&moved](Macros& list) { list.stepsMoved(moved); });
    inverse.push_back(std::move(undo));
    tableRefresh(s, entry);
}

// ---- Kind 35 ----

void Plug::applyFreqMacroReset(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<FreqMacroResetEDLEntry&>(*entry);
    // A missing or empty replacement, or a bad scale index, changes nothing and leaves no undo
    // record.
    if (!e.replacement || !e.replacement->get() || !validScale(e.scale)) return;
    auto undo = std::make_unique<FreqMacroResetEDLEntry>(e.scale);
    listBeingReplaced.store(true);
    // exchange hands back the list's old handle. Kept in the undo record, it is swapped back in
    // the same way. The flag is raised only around the swap itself.
    undo->replacement = scales.exchange(e.scale, std::move(e.replacement));
    listBeingReplaced.store(false);
    {
        ScaleHandle& handle = scaleAt(e.scale);
        std::lock_guard<Scale> lock(*handle);
        // The replacement is recomputed under its own lock once it is in the list.
        handle->recompute(true, true);
    }
    inverse.push_back(std::move(undo));
    tableRefresh(e.scale, entry);
}

// ---- Kinds 44 and 45 ----

void Plug::creatorRefresh(int scale, EDLEntryPtr& entry)
{
    // The active scale gets the full refresh. Any other scale only gets its morph rule updated.
    if (isActive(scale))
        activeRefresh();
    else
        morphRule(scale);
    postToEditor(entry);
}

void Plug::applyScaleCreator(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<ScaleCreatorEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    const int s = e.scale;
    using A = ScaleCreatorEDLEntry;
    // First pass of a parameter change or an entry into the creator: nothing is applied here. The
    // record itself, marked update, becomes the inverse, so applying that later goes through the
    // switch below. The caller's entry is null from here on.
    if (!e.update &&
        (e.action == A::kParamChange || e.action == A::kParamChangeUndoRedo || e.action == A::kEnterScaleCreator)) {
        e.update = true;
        inverse.push_back(std::move(entry));
        if (isActive(s))
            activeRefresh();
        else
            morphRule(s);
        return;
    }
    ScaleHandle& handle = scaleAt(s);
    switch (e.action) {
        case A::kCreatorSelect: {
            std::lock_guard<Scale> lock(*handle);
            // The undo record keeps the creator index in use before the switch.
            inverse.push_back(std::make_unique<A>(A::kCreatorSelect, s, handle->creatorIndex));
            handle->setScaleCreator(e.index);
            break;
        }
        case A::kParamChange:
        case A::kParamChangeUndoRedo: {
            if (e.index < 100000) return;  // no parameter tag (and no overflow below)
            // The tag packs creator and parameter as 100000 + c * 1000 + p. For example, 102005
            // gives c = 2 and p = 5.
            const int c = (e.index - 100000) / 1000;
            const int p = (e.index - 100000) - c * 1000;
            const int row = creators.parameterGroupRow(c, p);
            const int column = creators.parameterGroupIndex(c, p);
            const CreatorParamSpec* spec = creators.spec(row, column);
            if (!spec) return;
            // A value that is no number changes nothing; one beyond the
            // stored type's range is held at its end (the creator then
            // clamps it to the parameter's own range), never cast as it is.
            if (spec->valueType != kCreatorValueRatio && std::isnan(e.paramVal1)) return;
            // The undo record is always of the UndoRedo action, so undoing goes through
            // restoreParameterValue rather than setParameterValue.
            auto undo = std::make_unique<A>(A::kParamChangeUndoRedo, s, e.index);
            CreatorValue value;
            {
                std::lock_guard<Scale> lock(*handle);
                const CreatorValue& cell = handle->creatorParameterCell(row, column);
                switch (spec->valueType) {
                    case kCreatorValueInt:
                        undo->paramVal1 = cell.intValue;
                        value = CreatorValue::fromInt(
                            static_cast<int32_t>(std::clamp(e.paramVal1, double(std::numeric_limits<int32_t>::min()),
                                                            double(std::numeric_limits<int32_t>::max()))));
                        break;
                    case kCreatorValueFloat:
                        undo->paramVal1 = cell.floatValue;
                        value = CreatorValue::fromFloat(
                            static_cast<float>(std::clamp(e.paramVal1, -double(std::numeric_limits<float>::max()),
                                                          double(std::numeric_limits<float>::max()))));
                        break;
                    // Ratio values go through both fields unclamped. The undo keeps numerator and
                    // denominator.
                    default:
                        undo->paramVal1 = cell.ratio.num;
                        undo->paramVal2 = cell.ratio.den;
                        value = CreatorValue::fromRatio(e.paramVal1, e.paramVal2);
                        break;
                }
            }
            if (e.action == A::kParamChange)
                creators.setParameterValue(handle, c, p, value);
            else
                creators.restoreParameterValue(handle, c, p, value);
            // While the next queued record is another plain parameter change for the creator,
            // running the creator waits. A run of changes then triggers one run at its end.
            EDLEntryPtr& next = peekNextEntry();
            const bool moreToCome =
                next && next->kind == kEDLScaleCreator && static_cast<A&>(*next).action == A::kParamChange;
            if (!moreToCome) {
                std::lock_guard<Scale> lock(*handle);
                handle->runScaleCreator(true, false, false);
            }
            // The value is set in any case, but a record not marked undoable leaves no undo step.
            if (e.undoable) inverse.push_back(std::move(undo));
            break;
        }
        case A::kEnterScaleCreator: {
            // The kind of the undo record depends on whether the entry carried a saved definition:
            // an exit that keeps the result if so, a cancelling exit if not.
            auto undo =
                std::make_unique<A>(e.savedDefinition ? A::kExitScaleCreatorOk : A::kExitScaleCreatorCancel, s, -1);
            inverse.push_back(std::move(undo));
            std::lock_guard<Scale> lock(*handle);
            handle->createScaleCache(std::move(e.savedDefinition));
            break;
        }
        case A::kExitScaleCreatorOk: {
            auto undo = std::make_unique<A>(A::kEnterScaleCreator, s, -1);
            {
                std::lock_guard<Scale> lock(*handle);
                // Without a cache, a count of 0 goes to the restore.
                const int count = handle->scaleCache ? handle->scaleCache->octsize : 0;
                handle->restoreFromScaleCache(true, count);
                // The cache moves into the undo record, so entering again restores it.
                undo->savedDefinition = std::move(handle->scaleCache);
            }
            inverse.push_back(std::move(undo));
            break;
        }
        case A::kExitScaleCreatorCancel: {
            inverse.push_back(std::make_unique<A>(A::kEnterScaleCreator, s, -1));
            std::lock_guard<Scale> lock(*handle);
            handle->restoreFromScaleCache(false, 0);
            break;
        }
        default: return;
    }
    // Records not marked update, such as a direct creator selection, skip the refresh and are not
    // passed to the editor.
    if (e.update) creatorRefresh(s, entry);
}

void Plug::applyCreatorMode(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<CreatorModeEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    auto undo = std::make_unique<CreatorModeEDLEntry>(e.scale);
    {
        ScaleHandle& handle = scaleAt(e.scale);
        std::lock_guard<Scale> lock(*handle);
        handle->setScaleCreatorMode(e.creatorMode);
    }
    // The previous mode is not read back from the scale: the undo record is given this record's
    // own mode value.
    undo->creatorMode = std::move(e.creatorMode);
    e.creatorMode.clear();
    inverse.push_back(std::move(undo));
    creatorRefresh(e.scale, entry);
}

// ---- Kind 46 ----

void Plug::applyHarmonicStep(EDLEntryPtr& entry, EDLEntryList& /*inverse*/)
{
    auto& e = static_cast<HarmonicStepEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    {
        ScaleHandle& handle = scaleAt(e.scale);
        std::lock_guard<Scale> lock(*handle);
        // Step -1 clears every harmonic mark. Any other step sets that one step's mark. No undo
        // record is made either way.
        if (e.step == -1)
            handle->clearHarmonicMarks();
        else
            handle->setHarmonicShown(e.step, e.enable);
    }
    postToEditor(entry);
}

// ---- Kind 38 ----

void Plug::applyScaleSelectMidi(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<ScaleSelectMidiEDLEntry&>(*entry);
    // A morph record edits the second of the two shared selections, any other record the first.
    ScaleSelectMidi& shared = scaleSelectMidi[e.morph ? 1 : 0];
    const ScaleSelectWords before = shared.load();
    ScaleSelectWords selection = before;
    // Control 3 is taken only when the step word does not already use the same controller.
    // Otherwise the selection's control and word stay as they were.
    if (e.midiControl == 3) {
        if (!stepWordUsesController(selection.stepWord, e.midi)) {
            selection.control = 3;
            selection.word = e.midi;
        }
    } else {
        selection.control = e.midiControl;
        // For control 5 the word is stored as a normalised note range.
        selection.word = e.midiControl == 5 ? normalisedNoteRange(e.midi) : e.midi;
    }
    // stepMidi holds two 16-bit pairs. Bits 24 to 31 are the upper value, and bit 23 set turns the
    // upper pair off.
    const int upper = (e.stepMidi >> 24) & 0xFF;
    const bool upperOn = (e.stepMidi & (1 << 23)) == 0;
    // Whole pairs, disable bits included: a pair whose value is unset differs from one with value 127.
    const bool pairsEqual = ((e.stepMidi >> 16) & 0xFFFF) == (e.stepMidi & 0xFFFF);
    // For example, stepMidi 0x40004000 has upper 64, bit 23 clear and equal pairs, so it is
    // refused and the old step word stays.
    const bool refused =
        (selection.control == 3 && (upper == selection.word || ((e.stepMidi >> 8) & 0xFF) == selection.word)) ||
        (pairsEqual && upper < 128 && upperOn);
    if (!refused) selection.stepWord = e.stepMidi;
    shared.store(selection);
    // An undo record holding the old control, word and step word is pushed only when one of them
    // changed.
    if (selection.control != before.control || selection.word != before.word || selection.stepWord != before.stepWord)
        inverse.push_back(
            std::make_unique<ScaleSelectMidiEDLEntry>(e.morph, before.control, before.word, before.stepWord));
    rebuildControlNoteFilter();
    // The filter is rebuilt always, but it is published only while control notes are filtered.
    if (filterControlNotes.load()) publishNoteFilter();
    EDLEntryPtr notice = makePlainEntry(kEDLScaleSelectMidiNotice);
    relayToEditor(notice);
}

}  // namespace rareri
