// Macro-list edits (kind 24), macro settings (kinds 55, 56) and prime tables
// (kinds 57, 58) on the edit worker.
#include "master/engine/Plug.h"
#include "master/engine/PrimeCells.h"
#include "master/engine/RecordNumbers.h"
#include "master/engine/EditorLink.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

// Accumulates, over any number of calls, which kinds of live macro were seen; each flag is only
// ever turned on, so one MacroClasses can gather a whole list. A priority adjuster counts only
// when globalList is set, and the control flag covers Switch, Randomise and Transpose.
void MacroClasses::note(const Macro& macro, bool globalList)
{
    // A bypassed macro adds nothing to any flag.
    if (macro.bypass) return;
    adjuster |= globalList && macro.type == kMacroTypePriorityAdjuster;
    morph |= macro.type == kMacroTypeScaleMorph;
    control |= macro.type == kMacroTypeSwitch || macro.type == kMacroTypeRandomise || macro.type == kMacroTypeTranspose;
    snap |= macro.type == kMacroTypeSnapToRatio;
}

// Runs the rebuild each flag asks for: adjuster ratios are updated and then refreshed, morph
// macros are rebuilt for scale and macro, and the control-note filter is rebuilt. The snap flag is
// not read here; callers pass it to publishAfterMacroEdit.
void Plug::macroFollowUps(const MacroClasses& touched, int scale, int macro, EDLEntryList& inverse)
{
    if (touched.adjuster) {
        // The inverse list is handed over, so whatever the ratio update records joins this edit's
        // undo.
        updateAdjusterRatios(true, &inverse, false);
        refreshAdjusterRatios(false);
    }
    if (touched.morph) rebuildMorphMacros(scale, macro);
    if (touched.control) {
        rebuildControlNoteFilter();
        // The rebuilt filter is published only while control-note filtering is switched on.
        if (filterControlNotes.load()) publishNoteFilter();
    }
}

// A change touching a snap macro publishes through a tuning request for the given scale; any other
// change publishes with a plain update entry.
void Plug::publishAfterMacroEdit(bool snap, int scale)
{
    if (snap)
        requestTuningUpdate(true, scale, -1, -1, false);
    else
        postUpdateEntry();
}

// ---- Kind 24 ----

void Plug::applyMacroList(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // The list is checked here as well, so postReferenceFollowUps runs only for an existing list.
    const int scale = static_cast<MacroListEDLEntry&>(*entry).scale;
    if (!macroList(scale)) return;
    applyMacroListAction(entry, inverse);
    // Runs even when the action returned early, for example on an out-of-range index.
    postReferenceFollowUps();
}

