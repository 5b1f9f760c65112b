// The edit worker's apply frame and the handlers of the scale selection and
// scale property records (kinds 9 to 19).
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <mutex>

namespace rareri {

namespace {

// Kinds applied so often that logging each would flood the developer log.
bool isFrequentKind(int32_t kind)
{
    return kind == kEDLPublishRequest || kind == kEDLForcedPublishRequest || kind == kEDLStatsBusyNotice ||
           kind == kEDLMidi || kind == kEDLController;
}

// A drag moves the period (and with Alt the steps) as the field's position
// says, in one recomputation; its undo, and any period record carrying
// steps, sets the period and those steps together. The result: the record
// that undoes it.
EDLEntryPtr applyPeriod(Scale& scale, PeriodEDLEntry& e)
{
    // The undo record captures the period before any change. Only the first slots step ratios, at
    // most octsize - 1 and kStepSlots, are compared or set.
    ScaleDefinition& d = scale.definition;
    auto undo = std::make_unique<PeriodEDLEntry>(e.scale, d.period.num, d.period.den, true, false);
    // With octsize 12 and kStepSlots of 11 or more, slots is 11; with octsize 1, it is 0 and no
    // steps are touched.
    const int slots = std::min(d.octsize - 1, kStepSlots);
    if (e.slider >= 0.0f) {
        std::vector<Ratio> before;
        for (int i = 0; i < slots; ++i) before.push_back(d.steps[size_t(i)].ratio);
        scale.setPeriodFromSlider(true, e.rescale, e.slider);
        // The record now tells the editor what the drag made of the scale.
        e.num = d.period.num;
        e.den = d.period.den;
        e.steps.clear();
        // octsize may shrink during the drag, so the loop takes the smaller bound; before holds
        // exactly slots entries, so it is never read past its end.
        for (int i = 0; i < std::min(slots, d.octsize - 1); ++i) {
            const Ratio& was = before[size_t(i)];
            const Ratio& now = d.steps[size_t(i)].ratio;
            if (was.num == now.num && was.den == now.den) continue;
            // Only steps the drag actually moved enter the undo record, which holds the old
            // values, and the record itself, which holds the new ones.
            undo->steps.push_back({i, was.num, was.den});
            e.steps.push_back({i, now.num, now.den});
        }
        return undo;
    }
    for (const IndexedRatio& r : e.steps) {
        // Indices outside the slots are skipped without any undo entry.
        if (r.index < 0 || r.index >= slots) continue;
        const Ratio& now = d.steps[size_t(r.index)].ratio;
        undo->steps.push_back({r.index, now.num, now.den});
        scale.setStepRatio(r.index, 0, r.num, r.den);
    }
    // The period is set after the steps, then a single update recomputes the scale.
    scale.setRatio(d.period, false, e.num, e.den);
    scale.update();
    return undo;
}

}  // namespace

// The running check comes before the null check, so a stopping engine always wakes a waiting state
// loader. Every non-null record sets the state-changed flag, even one whose handler then changes
// nothing. Learn spares are topped up before the handler runs, for MIDI scale selection and macro
// records. Kinds not listed fall through to PlugBaseEDL.
void Plug::applyEntry(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    if (!isRunning()) {
        // Stopping: apply nothing, but free a state loader that waits.
        stateLoad.signal.notify_all();
        return;
    }
    if (!entry) return;
    followPendingLearn(*entry, inverse);
    // Whatever a record changes is part of the state: the next chunk is made afresh.
    stateChangedFlag.set();
    if (entry->kind >= kEDLFirstProductKind && !isFrequentKind(entry->kind)) logEntry(*entry);
    if (entry->kind == kEDLScaleSelectMidi || entry->kind == kEDLMacro) topUpLearnSpares();
    switch (entry->kind) {
        case kEDLScaleList: applyScaleList(entry, inverse); break;
        case kEDLScale: applyScaleSelect(entry, inverse); break;
        case kEDLScaleName:
        case kEDLScaleDescription: applyScaleText(entry, inverse); break;
        case kEDLSteps: applySteps(entry, inverse); break;
        case kEDLMap: applyMap(entry, inverse); break;
        case kEDLTonicLink: applyTonicLink(entry, inverse); break;
        case kEDLRefFreq: applyRefFreq(entry, inverse); break;
        case kEDLRefKey: applyRefKey(entry, inverse); break;
        case kEDLPeriod:
        case kEDLRatio: applyPeriodOrRatio(entry, inverse); break;
        case kEDLReset: applyReset(entry, inverse); break;
        case kEDLMacroList: applyMacroList(entry, inverse); break;
        case kEDLMacroParam: applyMacroParam(entry, inverse); break;
        case kEDLMacroIntervalParam: applyMacroIntervalParam(entry, inverse); break;
        case kEDLPrimeTableParam: applyPrimeTableParam(entry, inverse); break;
        case kEDLResetPrimeTable: applyResetPrimeTable(entry, inverse); break;
        case kEDLReorderScale:
        case kEDLSetMode: applyScaleCopyEdit(entry, inverse); break;
        case kEDLFreqMacroReset: applyFreqMacroReset(entry, inverse); break;
        case kEDLCreatorMode: applyCreatorMode(entry, inverse); break;
        case kEDLHarmonicStep: applyHarmonicStep(entry, inverse); break;
        case kEDLAdjusterRatio: applyAdjusterRatio(entry, inverse); break;
        case kEDLTuningTable: applyTuningTable(entry, inverse); break;
        case kEDLKeyboard: applyKeyboard(entry, inverse); break;
        case kEDLKeyboardMenu: applyKeyboardMenu(entry, inverse); break;
        case kEDLKeyboardDrop: applyKeyboardDrop(entry, inverse); break;
        case kEDLSubPreset: applySubPreset(entry, inverse); break;
        case kEDLMacro: applyMacroEdit(entry, inverse); break;
        case kEDLScaleSelectMidi: applyScaleSelectMidi(entry, inverse); break;
        case kEDLScaleCreator: applyScaleCreator(entry, inverse); break;
        case kEDLMidi: applyMidiEntry(entry, inverse); break;
        case kEDLController: applyController(entry); break;
        case kEDLControllerSetup: applyControllerSetup(entry); break;
        case kEDLPublishRequest:
        case kEDLForcedPublishRequest:
        case kEDLStatsBusyNotice:
        case kEDLStatsRequest:
        case kEDLBypassRequest:
        case kEDLDumpRequest:
        case kEDLLoadFromJSON:
        case kEDLAdjusterUpdateRequest:
        case kEDLAdjusterRefreshRequest:
        case kEDLNoteFilterRequest:
        case kEDLHeldNotesNotice:
        case kEDLReinitialiseRequest: applyEngineRequest(entry, inverse); break;
        default: PlugBaseEDL::applyEntry(entry, inverse); break;
    }
}

// ---- Shared building blocks ----

bool Plug::isEffectiveReference(int scale) const
{
    const int r = referenceIndex.load();
    // A reference of -2 follows the morph scale: with reference -2 and morph 3, scale 3 is the
    // reference. A negative effective index never matches.
    const int effective = r == -2 ? morphIndex.load() : r;
    return effective >= 0 && effective == scale;
}

void Plug::morphRule(int scale)
{
    // An update is posted only for the morph scale when it is not also active and an active type 4
    // macro exists.
    if (isMorph(scale) && !isActive(scale) && hasActiveType4Macro()) postUpdateEntry();
}

void Plug::referenceNotice(int scale)
{
    if (!isEffectiveReference(scale)) return;
    EDLEntryPtr notice = makePlainEntry(kEDLReferenceChangedNotice);
    relayToEditor(notice);
}

void Plug::activeRefresh()
{
    // The order is adjuster ratios forced from the active scale, then the tuning update, note
    // filter, held step count and grid controller.
    refreshAdjusterRatios(true);
    requestTuningUpdate(true, -2, -1, -1, false);
    publishNoteFilter();
    countHeldSteps();
    refreshGridController();
}

void Plug::stepsOrMapRefresh(int scale)
{
    // For an inactive scale, only the morph rule applies.
    if (!isActive(scale)) return morphRule(scale);
    refreshAdjusterRatios(true);
    publishNoteFilter();
    postUpdateEntry();
    countHeldSteps();
    refreshGridController();
}

void Plug::adjustersBeforeEdit(int scale)
{
    // Records held-versus-current adjuster ratio differences as a new edit before the scale
    // changes. This happens only for the active scale and only while no edit group is open.
    if (isActive(scale) && !editGroupOpen.load()) updateAdjusterRatios(true, nullptr, false);
}

// A record the editor already applied carries the previous values: it only
// becomes the undo record, now with update set.
void Plug::storeUndo(EDLEntryPtr& entry, EDLEntryList& inverse) { inverse.push_back(std::move(entry)); }

// ---- Kind 9 ----

void Plug::applyScaleSelect(EDLEntryPtr& entry, EDLEntryList& /*inverse*/)
{
    // whichScale 0 selects the active scale, 1 the morph scale and 2 the reference. A selection
    // equal to the current one is ignored unless force is set. No undo record is made in any case.
    // An index past the list returns without posting.
    auto& e = static_cast<ScaleEDLEntry&>(*entry);
    if (e.scale >= scales.size()) return;
    switch (e.whichScale) {
        case 1:
            if (e.scale < 0) return;
            if (e.scale != morphIndex.load() || e.force) {
                // Noted before the index moves, so no parameter pass sees the
                // new index without it.
                if (!e.fromParameter) noteSelectionToFollow(kParamMorphScale, e.scale);
                morphIndex.store(e.scale);
                if (!e.fromParameter) followSelection(kParamMorphScale);
                ScaleHandle& morph = scaleAt(e.scale);
                {
                    std::lock_guard<Scale> lock(*morph);
                    morph->recompute(true, false);
                }
                postUpdateEntry();
            }
            break;
        case 0:
            if (e.scale < 0) return;
            if (e.scale != activeIndex.load() || e.force) {
                // Adjuster differences against the old active scale are recorded before
                // activeIndex moves.
                if (e.updateAdjusters && !editGroupOpen.load()) updateAdjusterRatios(true, nullptr, false);
                if (!e.fromParameter) noteSelectionToFollow(kParamScale, e.scale);
                activeIndex.store(e.scale);
                if (!e.fromParameter) followSelection(kParamScale);
                ScaleHandle& active = scaleAt(e.scale);
                {
                    std::lock_guard<Scale> lock(*active);
                    // The scale creator runs before the recompute, both under the new scale's
                    // lock.
                    active->runScaleCreator(true, false, false);
                    active->recompute(true, true);
                }
                rebuildControlNoteFilter();
                publishNoteFilter();
                refreshAdjusterRatios(true);
                countHeldSteps();
                refreshGridController();
                requestTuningUpdate(true, -2, -1, -1, false);
                postReferenceFollowUps();
                e.update = true;
                // The editor is told to select and reveal the new active scale.
                auto select = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kSelect);
                select->indices.push_back(activeIndex.load());
                select->reveal = true;
                EDLEntryPtr notice = std::move(select);
                relayToEditor(notice);
            }
            break;
        case 2:
            // -2 (follow the morph) and -1 are accepted; an effective index below 0 recomputes
            // nothing.
            if (e.scale < -2) return;
            if (e.scale != referenceIndex.load() || e.force) {
                referenceIndex.store(e.scale);
                const int effective = e.scale == -2 ? morphIndex.load() : e.scale;
                if (effective >= 0) {
                    ScaleHandle& reference = scaleAt(effective);
                    std::lock_guard<Scale> lock(*reference);
                    reference->recompute(true, false);
                }
            }
            break;
        default: return;
    }
    // This is also reached when the selection was unchanged and not forced, so the editor still
    // receives the record.
    postToEditor(entry);
}

