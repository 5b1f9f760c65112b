// Engine requests on the edit worker (publication, statistics, bypass, dump,
// re-linking the shared library) and the tuning publication itself.
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/engine/PlugEd.h"
#include "master/model/Scale.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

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

// The library's copy: at least 1 Hz, NaN as 1, at most the upper limit when set.
void clampForLibrary(const double* in, double* out, double upperLimit)
{
    for (int k = 0; k < kNumKeys; ++k) {
        double f = in[k];
        if (std::isnan(f) || f < 1.0) f = 1.0;
        if (upperLimit > 0.0 && f > upperLimit) f = upperLimit;
        out[k] = f;
    }
}

struct TuningSnapshot {
    std::string name;
    double period = 2.0;
    int mapSize = 12;
    int tonicKey = 60;
    int refKey = 60;
    std::array<double, kNumKeys> freqs{};
};

TuningSnapshot snapshot(const ScaleDefinition& d)
{
    TuningSnapshot s;
    s.name = d.name;
    s.period = d.period.value();
    s.mapSize = d.mapsize;
    s.tonicKey = d.tonickey;
    s.refKey = d.refkey;
    s.freqs = d.freqs;
    return s;
}

void sendTuning(const TuningSnapshot& t, double upperLimit, const uint32_t* filterBeforeTunings)
{
    std::array<double, kNumKeys> clamped{};
    clampForLibrary(t.freqs.data(), clamped.data(), upperLimit);
    callSetScaleName(t.name.c_str());
    callSetPeriodRatio(t.period);
    callSetMapSize(t.mapSize);
    callSetMapStartKey(t.tonicKey);
    callSetRefKey(t.refKey);
    if (filterBeforeTunings) callSetNoteFilter(filterBeforeTunings);
    callSetNoteTunings(clamped.data());
}

}  // namespace

void Plug::publishTuning(bool /*force*/)
{
    ScaleHandle& active = activeScale();
    TuningSnapshot tuning;
    {
        std::lock_guard<Scale> lock(*active);
        tuning = snapshot(active->definition);
    }
    pendingTuningRequests.store(0);
    auto* table = new double[kNumKeys];
    std::memcpy(table, tuning.freqs.data(), sizeof(double) * kNumKeys);
    {
        std::lock_guard<std::mutex> lock(publishedTuningMutex);
        delete[] publishedTuning.exchange(table);
    }
    if (masterRegistered.load() && !bypassed.load()) sendTuning(tuning, frequencyUpperLimit, nullptr);
}

void Plug::publishDefaultTuning()
{
    static const std::array<uint32_t, 64> clearFilter{};
    sendTuning(snapshot(defaultTuning()), 0.0, clearFilter.data());
}

void Plug::applyEngineRequest(EDLEntryPtr& entry, EDLEntryList& /*inverse*/)
{
    const int32_t kind = entry->kind;
    // A run of like requests does its work once, for the last of them.
    if (kind == kEDLPublishRequest || kind == kEDLForcedPublishRequest || kind == kEDLStatsBusyNotice ||
        kind == kEDLStatsRequest) {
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
        case kEDLStatsRequest:
            if (plugEd && plugEd->isOpen()) updateScaleStats(activeScale().get());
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
        if (on) {
            if (masterRegistered.load()) publishDefaultTuning();
        } else {
            bypassed.store(false);
            requestTuningUpdate(true, -2, -1, -1, false);
        }
    }
    bypassed.store(on);
    if (masterRegistered.load()) callSetMasterBypassed(on);
    followBypassOnGrid();
}

void Plug::applyRelink(EDLEntryPtr& entry)
{
    callReinitialize();
    callRegisterMaster(nullptr);
    masterRegistered.store(true);
    callSetMasterBypassed(bypassed.load());
    if (!bypassed.load())
        publishTuning(false);
    else
        publishDefaultTuning();
    callSendDump();
    followBypassOnGrid();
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
    lock.unlock();
    if (isRunning()) followStateLoadOnGrid();
}