void Plug::applyMacroListAction(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<MacroListEDLEntry&>(*entry);
    Macros* list = macroList(e.scale);
    if (!list) return;
    // Host parameters belong to this list only while it is shown: the global list (-1) always, and
    // a scale's list only while that scale is active. Parameter values are therefore read and
    // written only when shown.
    const bool shown = e.scale == -1 || isActive(e.scale);
    const int32_t offset = e.scale == -1 ? kGlobalMacroParamOffset : kScaleMacroParamOffset;
    // Snapshots one parameter value per macro, in list order, capped at kNumMacros.
    auto currentValues = [this, list, offset] {
        std::vector<float> values;
        for (int i = 0; i < list->count() && i < kNumMacros; ++i) values.push_back(getParameter(offset + i));
        return values;
    };
    // Writes values back by position and drops any past kNumMacros.
    auto setValues = [this, offset](const std::vector<float>& values) {
        for (size_t k = 0; k < values.size() && k < static_cast<size_t>(kNumMacros); ++k)
            setValueWithGesture(offset + static_cast<int32_t>(k), true, values[k]);
    };
    // The editor's selected macro within its list (-1 none).
    const int selected = editorLink && editorLink->selectedMacro.load() >= 0
                             ? editorLink->selectedMacro.load() % kNumMacros
                             : -1;

    switch (e.action) {
        // Inserts one new macro of e.type at e.macro. The index may equal count, which appends.
        // The undo is a removal of that index that restores the editor's current selection.
        case MacroListEDLEntry::kInsertSingle: {
            // Taken before the insert, because the insert shifts the later macros up by one slot.
            const std::vector<float> before = shown ? currentValues() : std::vector<float>();
            {
                std::lock_guard<std::mutex> lock(list->mutex);
                // An out-of-range index or a failed insert leaves without an undo record and
                // without telling the editor.
                if (e.macro < 0 || e.macro > list->count() || !list->insertNew(e.macro, e.type)) return;
            }
            auto undo = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, e.scale, selected);
            undo->indices = {e.macro};
            if (shown) {
                // The macros after the new one keep their values in their new
                // slots, as a removal (this insert's undo) keeps them.
                for (size_t k = static_cast<size_t>(e.macro);
                     k < before.size() && k + 1 < static_cast<size_t>(kNumMacros); ++k)
                    setValueWithGesture(offset + static_cast<int32_t>(k + 1), true, before[k]);
                // Transpose and RefFreqStep macros start at the plain centre of 64; every other
                // type starts at 0.
                const bool centred = e.type == kMacroTypeTranspose || e.type == kMacroTypeRefFreqStep;
                setPlainValue(offset + e.macro, centred ? 64.0f : 0.0f, true);
                // The flags come straight from e.type, without going through note().
                MacroClasses touched;
                touched.adjuster = e.type == kMacroTypePriorityAdjuster;
                touched.morph = e.type == kMacroTypeScaleMorph;
                touched.control =
                    e.type == kMacroTypeSwitch || e.type == kMacroTypeRandomise || e.type == kMacroTypeTranspose;
                macroFollowUps(touched, e.scale, e.macro, inverse);
                // Control types skip the plain update entry here; their publishing is left to the
                // control follow-ups.
                if (e.type == kMacroTypeSnapToRatio)
                    requestTuningUpdate(true, e.scale, -1, -1, false);
                else if (!touched.control)
                    postUpdateEntry();
            }
            // The undo is recorded even when the list is not shown, but only a shown list is
            // posted to the editor.
            inverse.push_back(std::move(undo));
            if (shown) postToEditor(entry);
            break;
        }
        // Inserts ready-made macros at paired indices. Pairs that are rejected are erased from
        // both vectors, so e.indices ends up naming only the slots actually filled, and the undo
        // removes exactly those.
        case MacroListEDLEntry::kInsert:
        case MacroListEDLEntry::kInsertCopy: {
            // Every index needs its own macro.
            if (e.indices.empty() || e.indices.size() != e.macros.size()) return;
            const bool copy = e.action == MacroListEDLEntry::kInsertCopy;
            MacroClasses touched;
            // A copy adds the current parameter values after the record's own, then puts a start
            // value at each insertion index. For example, current [a, b] with a centred Transpose
            // inserted at 1 gives [a, centre, b].
            std::vector<float> values = e.values;
            if (copy && shown) {
                const std::vector<float> current = currentValues();
                values.insert(values.end(), current.begin(), current.end());
            }
            {
                std::lock_guard<std::mutex> lock(list->mutex);
                for (size_t i = 0; i < e.indices.size();) {
                    const int32_t x = e.indices[i];
                    std::unique_ptr<Macro>& macro = e.macros[i];
                    bool taken = false;
                    if (macro && x >= 0 && x <= list->count()) {
                        const bool centred = !macro->bypass && (macro->type == kMacroTypeTranspose ||
                                                                macro->type == kMacroTypeRefFreqStep);
                        // The raw pointer is taken before insert is handed the owning pointer, so
                        // the macro can still be noted afterwards.
                        const Macro* inserted = macro.get();
                        taken = list->insert(x, macro);
                        if (taken) touched.note(*inserted, e.scale == -1);
                        if (taken && copy && shown && static_cast<size_t>(x) <= values.size())
                            values.insert(values.begin() + x,
                                          centred ? toNormalised(kGlobalMacroParamOffset, 64.0f) : 0.0f);
                    }
                    // i advances only past a kept pair; a rejected pair is erased in place, so the
                    // next pair moves into slot i.
                    if (taken) {
                        ++i;
                    } else {
                        e.indices.erase(e.indices.begin() + static_cast<std::ptrdiff_t>(i));
                        e.macros.erase(e.macros.begin() + static_cast<std::ptrdiff_t>(i));
                    }
                }
            }
            // The inserted macros now belong to the list; the record keeps only their indices.
            e.macros.clear();
            // When nothing was inserted there is no undo, no publishing and no editor notice.
            if (e.indices.empty()) return;
            auto undo =
                std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, e.scale, copy ? selected : e.macro);
            undo->type = e.type;
            undo->select = e.select;
            undo->indices = e.indices;
            // A plain insert tells the editor the first slot it filled.
            if (!copy) e.macro = e.indices.front();
            if (shown) {
                setValues(values);
                macroFollowUps(touched, e.scale, -1, inverse);
                publishAfterMacroEdit(touched.snap, -2);
            }
            inverse.push_back(std::move(undo));
            if (shown) postToEditor(entry);
            break;
        }
        // Removes the listed macros. The undo is a kInsert that carries copies of them and the
        // parameter values from before the removal.
        case MacroListEDLEntry::kRemove: {
            if (e.indices.empty()) return;
            auto undo = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsert, e.scale, e.macro);
            undo->type = e.type;
            undo->select = e.select;
            // One snapshot serves as both the undo's values and the working copy that shrinks as
            // slots go.
            std::vector<float> values = shown ? currentValues() : std::vector<float>();
            undo->values = values;
            // A removal that names no macro to select (the editor's Delete)
            // keeps the editor's selection in this list, moved with the
            // macros that go.
            const bool followSelection = e.macro == -1 && editorLink && fillSelectionOfList(e);
            MacroClasses touched;
            {
                std::lock_guard<std::mutex> lock(list->mutex);
                // Out-of-range and repeated indices are skipped. The rest are sorted ascending.
                std::vector<int32_t> removed;
                for (int32_t x : e.indices)
                    if (x >= 0 && x < list->count() && std::find(removed.begin(), removed.end(), x) == removed.end())
                        removed.push_back(x);
                std::sort(removed.begin(), removed.end());
                // Copies go to the undo record in ascending order; the list's own
                // macros are parked by removeAt, since readers may hold them.
                for (int32_t x : removed) {
                    const Macro& original = *list->macros[static_cast<size_t>(x)];
                    touched.note(original, e.scale == -1);
                    // Undo brings back the macro as it sounded: the same random
                    // amounts (a copy keeps them), drift and adjuster target.
                    auto copy = std::make_unique<Macro>(original);
                    copy->lastTransposeSteps.store(original.lastTransposeSteps.load());
                    copy->driftFactor.store(original.driftFactor.load());
                    copy->lastControlValue.store(original.lastControlValue.load());
                    copy->adjusterStep.store(original.adjusterStep.load());
                    undo->macros.push_back(std::move(copy));
                }
                // Removing from the highest index down keeps the lower indices valid.
                // undo->indices is filled descending and reversed later, so it pairs with the
                // ascending copies. For example, {1, 3} is removed as 3 then 1 and stored as [1,
                // 3].
                for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
                    undo->indices.push_back(*it);
                    list->removeAt(*it);
                    if (shown && static_cast<size_t>(*it) < values.size()) values.erase(values.begin() + *it);
                    // The selection moves down one for each removed index at or below it, never
                    // below 0. For example, selection 3 with {1, 3} removed becomes 2 after 3 and
                    // 1 after 1.
                    if (followSelection && *it <= e.macro && e.macro > 0) --e.macro;
                }
                // A list left empty has no macro to select.
                if (followSelection) e.macro = std::min(e.macro, list->count() - 1);
            }
            // With nothing removed, no undo is recorded.
            if (!undo->macros.empty()) {
                std::reverse(undo->indices.begin(), undo->indices.end());
                inverse.push_back(std::move(undo));
            }
            if (shown) {
                setValues(values);
                // After a removal only the adjuster and control follow-ups run, and publishing
                // always uses the plain update entry.
                touched.morph = false;
                touched.snap = false;
                macroFollowUps(touched, e.scale, -1, inverse);
                postUpdateEntry();
                postToEditor(entry);
            }
            break;
        }
        // Swaps the record's single macro with the one in slot e.macro. The record then holds the
        // replaced macro and is pushed as its own undo, so applying it again swaps back.
        case MacroListEDLEntry::kPaste: {
            MacroClasses touched;
            bool snapInSlot = false;
            {
                std::lock_guard<std::mutex> lock(list->mutex);
                if (e.macro < 0 || e.macro >= list->count() || e.macros.size() != 1 || !e.macros.front()) return;
                // Both the incoming and the outgoing macro are noted, so the follow-ups cover
                // whichever kind arrived or left.
                touched.note(*e.macros.front(), e.scale == -1);
                touched.note(*list->macros[static_cast<size_t>(e.macro)], e.scale == -1);
                std::swap(e.macros.front(), list->macros[static_cast<size_t>(e.macro)]);
                // The slot was replaced directly, so the list's type counts are recomputed.
                list->recountTypes();
                const Macro& now = *list->macros[static_cast<size_t>(e.macro)];
                // Only the macro now in the slot decides whether a tuning request is needed.
                snapInSlot = !now.bypass && now.type == kMacroTypeSnapToRatio;
            }
            if (shown) {
                macroFollowUps(touched, e.scale, -1, inverse);
                publishAfterMacroEdit(snapInSlot, e.scale);
                // The entry itself moves to the inverse list, so the editor gets a new paste
                // notice for the same slot.
                EDLEntryPtr notice = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kPaste, e.scale, e.macro);
                postToEditor(notice);
            }
            inverse.push_back(std::move(entry));
            break;
        }
        default: break;
    }
}