// ---- Kinds 10 and 11 ----

void Plug::applyScaleText(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // Name and description records share this path. The undo record is pushed with the old text
    // before it is overwritten.
    const bool isName = entry->kind == kEDLScaleName;
    const int s =
        isName ? static_cast<ScaleNameEDLEntry&>(*entry).scale : static_cast<ScaleDescriptionEDLEntry&>(*entry).scale;
    if (!validScale(s)) return;
    ScaleHandle& handle = scaleAt(s);
    {
        std::lock_guard<Scale> lock(*handle);
        if (isName) {
            auto& e = static_cast<ScaleNameEDLEntry&>(*entry);
            inverse.push_back(std::make_unique<ScaleNameEDLEntry>(s, handle->definition.name));
            handle->definition.name = e.name;
        } else {
            auto& e = static_cast<ScaleDescriptionEDLEntry&>(*entry);
            inverse.push_back(std::make_unique<ScaleDescriptionEDLEntry>(s, handle->definition.description));
            handle->definition.description = e.description;
        }
    }
    if (!isActive(s)) {
        // A description reaches the editor only for the active scale.
        if (isName) postToEditor(entry);
        return;
    }
    // For the active scale's name, the host receives the new name and a dump, but only when
    // registered and not bypassed.
    if (isName && masterRegistered.load() && !bypassed.load()) {
        ScaleHandle& active = activeScale();
        {
            std::lock_guard<Scale> lock(*active);
            callSetScaleName(active->definition.name.c_str());
        }
        callSendDump();
    }
    postToEditor(entry);
}

