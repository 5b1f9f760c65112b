// The tuning publication: the queued change requests, the table of 128
// frequencies with the macros applied, and its hand-over to the editor's
// table and to the shared tuning library. Runs on the edit worker (kinds 27
// and 28), so a publication never races an edit of the scale list.
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <tuple>

namespace rareri {

namespace {

// The library's copy: NaN and anything below 1 Hz as 1, and at most the
// upper limit when one is set. A limit of 1 Hz or less is no limit: below
// it would publish values under the 1 Hz floor, or negative ones.
void clampForLibrary(const double* in, double* out, double upperLimit)
{
    for (int k = 0; k < kNumKeys; ++k) {
        double f = in[k];
        if (std::isnan(f) || f < 1.0) f = 1.0;
        if (upperLimit > 1.0 && f > upperLimit) f = upperLimit;
        out[k] = f;
    }
}

void markMacros(MacroChangedMacros& set, int macro)
{
    if (macro == -1)
        set.set();
    else if (macro >= 0 && macro < kNumMacros)
        set.set(static_cast<size_t>(macro));
}

// Snap tables of a parallel list follow the step (or every step) that changed.
// A serial list snaps in its evaluation, from the steps as the macros before
// each snap leave them, re-snapping the steps marked or moved: a macro whose
// own settings changed (marked with no step) forgets the targets it snapped,
// so that the evaluation re-snaps all of its steps.
void refreshSnapTables(Macros& list, const SnapRatioRequest& request, int periodIndex)
{
    if (request.keepSnapTables) return;
    if (request.macro < -1 || request.macro >= kNumMacros) return;
    if (!list.parallel) {
        if (request.step == -1 && request.macro >= 0 && request.macro < list.count()) {
            Macro* macro = list.macroAt(request.macro);
            // Under the list's mutex: the editor copies whole macros under it.
            std::lock_guard<std::mutex> lock(list.mutex);
            if (macro) macro->snappedTargets.clear();
        }
        return;
    }
    if (request.step != -1 && request.step != periodIndex)
        list.updateSnapStep(request.step, request.macro, nullptr);
    else
        list.updateSnapTables(request.macro, nullptr);
}

}  // namespace

void Plug::requestTuningUpdate(bool post, int scale, int macro, int step, bool keepSnapTables)
{
    tuningRequests.enqueue(SnapRatioRequest{scale, macro, step, keepSnapTables});
    if (post) postUpdateEntry();
}

void Plug::postUpdateEntry()
{
    const bool forced = forcedPublication.take();
    postEntry(makePlainEntry(forced ? kEDLForcedPublishRequest : kEDLPublishRequest));
}

// The morph tables follow the scales recomputed since the last publication;
// a rebuild forces this publication.
bool Plug::rebuildChangedMorphTables()
{
    if (!morphSourcesChanged.take()) return false;
    auto hasMorph = [](const Macros& list) {
        return list.typeCounts.size() > kMacroTypeScaleMorph && list.typeCounts[kMacroTypeScaleMorph] > 0;
    };
    bool any = hasMorph(macros);
    {
        ScaleHandle& active = activeScale();
        std::lock_guard<Scale> lock(*active);
        any = any || hasMorph(active->macros);
    }
    if (!any) return false;
    rebuildMorphMacros(-2, -1);
    forcedPublication.take();
    return true;
}

void Plug::publishTuning(bool force)
{
    if (!isRunning()) return;
    if (rebuildChangedMorphTables()) force = true;
    MacroChangedSteps changedSteps;
    MacroChangedMacros changedMacros[2];
    ScaleHandle& active = activeScale();
    Macros* activeList = nullptr;
    int periodIndex = 0;
    {
        std::lock_guard<Scale> lock(*active);
        activeList = &active->macros;
        periodIndex = active->definition.octsize - 1;
    }
    SnapRatioRequest request;
    while (tuningRequests.try_dequeue(request)) {
        Macros* list = nullptr;
        if (request.scale < 0) {
            list = &macros;
        } else if (request.scale < scaleCount()) {
            ScaleHandle& handle = scaleAt(request.scale);
            std::lock_guard<Scale> lock(*handle);
            list = &handle->macros;
        }
        if (request.step != -1) {
            if (request.step >= 0 && request.step < kMacroTableSize)
                changedSteps.set(static_cast<size_t>(request.step));
        } else if (request.macro == -1) {
            changedSteps.set();
        }
        if (request.scale < 0) {
            markMacros(changedMacros[1], request.macro);
            if (request.scale == -2) markMacros(changedMacros[0], request.macro);
        } else if (isActive(request.scale)) {
            markMacros(changedMacros[0], request.macro);
        }
        if (list) {
            refreshSnapTables(*list, request, periodIndex);
            if (request.scale == -2) refreshSnapTables(*activeList, request, periodIndex);
        }
    }

    auto* table = new (std::nothrow) double[kNumKeys];
    if (!table) return;
    {
        std::lock_guard<Scale> lock(*active);
        std::memcpy(table, active->definition.freqs.data(), sizeof(double) * kNumKeys);
        refreshUnmappedKeys(active->definition);
    }
    std::vector<std::pair<double, double>> adjustments;
    double wholeFactor = 1.0;
    if (activeList->count() > 0 || macros.count() > 0)
        wholeFactor = evaluateMacros(adjustments, table, changedSteps, changedMacros, force);
    publishStepAdjustments(adjustments, wholeFactor);
    std::array<double, kNumKeys> library{};
    clampForLibrary(table, library.data(), frequencyUpperLimit);
    synth.setTuningTable(table, -1);  // the synth keeps its own copy, unclamped
    double* previous = publishedTuning.exchange(table);
    {
        std::lock_guard<std::mutex> lock(publishedTuningMutex);
        delete[] previous;
    }
    if (!masterRegistered.load() || bypassed.load()) return;
    std::string name;
    double period = 2.0;
    int mapSize = 12, tonicKey = 60, refKey = 60;
    {
        std::lock_guard<Scale> lock(*active);
        const ScaleDefinition& d = active->definition;
        name = d.name;
        period = d.period.num / d.period.den;
        mapSize = d.mapsize;
        tonicKey = d.tonickey;
        refKey = d.refkey;
    }
    callSetScaleName(name.c_str());
    callSetPeriodRatio(period);
    callSetMapSize(mapSize);
    callSetMapStartKey(tonicKey);
    callSetRefKey(refKey);
    callSetNoteTunings(library.data());
}

void Plug::copyPublishedTuning(double* out)
{
    std::lock_guard<std::mutex> lock(publishedTuningMutex);
    const double* table = publishedTuning.load();
    if (table) std::memcpy(out, table, sizeof(double) * kNumKeys);
}

namespace {

template <class Share>
double adjustmentAt(StepAdjustments& holder, int n, Share share)
{
    std::lock_guard<std::recursive_mutex> lock(holder.mutex);
    if (n < 0 || static_cast<size_t>(n) >= holder.pairs.size()) return 1.0;
    return share(holder.pairs[static_cast<size_t>(n)]);
}

}  // namespace

double Plug::stepMacroAdjustment(int n)
{
    return adjustmentAt(stepAdjustments, n, [](const auto& pair) { return pair.first * pair.second; });
}

double Plug::stepGlobalMacroAdjustment(int n)
{
    return adjustmentAt(stepAdjustments, n, [](const auto& pair) { return pair.first; });
}

double Plug::stepScaleMacroAdjustment(int n)
{
    return adjustmentAt(stepAdjustments, n, [](const auto& pair) { return pair.second; });
}

StepPublication Plug::stepPublication(int n)
{
    std::lock_guard<std::recursive_mutex> lock(stepAdjustments.mutex);
    StepPublication shown;
    shown.whole = referenceFactor.load();
    if (n >= 0 && static_cast<size_t>(n) < stepAdjustments.pairs.size())
        std::tie(shown.global, shown.own) = stepAdjustments.pairs[static_cast<size_t>(n)];
    return shown;
}

void Plug::publishStepAdjustments(std::vector<std::pair<double, double>>& pairs, double wholeFactor)
{
    std::lock_guard<std::recursive_mutex> lock(stepAdjustments.mutex);
    stepAdjustments.pairs.swap(pairs);
    referenceFactor.store(wholeFactor);
}

}  // namespace rareri