// Sets e.macro to the editor's selection as an index within this list. It returns false, leaving
// e.macro unchanged, when the list belongs to an inactive scale. For example, with selected =
// kNumMacros + 2, a scale list gets 2 and the global list gets the remembered other-page macro.
bool Plug::fillSelectionOfList(MacroListEDLEntry& e)
{
    // The selected macro belongs to the page the editor shows (a scale
    // macro counts from 146); the other page's selection is remembered.
    const int selected = editorLink->selectedMacro.load();
    // With no selection, the page shown decides which page the selection belongs to.
    const bool scalePage = selected >= 0 ? selected >= kNumMacros : editorLink->showsScaleMacros.load();
    const int other = editorLink->otherPageMacro.load();
    if (e.scale == -1)
        e.macro = scalePage ? other : selected;
    else if (isActive(e.scale))
        e.macro = !scalePage ? other : selected < 0 ? -1 : selected - kNumMacros;
    else
        return false;
    return true;
}

// ---- Kind 55 ----

void Plug::applyMacroParam(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<MacroParamEDLEntry&>(*entry);
    Macros* list = macroList(e.scale);
    // An out-of-range macro index is ignored.
    if (!list || e.macro < 0 || e.macro >= list->count()) return;
    Macro* macro = list->macroAt(e.macro);
    const auto tag = static_cast<int32_t>(e.tag);
    const int32_t offset = e.scale == -1 ? kGlobalMacroParamOffset : kScaleMacroParamOffset;
    // The undo captures the setting's value from before the change.
    auto undo = std::make_unique<MacroParamEDLEntry>(e.scale, e.macro, e.tag, macro->getParam(tag));
    const bool shown = e.scale == -1 || isActive(e.scale);
    // Tags in these ranges are always set, whatever e.apply says.
    const bool alwaysSet = (tag >= 659 && tag <= 669) || (tag >= 690 && tag <= 692);
    double value = e.paramValue;
    if (tag == kMacroScaleMorphScale) {
        // Clamped to an existing scale index and floored; NaN becomes 0. With three scales, 2.7
        // gives 2, 5 gives 2 and -1 gives 0. With no scales, last is 0.
        const double last = std::max(0, scales.size() - 1);
        value = std::isnan(value) ? 0.0 : std::floor(std::clamp(value, 0.0, last));
    }
    // Takeover is set only while the list is shown.
    if (shown && (tag == kMacroTransposeType || tag == kMacroTransposeAllowDrift)) {
        // Seen before the change, as the drift reset compares against it.
        const bool seen = macro->transposeType > 1 && macro->allowDrift && macro->resetDriftTrigger == 1;
        // Takeover gets the rounded plain value, or -1 when the condition is not met.
        setTakeover(*macro, e.scale, e.macro, seen ? std::round(getPlain(offset + e.macro)) : -1.0f);
    }
    // An edit that is not applied changes nothing and makes its undo carry the record's own value.
    if (alwaysSet || e.apply)
        macro->setParam(tag, value);
    else
        undo->paramValue = e.paramValue;
    const bool snapSetting =
        tag == kMacroSnapPrimeLimit || tag == kMacroSnapTenneyHeight || tag == kMacroSnapCompoundLimit;
    switch (tag) {
        case kMacroPAdjPriority:
        case kMacroPAdjPriorityNum:
        case kMacroPAdjPickup:
        case kMacroPAdjMode:
            // Adjuster settings update the ratios even when the list is not shown.
            updateAdjusterRatios(true, &inverse, false);
            refreshAdjusterRatios(false);
            break;
        case kMacroScaleMorphType:
        case kMacroScaleMorphMode:
            if (shown) rebuildMorphMacros(e.scale, e.macro);
            break;
        case kMacroScaleMorphFixedScale:
        case kMacroScaleMorphScale: {
            {
                // The scale the morph follows is its fixed scale when one is set, otherwise the
                // morph scale. It is recomputed under the Scale's own lock.
                ScaleHandle& followed = macro->fixedScale ? scaleAt(macro->scaleIndex) : morphScale();
                std::lock_guard<Scale> lock(*followed);
                followed->recompute(true, false);
            }
            postReferenceFollowUps();
            if (shown) rebuildMorphMacros(e.scale, e.macro);
            break;
        }
        case kMacroTransposeType:
        case kMacroTransposeAdaptive:
        case kMacroTransposeAllowDrift:
            // Resets the last transpose steps to the current plain value less the centre, so 67
            // gives 3, and resets drift to 1.
            macro->lastTransposeSteps.store(static_cast<int32_t>(std::lround(getPlain(offset + e.macro))) - 64);
            macro->driftFactor.store(1.0);
            break;
        default:
            // Snap settings ask for a tuning update only when the list is shown and the change is
            // applied.
            if (snapSetting && shown && e.apply) requestTuningUpdate(true, e.scale, e.macro, -1, false);
            break;
    }
    // Always-set and snap settings are recorded every time; other tags are recorded only for a new
    // edit.
    const bool record = alwaysSet || snapSetting || e.newEdit;
    if (record) inverse.push_back(std::move(undo));
    // The snap settings publish through their tuning request, and only when applied here.
    if (shown && !snapSetting) postUpdateEntry();
    // The editor hears of the change only when it shows this list's macros.
    if (editorShowsMacros(e.scale)) postToEditor(entry);
}