// ---- Kind 12 ----

void Plug::applySteps(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // The count must lie in 1..kMaxStepsPerPeriod, and an unchanged count returns with no undo. A
    // record without update set was already applied by the editor and only becomes the undo
    // record.
    auto& e = static_cast<StepsEDLEntry&>(*entry);
    if (!validScale(e.scale) || e.numSteps < 1 || e.numSteps > kMaxStepsPerPeriod) return;
    ScaleHandle& handle = scaleAt(e.scale);
    int current = 0;
    {
        std::lock_guard<Scale> lock(*handle);
        current = handle->definition.octsize;
    }
    if (e.numSteps == current) return;
    if (!e.update) {
        e.update = true;
        return storeUndo(entry, inverse);
    }
    inverse.push_back(std::make_unique<StepsEDLEntry>(e.scale, current, true, false));
    adjustersBeforeEdit(e.scale);
    if (isActive(e.scale))
        for (int i = current; i < e.numSteps; ++i) requestTuningUpdate(false, -2, -1, i, false);
    {
        std::lock_guard<Scale> lock(*handle);
        handle->setNumSteps(e.numSteps);
    }
    stepsOrMapRefresh(e.scale);
    postToEditor(entry);
}

// ---- Kind 13 ----

void Plug::applyMap(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // A size or start of -1 leaves that field as it is. The undo record is pushed before checking
    // for change, so a record that changes nothing still leaves one.
    auto& e = static_cast<MapEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    if (!e.update) {
        e.update = true;
        return storeUndo(entry, inverse);
    }
    ScaleHandle& handle = scaleAt(e.scale);
    bool sizeChanges = false;
    bool startChanges = false;
    {
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        inverse.push_back(std::make_unique<MapEDLEntry>(e.scale, d.mapsize, d.tonickey, true, false));
        sizeChanges = e.size != -1 && e.size != d.mapsize;
        startChanges = e.start != -1 && e.start != d.tonickey;
    }
    if (!sizeChanges && !startChanges) return;
    adjustersBeforeEdit(e.scale);
    {
        std::lock_guard<Scale> lock(*handle);
        if (sizeChanges) handle->setMapSize(e.size);
        if (startChanges) {
            // With a scale creator and an auto mapping tag, the tonic is written directly and the
            // auto mapping reapplied, but only for an in-range key that differs. Otherwise
            // setTonicKey handles the change.
            if (handle->scaleCache && handle->autoMappingTag != kNoAutoMapping) {
                if (e.start >= 0 && e.start < kNumKeys && e.start != handle->definition.tonickey) {
                    handle->definition.tonickey = e.start;
                    handle->applyAutoMapping(true);
                }
            } else {
                handle->setTonicKey(e.start, true);
            }
        }
    }
    stepsOrMapRefresh(e.scale);
    referenceNotice(e.scale);
    postToEditor(entry);
}

