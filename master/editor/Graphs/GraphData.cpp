/*
 * Snapshots what the graphs and the table's read-out need from the effect. readGraphData holds the
 * active scale's lock while it computes values, fractions and harmonic flags. It takes the
 * effect-wide macro list's lock only after releasing the scale's, then locks the reference scale
 * separately. readActiveScaleFacts repeats the lighter part of that read, and the last two
 * functions convert between ratios and control values.
 */
#include "master/editor/Graphs/GraphData.h"

#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <cmath>
#include <mutex>

namespace rareri {

GraphData readGraphData(Plug& plug, bool withAdjustments)
{
    GraphData data;
    const LIMConvert measure = plug.getLIMConvert();
    data.unitName = measure.unitName;
    // A zero logPeriod leaves the factor at 0 rather than dividing by it.
    data.unitsPerRatioLog = measure.logPeriod == 0 ? 0 : measure.unitsPerPeriod / measure.logPeriod;
    std::function<double(int)> adjustment;
    // Without adjustments the function stays empty, and scaleValues then leaves the adjustments
    // empty.
    if (withAdjustments) adjustment = [&plug](int n) { return plug.stepMacroAdjustment(n); };
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        const ScaleDefinition& d = active->definition;
        data.own = scaleValues(d, measure, adjustment);
        data.creatorMode = active->scaleCache != nullptr;
        {
            std::lock_guard<std::mutex> listLock(active->macros.mutex);
            data.macrosExist = active->macros.count() > 0;
        }
        // The tonic 1/1 comes first, so index i of ownFractions is step i, for 0..N.
        data.ownFractions.push_back({1.0, 1.0});
        for (int i = 0; i < d.octsize; ++i) data.ownFractions.push_back(active->stepIndexRatio(i));
        // This gives at least one entry even for a scale of no steps; steps past the end of
        // displayHarmonics count as not shown.
        for (int s = 0; s < std::max(1, d.octsize); ++s) {
            data.stepRatios.push_back(d.stepValue(s));
            data.harmonicSteps.push_back(s < int(active->displayHarmonics.size()) && active->displayHarmonics[size_t(s)]);
        }
    }
    if (!data.macrosExist) {
        std::lock_guard<std::mutex> listLock(plug.macros.mutex);
        data.macrosExist = plug.macros.count() > 0;
    }
    // A reference is read only for a referenceIndex of 0 or more, or exactly -2; otherwise
    // reference stays empty.
    if (plug.referenceIndex.load() >= 0 || plug.referenceIndex.load() == -2) {
        ScaleHandle& reference = plug.referenceScale();
        std::lock_guard<Scale> lock(*reference);
        data.reference = scaleValues(reference->definition, measure);
        data.referenceFractions.push_back({1.0, 1.0});
        for (int i = 0; i < reference->definition.octsize; ++i)
            data.referenceFractions.push_back(reference->stepIndexRatio(i));
        data.referenceName = reference->definition.name;
    }
    return data;
}

ActiveScaleFacts readActiveScaleFacts(Plug& plug)
{
    ActiveScaleFacts facts;
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        facts.steps = active->definition.octsize;
        facts.creatorMode = active->scaleCache != nullptr;
        std::lock_guard<std::mutex> listLock(active->macros.mutex);
        facts.macrosExist = active->macros.count() > 0;
    }
    if (!facts.macrosExist) {
        std::lock_guard<std::mutex> listLock(plug.macros.mutex);
        facts.macrosExist = plug.macros.count() > 0;
    }
    return facts;
}

bool activeStepShowsHarmonics(Plug& plug, int step)
{
    ScaleHandle& active = plug.activeScale();
    std::lock_guard<Scale> lock(*active);
    return step >= 0 && size_t(step) < active->displayHarmonics.size() && active->displayHarmonics[size_t(step)];
}

// Ratio 2: log2 2 = 1, and (0.05 + 1) / 2 = 0.525; ratio 1 gives 0.5, and ratios 2^-20..2^20 map
// onto 0..1.
double normalisedRatio(double ratio) { return (std::log2(ratio) / 20 + 1) / 2; }

double ratioOfNormalised(double value) { return std::exp2((2 * value - 1) * 20); }

}  // namespace rareri