// ---- Kind 56 ----

void Plug::applyMacroIntervalParam(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // Sets a ratio setting from a numerator and denominator. The undo starts with the record's own
    // ratio and, when the change is applied, takes the ratio being replaced instead. It is pushed
    // either way.
    auto& e = static_cast<MacroIntervalParamEDLEntry&>(*entry);
    Macros* list = macroList(e.scale);
    if (!list || e.macro < 0 || e.macro >= list->count()) return;
    Macro* macro = list->macroAt(e.macro);
    const auto tag = static_cast<int32_t>(e.tag);
    // A tag that names no ratio setting of a macro is ignored.
    Ratio* current = macro->ratioParamPtr(tag);
    if (!current) return;
    const int32_t offset = e.scale == -1 ? kGlobalMacroParamOffset : kScaleMacroParamOffset;
    auto undo = std::make_unique<MacroIntervalParamEDLEntry>(e.scale, e.macro, e.tag, e.paramValueNum, e.paramValueDen,
                                                             e.newEdit);
    const bool shown = e.scale == -1 || isActive(e.scale);
    if (e.apply) {
        undo->paramValueNum = current->num;
        undo->paramValueDen = current->den;
        macro->setRatioParam(tag, e.paramValueNum, e.paramValueDen);
        // Follow-ups get the macro's current host parameter value.
        if (shown) intervalFollowUps(*macro, e.scale, e.macro, tag, getParameter(offset + e.macro), inverse);
    }
    inverse.push_back(std::move(undo));
    if (shown) postUpdateEntry();
    if (editorShowsMacros(e.scale)) postToEditor(entry);
}