// ---- Kind 14 ----

void Plug::applyTonicLink(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<TonicLinkEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    ScaleHandle& handle = scaleAt(e.scale);
    {
        std::lock_guard<Scale> lock(*handle);
        // The undo record is pushed whether or not the flag changes; the mapping is rebuilt only
        // on a real change.
        inverse.push_back(std::make_unique<TonicLinkEDLEntry>(e.scale, handle->tonicLinked));
        if (e.linked != handle->tonicLinked) {
            handle->tonicLinked = e.linked;
            handle->rebuildMapping(true);
        }
    }
    if (isActive(e.scale)) postToEditor(entry);
}

// ---- Kind 15 ----

void Plug::applyRefFreq(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<RefFreqEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    if (!e.update) {
        e.update = true;
        return storeUndo(entry, inverse);
    }
    ScaleHandle& handle = scaleAt(e.scale);
    {
        std::lock_guard<Scale> lock(*handle);
        inverse.push_back(std::make_unique<RefFreqEDLEntry>(e.scale, handle->definition.reffreq, true, false));
        handle->setRefFreq(true, e.freq);
    }
    // A morph scale's change also needs an update, because it can shape what sounds.
    if (isActive(e.scale) || isMorph(e.scale)) postUpdateEntry();
    if (isActive(e.scale)) postToEditor(entry);
}

