#include "master/editor/Macros/MacroApply.h"

#include "master/editor/ScaleList/ScaleListRecords.h"
#include "master/engine/Plug.h"
#include "master/engine/ScaleFileAlerts.h"
#include "master/model/Scale.h"
#include "Platform/os/Alerts.h"

#include <array>
#include <cmath>
#include <mutex>

namespace rareri {

namespace {

bool isWhole(double x) { return std::fabs(std::floor(x) - x) < 2.220446049250313e-16; }

// Runs use on the global list or the active scale's, locked. The active
// scale's lock comes first for either list, as on the edit worker (a note's
// transposition reads both lists under it): an evaluation under the list's
// mutex locks the active scale again.
template <typename Use>
void withList(Plug& plug, bool scaleList, Use use)
{
    ScaleHandle& active = plug.activeScale();
    if (scaleList && !active) return;
    std::unique_lock<Scale> scaleLock;
    if (active) scaleLock = std::unique_lock<Scale>(*active);
    Macros& list = scaleList ? active->macros : plug.macros;
    std::lock_guard<std::mutex> lock(list.mutex);
    use(list);
}

// The scale keeps the steps its creator made and is no creator's any more.
void leaveCreator(Scale& scale)
{
    if (!scale.scaleCache) return;
    scale.restoreFromScaleCache(true, scale.definition.octsize);
    scale.scaleCache.reset();
    Scale::noteMarkInputs();
}

}  // namespace

Ratio scaledStepRatio(Ratio r, double factor)
{
    const double num = r.num * factor;
    return isWhole(num) ? Ratio{num, r.den} : Ratio{num / r.den, 1.0};
}

bool MacroApplier::fullRetune(MacroApplyScope scope)
{
    bool morphs = false;
    for (const bool scaleList : {false, true}) {
        if (scaleList ? !scope.scale() : !scope.global()) continue;
        withList(plug, scaleList, [&](Macros& list) {
            for (int i = 0; i < list.count(); ++i) {
                const Macro& m = *list.macros[size_t(i)];
                const int parameter = int(list.paramOffset) + i;
                if (!m.bypass && m.type == kMacroTypeScaleMorph && m.scaleMorphType == 1 &&
                    i < kNumMacros && plug.getParameter(parameter) != 0.0f)
                    morphs = true;
            }
        });
    }
    return morphs;
}

double MacroApplier::stepFactor(MacroApplyScope scope, int n)
{
    if (scope.which == 0) return plug.stepGlobalMacroAdjustment(n);
    if (scope.which == 1) return plug.stepScaleMacroAdjustment(n);
    return plug.stepMacroAdjustment(n);
}

double MacroApplier::referenceFactor(MacroApplyScope scope)
{
    double product = 1.0;
    for (const bool scaleList : {false, true}) {
        if (scaleList ? !scope.scale() : !scope.global()) continue;
        withList(plug, scaleList, [&](Macros& list) {
            for (int i = 0; i < list.count(); ++i) {
                // A global adjuster holds a step; it is not the reference's.
                if (!scaleList && list.macros[size_t(i)]->type == kMacroTypePriorityAdjuster) continue;
                // As an edit reads it: the drift is the engine's to advance.
                const double f = list.macroReferenceFactor(i, true, nullptr);
                if (f != -1.0) product *= f;
            }
        });
    }
    return product;
}

void MacroApplier::resetIncluded(MacroApplyScope scope)
{
    for (const bool scaleList : {false, true}) {
        if (scaleList ? !scope.scale() : !scope.global()) continue;
        std::vector<int> types;
        withList(plug, scaleList, [&](Macros& list) {
            for (int i = 0; i < list.count() && i < kNumMacros; ++i) types.push_back(list.macros[size_t(i)]->type);
        });
        const int offset = scaleList ? kScaleMacroParamOffset : kGlobalMacroParamOffset;
        for (int i = 0; i < int(types.size()); ++i) {
            // A global adjuster keeps its value.
            if (!scaleList && types[size_t(i)] == kMacroTypePriorityAdjuster) continue;
            const float value = defaultValue(offset + i, scaleList, i);
            if (plug.getParameter(offset + i) != value) poster.setParameterGesture(offset + i, value);
        }
    }
}

std::optional<std::array<double, kNumKeys>> MacroApplier::publishedTuningOrAlert()
{
    std::array<double, kNumKeys> f{};
    plug.copyPublishedTuning(f.data());
    if (f[0] > 0.0) return f;
    // The morph can only be said in the published notes, relative to the
    // lowest key; without its frequency the scale would be copied unchanged
    // while the macros were reset.
    Alerts::post("Orvix Rareri", "The macros were not applied: the published tuning has no frequency for the lowest "
                                 "key to rebuild the scale from. Nothing was changed.");
    return std::nullopt;
}

void MacroApplier::retune(Scale& copy, const std::array<double, kNumKeys>& f, int stepUpdateMode, bool update)
{
    copy.autoMappingTag = -1;
    copy.autoMappingNumOctaves = 0;
    copy.setNumSteps(127);
    copy.setMapSize(127);
    copy.setTonicKey(0, true);
    copy.setRefKey(0, true);
    copy.setRefFreq(true, f[0]);
    for (int j = 0; j < 127; ++j) copy.setStepRatio(j, stepUpdateMode, f[size_t(j + 1)] / f[0], 1.0);
    if (update) copy.update();
    copy.rebuildMapping(true);
}

void MacroApplier::applyToScale(MacroApplyScope scope)
{
    const int scale = plug.activeIndex.load();
    const bool retuneAll = fullRetune(scope);
    std::optional<std::array<double, kNumKeys>> published;
    if (retuneAll && !(published = publishedTuningOrAlert())) return;
    poster.post(makePlainEntry(kEDLAdjusterUpdateRequest));
    poster.beginGroup();
    ScaleHandle& active = plug.activeScale();
    bool creatorScale = false;
    int steps = 0;
    double refFreq = 0.0;
    std::vector<Ratio> ratios;
    std::unique_ptr<Scale> copy;
    {
        std::lock_guard<Scale> lock(*active);
        creatorScale = active->scaleCache != nullptr;
        steps = active->definition.octsize;
        refFreq = active->definition.reffreq;
        for (int m = 0; m < steps; ++m) ratios.push_back(active->stepIndexRatio(m));
        if (retuneAll) {
            // The replacement keeps the scale's own macros, with the random
            // amounts that were heard.
            copy = std::make_unique<Scale>(*active);
        }
    }
    // Leaving the creator first keeps the creator from rebuilding the steps.
    if (creatorScale)
        poster.post(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kExitScaleCreatorOk, scale, -1));
    if (retuneAll) {
        // The replacement is no creator's scale either.
        leaveCreator(*copy);
        retune(*copy, *published, 0, true);
        auto reset = std::make_unique<FreqMacroResetEDLEntry>(scale);
        reset->replacement = std::make_unique<ScaleHandle>(copy.release());
        poster.post(std::move(reset));
    } else {
        for (int m = 0; m < steps; ++m) {
            const double a = stepFactor(scope, m + 1);
            if (a == 1.0) continue;
            const Ratio r = scaledStepRatio(ratios[size_t(m)], a);
            poster.post(std::make_unique<RatioEDLEntry>(scale, r.num, r.den, true, m));
        }
    }
    const double f = retuneAll ? 1.0 : referenceFactor(scope);
    resetIncluded(scope);
    if (f != 1.0) poster.post(std::make_unique<RefFreqEDLEntry>(scale, refFreq * f));
    poster.endGroup();
}