// Chooses the follow-up by type. A Randomise macro sets takeover, using the value only while
// regenTrigger is 1. A morph macro rebuilds its morphs, and a snap macro requests a tuning update.
// Otherwise only the range of a global priority adjuster acts.
void Plug::intervalFollowUps(Macro& macro, int scale, int m, int32_t tag, float value, EDLEntryList& inverse)
{
    if (macro.bypass) return;
    switch (macro.type) {
        case kMacroTypeRandomise: setTakeover(macro, scale, m, macro.regenTrigger == 1 ? value : -1.0f); return;
        case kMacroTypeScaleMorph: rebuildMorphMacros(scale, m); return;
        case kMacroTypeSnapToRatio: requestTuningUpdate(false, scale, m, -1, false); return;
        default: break;
    }
    if (tag != kMacroPAdjRange || scale != -1 || macro.type != kMacroTypePriorityAdjuster) return;
    const int step = macro.adjusterStep.load();
    // A negative step means there is no adjuster target to update.
    if (step < 0) return;
    if (!macro.adjusterTemporary)
        updateAdjusterRatio(step, true, &inverse);
    else
        setTakeover(macro, scale, m, macro.pickup == 0 ? value : -1.0f);
}

// ---- Kind 57 ----

void Plug::applyPrimeTableParam(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // Writes prime-table cells for the setup table or for one macro's table.
    auto& e = static_cast<PrimeTableParamEDLEntry&>(*entry);
    // A record with no changes does nothing.
    if (e.paramChanges.empty()) return;
    // Every cell holds a whole number (an exponent, or 0 / 1 for enabled): a
    // value that is none changes nothing.
    for (const PrimeTableChange& change : e.paramChanges)
        if (!recordInt32(change.value)) return;
    // Setup cells are written under setupSnapMutex.
    if (e.tableTag == kGUISetupPrimeTable) {
        // Setup cells are not undone; they persist in the preferences, which
        // every resume reads back, so applied changes are saved too.
        if (e.apply) {
            std::lock_guard<std::recursive_mutex> lock(setupSnapMutex);
            for (const PrimeTableChange& change : e.paramChanges) {
                // The first out-of-range index stops every later write.
                if (change.index < 0 || change.index >= static_cast<int32_t>(primeSettings.size())) break;
                writePrimeCell(primeSettings[static_cast<size_t>(change.index)], e.tag, change.value,
                               kTagSetupPrimeTableEnable, kTagSetupPrimeTableMinExp, kTagSetupPrimeTableMaxExp);
            }
        }
        // Saved even when nothing was applied; the editor hears only of applied changes.
        savePrimeSettings();
        if (e.apply) postToEditor(entry);
        return;
    }
    if (e.tableTag != kGUIMacroPrimeTable) return;
    Macros* list = macroList(e.scale);
    if (!list || e.macro < 0 || e.macro >= list->count()) return;
    // The macro's prime table is edited in place under the same index checks as the other kinds.
    PrimeSettings& table = list->macroAt(e.macro)->primeSettings.edit();
    auto undo = std::make_unique<PrimeTableParamEDLEntry>(e.tableTag, e.tag, e.scale, e.macro);
    // The undo starts as a copy of the changes; each applied cell's entry is overwritten with the
    // old value read from it.
    undo->paramChanges = e.paramChanges;
    const bool shown = e.scale == -1 || isActive(e.scale);
    if (e.apply) {
        for (size_t k = 0; k < e.paramChanges.size(); ++k) {
            const PrimeTableChange& change = e.paramChanges[k];
            if (change.index < 0 || change.index >= static_cast<int32_t>(table.size())) break;
            PrimeSetting& cell = table[static_cast<size_t>(change.index)];
            undo->paramChanges[k].value = primeCell(cell, e.tag, kTagSnapPrimeTableEnable, kTagSnapPrimeTableMinExp);
            writePrimeCell(cell, e.tag, change.value, kTagSnapPrimeTableEnable, kTagSnapPrimeTableMinExp,
                           kTagSnapPrimeTableMaxExp);
        }
        // Applied snap-table changes request a tuning update only while the list is shown.
        if (shown) requestTuningUpdate(true, e.scale, e.macro, -1, false);
    }
    inverse.push_back(std::move(undo));
    if (editorShowsMacros(e.scale)) postToEditor(entry);
}

