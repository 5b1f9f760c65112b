// Engine requests on the edit worker: publication, statistics, adjusters,
// the note filter, the held-note display, bypass, dump, state load and
// re-linking the library.
#include "master/engine/BypassFade.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/engine/grid/LaunchpadControl.h"
#include "master/model/Scale.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace rareri {

namespace {

// The built-in default tuning published while bypassed: a reset definition.
const ScaleDefinition& defaultTuning()
{
    static const ScaleDefinition definition = [] {
        ScaleDefinition d;
        d.computeFrequencies();
        return d;
    }();
    return definition;
}

}  // namespace

// The built-in 12-TET tuning with an empty note filter, published while
// bypassed: the library never holds values below 1 Hz, so no clamp applies.
void Plug::publishDefaultTuning()
{
    static const std::array<uint32_t, 64> clearFilter{};
    const ScaleDefinition& d = defaultTuning();
    callSetScaleName(d.name.c_str());
    callSetPeriodRatio(d.period.num / d.period.den);
    callSetMapSize(d.mapsize);
    callSetMapStartKey(d.tonickey);
    callSetRefKey(d.refkey);
    callSetNoteFilter(clearFilter.data());
    callSetNoteTunings(d.freqs.data());
}

void Plug::applyEngineRequest(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    const int32_t kind = entry->kind;
    // A run of like requests does its work once, for the last of them.
    if (kind == kEDLPublishRequest || kind == kEDLForcedPublishRequest || kind == kEDLStatsBusyNotice ||
        kind == kEDLStatsRequest || kind == kEDLAdjusterUpdateRequest || kind == kEDLHeldNotesNotice) {
        EDLEntryPtr& next = peekNextEntry();
        if (next && (next->kind == kind || (kind == kEDLPublishRequest && next->kind == kEDLForcedPublishRequest)))
            return;
    }
    switch (kind) {
        case kEDLPublishRequest:
        case kEDLForcedPublishRequest:
            publishTuning(kind == kEDLForcedPublishRequest);
            postToEditor(entry);
            break;
        case kEDLStatsBusyNotice: postToEditor(entry); break;
        case kEDLHeldNotesNotice:
            updateHeldNotesDisplay();
            postToEditor(entry);
            break;
        case kEDLStatsRequest: updateScaleStats(activeScale().get()); break;
        case kEDLAdjusterUpdateRequest: updateAdjusterRatios(true, &inverse, false); break;
        case kEDLAdjusterRefreshRequest: updateAdjusterRatios(true, nullptr, true); break;
        case kEDLNoteFilterRequest:
            rebuildControlNoteFilter();
            publishNoteFilter();
            break;
        case kEDLBypassRequest: applyBypass(); break;
        case kEDLDumpRequest:
            if (masterRegistered.load() && !bypassed.load()) callSendDump();
            break;
        case kEDLLoadFromJSON: applyStateLoad(entry); break;
        case kEDLReinitialiseRequest: applyRelink(entry); break;
        default: break;
    }
}

void Plug::applyBypass()
{
    const bool on = getParameter(kParamBypass) != 0.0f;
    if (on != bypassed.load()) {
        // Flipped before the fade is armed: the audio thread reads the
        // direction of an armed fade from it.
        bypassed.store(on);
        bypassFade.store(kBypassFadeLength);
        if (on) {
            // An instance that publishes nothing leaves the library and the
            // grid as they are.
            if (masterRegistered.load()) {
                publishDefaultTuning();
                if (gridDevice) gridDevice->setBypassMode(true);
            }
        } else {
            publishNoteFilter();
            countHeldSteps();
            followBypassOnGrid();
            requestTuningUpdate(true, -2, -1, -1, false);
        }
    }
    if (masterRegistered.load()) callSetMasterBypassed(on);
}

void Plug::applyRelink(EDLEntryPtr& entry)
{
    callReinitialize();
    callRegisterMaster(nullptr);
    masterRegistered.store(true);
    callSetMasterBypassed(bypassed.load());
    if (!bypassed.load()) {
        publishNoteFilter();
        publishTuning(false);
    } else {
        publishDefaultTuning();
    }
    if (gridDevice) gridDevice->setBypassMode(bypassed.load());
    refreshGridController();
    callSendDump();
    relayToEditor(entry);
}

// The worker's side of a state load: tell the poster it may load, then stay
// parked until it has finished, so no record runs during the load.
void Plug::applyStateLoad(EDLEntryPtr& entry)
{
    auto& e = static_cast<LoadFromJSONEDLEntry&>(*entry);
    {
        std::lock_guard<std::mutex> lock(stateLoad.mutex);
        // Tested under the mutex: a poster that gave up because the worker
        // is stopping has left, and its flag with it.
        if (!isRunning()) return;
        if (auto* own = dynamic_cast<StateLoadEntry*>(&e)) own->applied = true;
        if (e.done) *e.done = true;
        stateLoad.loadActive = true;
    }
    stateLoad.signal.notify_all();
    std::unique_lock<std::mutex> lock(stateLoad.mutex);
    while (stateLoad.loadActive && isRunning()) stateLoad.signal.wait_for(lock, std::chrono::milliseconds(10));
    stateLoad.loadActive = false;
}

}  // namespace rareri