void MacroApplier::applyToCopy(MacroApplyScope scope, bool reset)
{
    const int scale = plug.activeIndex.load();
    std::unique_ptr<Scale> copy;
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        copy = std::make_unique<Scale>(*active);
    }
    copy->definition.name = copiedScaleName(copy->definition.name);
    // A full list takes no copy: one alert names it, as for every insert
    // into the full list, and the macros are not reset either.
    if (plug.scaleCount() >= PlugScaleList::kCapacity) {
        postScaleFileErrors({scaleListFullNotice(1, "scale", copy->definition.name)});
        return;
    }
    const bool retuneAll = fullRetune(scope);
    std::optional<std::array<double, kNumKeys>> published;
    if (retuneAll && !(published = publishedTuningOrAlert())) return;
    leaveCreator(*copy);
    copy->macros.clear(false);
    copy->autoMappingTag = -1;
    copy->autoMappingNumOctaves = 0;
    if (copy->tonicLinked) {
        copy->tonicLinked = false;
        copy->rebuildMapping(true);
    }
    if (reset) poster.beginGroup();
    if (retuneAll) {
        retune(*copy, *published, 1, false);
    } else {
        for (int m = 0; m < copy->definition.octsize; ++m) {
            const double a = stepFactor(scope, m + 1);
            if (a == 1.0) continue;
            const Ratio r = scaledStepRatio(copy->stepIndexRatio(m), a);
            copy->setStepRatio(m, 1, r.num, r.den);
        }
        const double f = referenceFactor(scope);
        if (f != 1.0) copy->setRefFreq(true, copy->definition.reffreq * f);
    }
    if (reset) resetIncluded(scope);
    // The copy starts with nothing marked changed.
    copy->restoreReference();
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
    insert->indices = {scale + 1};
    insert->scales.push_back(std::make_unique<ScaleHandle>(copy.release()));
    poster.post(std::move(insert));
    if (reset) poster.endGroup();
}

}  // namespace rareri