// ---- Kind 58 ----

void Plug::applyResetPrimeTable(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // Resets every cell of a table.
    auto& e = static_cast<ResetPrimeTableEDLEntry&>(*entry);
    // The setup table is reset to default cells and saved. It records no undo.
    if (e.tableTag == kGUISetupPrimeTable) {
        {
            std::lock_guard<std::recursive_mutex> lock(setupSnapMutex);
            // Cells are reset under setupSnapMutex.
            for (PrimeSetting& cell : primeSettings) cell = PrimeSetting{};
        }
        savePrimeSettings();
        postToEditor(entry);
        return;
    }
    if (e.tableTag != kGUIMacroPrimeTable) return;
    Macros* list = macroList(e.scale);
    if (!list || e.macro < 0 || e.macro >= list->count()) return;
    // Each macro cell is reset to enabled with minimum and maximum exponents of 0.
    PrimeSettings& table = list->macroAt(e.macro)->primeSettings.edit();
    // Each column builds its own undo record holding only the cells that changed, with their old
    // values.
    auto column = [&e](uint64_t tag) {
        return std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, tag, e.scale, e.macro);
    };
    auto enabled = column(kTagSnapPrimeTableEnable);
    auto minimum = column(kTagSnapPrimeTableMinExp);
    auto maximum = column(kTagSnapPrimeTableMaxExp);
    for (size_t i = 0; i < table.size(); ++i) {
        PrimeSetting& cell = table[i];
        const auto index = static_cast<int32_t>(i);
        // For example, a disabled cell 2 with a maximum of 3 adds {2, 0} to the enabled column and
        // {2, 3} to the maximum column.
        if (!cell.enabled) {
            enabled->paramChanges.push_back({index, 0.0});
            cell.enabled = true;
        }
        if (cell.minExponent != 0) {
            minimum->paramChanges.push_back({index, static_cast<double>(cell.minExponent)});
            cell.minExponent = 0;
        }
        if (cell.maxExponent != 0) {
            maximum->paramChanges.push_back({index, static_cast<double>(cell.maxExponent)});
            cell.maxExponent = 0;
        }
    }
    // The non-empty columns are grouped so that one undo step restores them all.
    auto group = std::make_unique<EDLGroupEntry>();
    for (auto* part : {&enabled, &minimum, &maximum})
        if (!(*part)->paramChanges.empty()) group->children.push_back(std::move(*part));
    // When every cell was already at its default, there is no undo, no tuning request and no
    // editor notice.
    if (group->children.empty()) return;
    const bool shown = e.scale == -1 || isActive(e.scale);
    // The tuning update is requested only while the list is shown.
    if (shown) requestTuningUpdate(true, e.scale, e.macro, -1, false);
    inverse.push_back(std::move(group));
    if (editorShowsMacros(e.scale)) postToEditor(entry);
}

}  // namespace rareri