// ---- Kind 16 ----

void Plug::applyRefKey(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<RefKeyEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    if (!e.update) {
        e.update = true;
        return storeUndo(entry, inverse);
    }
    if (e.noteNum < 0 || e.noteNum >= kNumKeys) return;
    ScaleHandle& handle = scaleAt(e.scale);
    {
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        // A mapsize below 1 returns here, inside the lock, before the modulo and without an undo
        // record.
        if (d.mapsize < 1) return;
        // In C++ the remainder takes the dividend's sign, hence the fix-up. With tonickey 60,
        // mapsize 12 and noteNum 58, -2 becomes 10. If mapping[10] is -1, the record is ignored.
        int position = (e.noteNum - d.tonickey) % d.mapsize;
        if (position < 0) position += d.mapsize;
        if (position >= static_cast<int>(d.mapping.size()) || d.mapping[static_cast<size_t>(position)] == -1) return;
        inverse.push_back(std::make_unique<RefKeyEDLEntry>(e.scale, d.refkey, true, false));
        handle->setRefKey(e.noteNum, true);
    }
    if (isActive(e.scale) || isMorph(e.scale)) postUpdateEntry();
    if (isActive(e.scale)) postToEditor(entry);
}

// ---- Kinds 17 and 18 ----

void Plug::applyPeriodOrRatio(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    const bool isPeriod = entry->kind == kEDLPeriod;
    auto* period = isPeriod ? static_cast<PeriodEDLEntry*>(entry.get()) : nullptr;
    auto* ratio = isPeriod ? nullptr : static_cast<RatioEDLEntry*>(entry.get());
    // A ratio record names its scale through ratioIndex.
    const int s = isPeriod ? period->scale : ratio->ratioIndex;
    if (!validScale(s)) return;
    // A step past the last slot changes nothing; its undo carries 1/1.
    if (ratio && ratio->step < 0) return;
    const bool update = isPeriod ? period->update : ratio->update;
    ScaleHandle& handle = scaleAt(s);
    // Only a record with update set changes the scale; one without it still refreshes tuning and
    // adjusters for the active scale and sends the reference notice.
    if (update) {
        std::lock_guard<Scale> lock(*handle);
        if (isPeriod) {
            inverse.push_back(applyPeriod(*handle, *period));
        } else {
            const Ratio current = handle->stepIndexRatio(ratio->step);
            inverse.push_back(std::make_unique<RatioEDLEntry>(s, current.num, current.den, true, ratio->step, false));
            handle->setStepRatio(ratio->step, 1, ratio->num, ratio->den);
        }
    }
    if (update) morphRule(s);
    if (isActive(s)) {
        int step = -1;
        {
            std::lock_guard<Scale> lock(*handle);
            const bool cached = handle->scaleCache != nullptr;
            // A period record without steps and without a creator targets the last step, octsize -
            // 1; otherwise -1 is sent. A ratio record sends its own step, except -1 when a creator
            // is in use and the step is the last one.
            if (isPeriod)
                step = cached || !period->steps.empty() ? -1 : handle->definition.octsize - 1;
            else
                step = cached && ratio->step == handle->definition.octsize - 1 ? -1 : ratio->step;
        }
        requestTuningUpdate(true, -2, -1, step, false);
        refreshAdjusterRatios(true);
    }
    if (update && isActive(s)) postToEditor(entry);
    referenceNotice(s);
    // A record without update set is flipped and kept as the undo record after the refresh.
    if (!update) {
        if (isPeriod)
            period->update = true;
        else
            ratio->update = true;
        return storeUndo(entry, inverse);
    }
}

// ---- Kind 19 ----

void Plug::applyReset(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // Without savedScale, the undo record snapshots the current scale before the reset action
    // runs; an unknown action still pushes an undo record and changes nothing. With savedScale,
    // the saved scale replaces the list slot whole, and its modified flags are set according to
    // the action.
    auto& e = static_cast<ResetEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    std::unique_ptr<ResetEDLEntry> undo;
    if (!e.savedScale) {
        ScaleHandle& handle = scaleAt(e.scale);
        std::lock_guard<Scale> lock(*handle);
        // The undo gives the scale back as it sounded (a copy keeps the
        // random amounts).
        undo = std::make_unique<ResetEDLEntry>(e.action, e.scale, handle.get());
        switch (e.action) {
            case ResetEDLEntry::kTable: handle->revertSteps(); break;
            case ResetEDLEntry::kMapping: handle->resetMapping(); break;
            case ResetEDLEntry::kAll: handle->revertToSaved(); break;
            default: break;
        }
    } else {
        undo = std::make_unique<ResetEDLEntry>(e.action, e.scale, nullptr);
        auto restored = std::make_unique<ScaleHandle>(e.savedScale.release());
        Scale* scale = restored->get();
        // listBeingReplaced is true only around the exchange.
        listBeingReplaced.store(true);
        ScaleHandlePtr old = scales.exchange(e.scale, std::move(restored));
        listBeingReplaced.store(false);
        // The old handle is handed to retire rather than freed here.
        retire(std::move(old));
        std::lock_guard<Scale> lock(*scale);
        if (e.action == ResetEDLEntry::kTable || e.action == ResetEDLEntry::kAll) scale->stepsModified = true;
        if (e.action == ResetEDLEntry::kMapping || e.action == ResetEDLEntry::kAll) scale->mappingModified = true;
        Scale::noteMarkInputs();
    }
    inverse.push_back(std::move(undo));
    const int s = e.scale;
    // The table refresh runs before the reference follow-ups.
    tableRefresh(s, entry);
    postReferenceFollowUps();
}

}  // namespace rareri
