// What macros do to the tuning: a factor per step, for the whole tuning and
// per note, the snap and morph tables behind them, and the run-time triggers
// (Macro::stepValue and the triggers live in Macro.cpp). Runs on the edit
// worker; the active scale is read under its recursive mutex.

#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>

#include "Libraries/PlugBase/LockedAccessPtr.h"
#include "master/model/EngineServices.h"
#include "master/model/Macros.h"
#include "master/model/RatioSnap.h"
#include "master/model/Scale.h"

namespace rareri {

namespace {

// Tolerance below which two ratios count as the same: Transpose answers −1 (no change) for a step
// that lands this close to where it is, and drift is left alone when the interval moved matches
// the step this closely.
constexpr double kSameRatio = 1.0 / 8388608.0;  // 2^-23

// The scale ratio of step index i: the period for n − 1, a stored step for
// 0..2046, and 1/1 for anything else (the tonic included).
double scaleRatio(const ScaleDefinition& d, int i)
{
    // The period check comes first, so step n − 1 is always the period, even when a stored step
    // exists at that index. Example: octsize 12, i = 11 gives the period.
    if (i == d.octsize - 1) return d.period.value();
    if (i >= 0 && i < kStepSlots && static_cast<size_t>(i) < d.steps.size())
        return d.steps[static_cast<size_t>(i)].ratio.value();
    return 1.0;
}

// Entry k of an adjustment vector; absent entries count as 1.
double entry(const std::vector<double>* adjustments, int k)
{
    // A null vector, a negative index or one past the end all read as 1, so missing adjustments
    // leave ratios as they are.
    if (!adjustments || k < 0 || static_cast<size_t>(k) >= adjustments->size()) return 1.0;
    return (*adjustments)[static_cast<size_t>(k)];
}

double lastEntry(const std::vector<double>* adjustments)
{
    // The last adjustment is the period's: callers multiply it into the period.
    return adjustments && !adjustments->empty() ? adjustments->back() : 1.0;
}

int floorMod(int a, int n)
{
    // C++ % truncates toward zero, so −1 % 12 is −1; adding n makes it 11. n must be positive, and
    // makeContext keeps steps at least 1.
    const int r = a % n;
    return r < 0 ? r + n : r;
}

// a − floorMod(a, n) is a multiple of n, so the division is exact and rounds toward minus
// infinity. Example: floorDiv(−1, 12) = (−1 − 11) / 12 = −1.
int floorDiv(int a, int n) { return (a - floorMod(a, n)) / n; }

}  // namespace

// What one evaluation needs of the engine and the active scale. It holds
// the scale's recursive mutex while it lives (one list operation).
struct MacroEvalContext {
    LIMConvert measure;
    // These defaults stand when there is no owner or no active scale.
    int steps = 1;        // n
    double period = 2.0;  // P
    int32_t snapTimeLimitMs = 1;
    Scale* scale = nullptr;
    // Holds the scale's mutex from makeContext until the context is destroyed. It stays empty when
    // there is no scale.
    std::unique_lock<Scale> lock;

    // x^e through the units of the measure.
    double power(double x, double e) const
    {
        // Zero exponent answers exactly 1 without converting x at all.
        if (e == 0.0) return 1.0;
        // Converts x into units, scales by e, and takes that share of the period value.
        return std::pow(measure.periodValue, e * measure.ratioToUnits(x) / measure.unitsPerPeriod);
    }
    // Without a scale every step reads as 1/1.
    double ratio(int i) const { return scale ? scaleRatio(scale->definition, i) : 1.0; }
};

namespace {

MacroEvalContext makeContext(EngineServices* owner)
{
    MacroEvalContext c;
    // With no owner the defaults are returned, unlocked and without a scale.
    if (!owner) return c;
    c.measure = owner->intervalMeasure();
    c.snapTimeLimitMs = owner->snapTimeLimitMs();
    c.scale = owner->activeScale().get();
    if (c.scale) {
        // The lock is taken before the definition is read and moves out with the context, so
        // callers read the definition under it.
        c.lock = std::unique_lock<Scale>(*c.scale);
        // At least 1, so floorMod and floorDiv never divide by zero.
        c.steps = std::max(1, c.scale->definition.octsize);
        c.period = c.scale->definition.period.value();
    }
    return c;
}

}  // namespace

// Without an owner the control reads 0.
double Macros::controlValue(int m) const { return owner ? owner->parameterValue(paramOffset + m) : 0.0; }

int Macros::roundedPlainValue(int m) const
{
    const double p = owner ? owner->parameterPlainValue(paramOffset + m) : 0.0;
    // A non-finite value gives 0. The clamp keeps lround's result inside int range. Example: 63.6
    // → 64.
    return std::isfinite(p) ? static_cast<int>(std::lround(std::clamp(p, -1e6, 1e6))) : 0;
}

namespace {

// The polarity application of a base interval A for control value v.
double polarity(const MacroEvalContext& c, int op, double a, double v, double exponentScale = 1.0)
{
    // Sign of v about the centre: 0.7 → 1, 0.3 → −1, 0.5 → 0.
    const double s = v > 0.5 ? 1.0 : v < 0.5 ? -1.0 : 0.0;
    switch (op) {
        // Operator 0 gives A^v and operator 1 gives (1/A)^v. Operator 2 is bipolar: v = 0.75 gives
        // A^0.5, v = 0.25 gives (1/A)^0.5, and v = 0.5 gives 1. Any other operator gives 1.
        case 0: return c.power(a, exponentScale * v);
        case 1: return c.power(1.0 / a, exponentScale * v);
        case 2: return c.power(s > 0 ? a : s < 0 ? 1.0 / a : 1.0, exponentScale * std::fabs(2.0 * v - 1.0));
        default: return 1.0;
    }
}

void markStep(MacroChangedSteps* changedSteps, bool* allMarked, int i)
{
    // Once everything is marked, further single marks are skipped. Indices outside the table, such
    // as the tonic's −1, are never marked.
    if (!changedSteps || (allMarked && *allMarked) || i < 0 || i >= kMacroTableSize) return;
    changedSteps->set(static_cast<size_t>(i));
}

void markAll(MacroChangedSteps* changedSteps, bool* allMarked)
{
    // The first call sets every bit and records it in allMarked, so later calls return at once.
    if (!changedSteps || (allMarked && *allMarked)) return;
    changedSteps->set();
    if (allMarked) *allMarked = true;
}

bool isMarked(const MacroChangedMacros* changedMacros, int m)
{
    // A null set marks nothing.
    return changedMacros && m >= 0 && m < kNumMacros && changedMacros->test(static_cast<size_t>(m));
}

}  // namespace

// One macro's factor for step i given the step's and the period's running
// adjustments g and b; evaluated against a prepared context.
namespace {

// Returns −1 when the macro leaves step i unchanged. A factor of 1 means it answers with no
// change. i = −1 stands for the tonic. g and b are multiplied into the step's and the period's
// ratios.
double stepRatioIn(const Macros& list, const MacroEvalContext& c, int i, int m, double g, double b, double v, int rp)
{
    const Macro& macro = *list.macros[static_cast<size_t>(m)];
    // A bypassed macro answers 1, not −1, so stepProduct counts it as answering.
    if (macro.bypass) return 1.0;
    const double s = v > 0.5 ? 1.0 : v < 0.5 ? -1.0 : 0.0;
    // Distance of v from the centre, scaled to 0..1.
    const double k2 = std::fabs(2.0 * v - 1.0);
    const int n = c.steps;
    switch (macro.type) {
        case kMacroTypeBend:
        case kMacroTypePriorityAdjuster: {
            const double a = macro.stepValue(i, s);
            return a == -1.0 ? -1.0 : polarity(c, macro.macroOperator, a, v);
        }
        case kMacroTypeRandomise: {
            // With randomMode 0 the period step keeps its ratio.
            if (i == n - 1 && macro.randomMode == 0) return 1.0;
            // The random amounts are indexed by i, so steps outside the table answer 1.
            if (i < 0 || i >= kMacroTableSize) return 1.0;
            const double a = macro.stepValue(i, s);
            const double r = list.macros[static_cast<size_t>(m)]->randomAmounts()[static_cast<size_t>(i)].load(
                std::memory_order_relaxed);
            switch (macro.macroOperator) {
                // The step's drawn amount r scales the exponent. Operator 1 uses the negated
                // exponent, and operator 2 is bipolar as in polarity.
                case 0: return c.power(a, r * v);
                case 1: return c.power(a, -r * v);
                case 2: return c.power(s > 0 ? a : s < 0 ? 1.0 / a : 1.0, r * k2);
                default: return 1.0;
            }
        }
        case kMacroTypeSwitch: {
            // The rounded plain value picks the value.
            const double t = macro.stepValue(i, rp);
            if (t == -1.0) return -1.0;
            // Dividing by the step's adjusted ratio makes the factor land the step on t. Example:
            // t = 1.5, ratio 1.4, g = 1 gives ≈ 1.0714.
            return t / (c.ratio(i) * g);
        }
        case kMacroTypeScaleMorph: return c.power(macro.stepValue(i, 0), v);
        case kMacroTypeExpandContract: {
            const double f = macro.stepValue(i, s);
            // Operator 2 scales by distance from the centre; the other operators scale by v.
            const double e = macro.macroOperator == 2 ? k2 : v;
            // A period of 1/1 has no share to give: no stretch at all.
            const double logPeriod = std::log(c.period * b);
            if (logPeriod == 0.0 || !std::isfinite(logPeriod)) return 1.0;
            // The exponent is the step's share of the adjusted period, log(ratio·g) / log(P·b).
            // Example: P = 2, ratio √2 gives f^(0.5e), while the period itself takes f^e.
            const double factor = c.power(f, e * std::log(c.ratio(i) * g) / logPeriod);
            // A zero step ratio gives log −∞; a non-finite factor like this falls back to 1.
            return std::isfinite(factor) ? factor : 1.0;
        }
        case kMacroTypeSnapToRatio: {
            // The tonic is never snapped. With randomMode 0 the period is not snapped either, and
            // an entry with no positive snapped ratio answers −1.
            if (i < 0) return -1.0;
            if (macro.randomMode == 0 && i == n - 1) return -1.0;
            const double t = macro.stepValue(i, 0);
            if (t <= 0.0) return -1.0;
            // v moves the step that fraction of the way to its snapped ratio: v = 1 lands on t
            // exactly and v = 0 gives 1.
            return c.power(t / (c.ratio(i) * g), v);
        }
        case kMacroTypeTranspose: {
            // Type 2 moves only the reference, in referenceFactorIn. The tonic never rotates.
            if (i == -1 || macro.transposeType == 2) return -1.0;
            // 64 is the centre: 64 means no shift, 66 means two steps up. Type 3 reverses the
            // direction.
            int q = rp - 64;
            if (macro.transposeType == 3) q = -q;
            const int u = floorMod(q, n);
            const int j = floorMod(i + u, n);
            const double now = c.ratio(i);
            // Rotates the mode: step i takes the ratio of step j = (i + u) mod n, relative to step
            // u − 1, plus one period when j wrapped below u. The period step maps to the period
            // itself. With u = 0 every step keeps its ratio and answers −1.
            const double rotated = c.ratio(j) * (j < u ? c.period : 1.0) / c.ratio(u - 1);
            return std::fabs(rotated - now) < kSameRatio ? -1.0 : rotated / now;
        }
        default: return 1.0;
    }
}

}  // namespace

double Macros::macroStepRatio(int i, int m, double stepFactor, double periodFactor)
{
    // An out-of-range macro answers 1.
    if (m < 0 || m >= count()) return 1.0;
    const MacroEvalContext c = makeContext(owner);
    return stepRatioIn(*this, c, i, m, stepFactor, periodFactor, controlValue(m), roundedPlainValue(m));
}

void Macros::macroStepRatios(int m, const std::vector<double>& stepFactors, std::vector<double>& out)
{
    // Every entry starts as unchanged. out[t] is step t − 1, so out[0] is the tonic.
    out.assign(stepFactors.size(), -1.0);
    if (m < 0 || m >= count() || stepFactors.empty()) return;
    const MacroEvalContext c = makeContext(owner);
    const double v = controlValue(m);
    const Macro& macro = *macros[static_cast<size_t>(m)];
    if (!macro.bypass && macro.type == kMacroTypeBend) {
        // Only the listed steps answer (the last item that lists a step wins),
        // so a long scale costs what the macro lists, not every step. (A
        // Priority adjuster lists none: its step is the held key's.)
        for (const StepMod& mod : macro.stepMods)
            for (int32_t i : mod.steps)
                if (i >= 0 && static_cast<size_t>(i) + 1 < out.size())
                    out[static_cast<size_t>(i) + 1] = mod.amount.value();
        for (double& answer : out)
            if (answer != -1.0) answer = polarity(c, macro.macroOperator, answer, v);
        return;
    }
    const int rp = roundedPlainValue(m);
    // The last factor is the period's.
    const double periodFactor = stepFactors.back();
    for (size_t t = 0; t < stepFactors.size(); ++t)
        out[t] = stepRatioIn(*this, c, static_cast<int>(t) - 1, m, stepFactors[t], periodFactor, v, rp);
}

// Multiplies the answers of every macro except active Switches, whose answer replaces the step
// rather than multiplying it. Returns −1 only when no macro answers, which includes an empty list.
double Macros::stepProduct(int i, MacroChangedSteps* changedSteps, const MacroChangedMacros* changedMacros,
                           bool* allMarked)
{
    const MacroEvalContext c = makeContext(owner);
    double product = 1.0;
    int unchanged = 0;
    for (int m = 0; m < count(); ++m) {
        const Macro& macro = *macros[static_cast<size_t>(m)];
        if (!macro.bypass && macro.type == kMacroTypeSwitch) continue;
        // Neutral adjustments: each macro is evaluated against the bare scale.
        const double f = stepRatioIn(*this, c, i, m, 1.0, 1.0, controlValue(m), roundedPlainValue(m));
        if (f == -1.0) {
            ++unchanged;
            continue;
        }
        product *= f;
        // The step is marked only when a macro in the changed set answers for it.
        if (isMarked(changedMacros, m)) markStep(changedSteps, allMarked, i);
    }
    return unchanged == count() ? -1.0 : product;
}

double Macros::switchStepRatio(int i, MacroChangedSteps* changedSteps, const MacroChangedMacros* changedMacros,
                               bool* allMarked)
{
    // Returns early when no Switch exists. If typeCounts is too short to tell, the list is
    // scanned.
    if (typeCounts.size() > kMacroTypeSwitch && typeCounts[kMacroTypeSwitch] == 0) return -1.0;
    const MacroEvalContext c = makeContext(owner);
    // Scans from the end, so the last Switch that answers wins.
    for (int m = count() - 1; m >= 0; --m) {
        const Macro& macro = *macros[static_cast<size_t>(m)];
        if (macro.bypass || macro.type != kMacroTypeSwitch) continue;
        const double f = stepRatioIn(*this, c, i, m, 1.0, 1.0, controlValue(m), roundedPlainValue(m));
        if (f == -1.0) continue;
        if (isMarked(changedMacros, m)) markStep(changedSteps, allMarked, i);
        return f;
    }
    return -1.0;
}

// Returns −1 when macro m leaves the reference unchanged.
double Macros::referenceFactorIn(const MacroEvalContext& c, int m, bool editing, const std::vector<double>* adjustments)
{
    Macro& macro = *macros[static_cast<size_t>(m)];
    if (macro.bypass) return -1.0;
    switch (macro.type) {
        case kMacroTypeRefFreqBend: {
            // An operator outside 0..2 answers −1, whereas polarity would give 1.
            if (macro.macroOperator < 0 || macro.macroOperator > 2) return -1.0;
            return polarity(c, macro.macroOperator, macro.refFreqRange.value(), controlValue(m));
        }
        // refFreqStep raised to the offset from 64. Example: 3/2 at 66 gives 2.25.
        case kMacroTypeRefFreqStep: return std::pow(macro.refFreqStep.value(), roundedPlainValue(m) - 64);
        case kMacroTypeTranspose: break;
        default: return -1.0;
    }
    // transposeType 1 never moves the reference.
    if (macro.transposeType == 1) return -1.0;
    const int n = c.steps;
    const int g = roundedPlainValue(m) - 64;
    // Splits the offset into whole periods and a step. Example: g = −1, n = 12 gives q = −1, r =
    // 11, so the interval is P⁻¹ × ratio(10), one step down. g = 0 gives 1, not −1.
    const int q = floorDiv(g, n), r = floorMod(g, n);
    const bool adjusted = adjustments != nullptr;
    // With modIntervals set, only type 0 uses the adjustments.
    const bool useAdjusted = adjusted && !(macro.modIntervals && macro.transposeType != 0);
    const double lastAdj = lastEntry(adjustments);

    // Transposition interval P^Q × (ratio of R − 1), possibly adjusted.
    auto interval = [&] {
        const double p = c.period * (useAdjusted ? lastAdj : 1.0);
        return std::pow(p, q) * c.ratio(r - 1) * (useAdjusted ? entry(adjustments, r) : 1.0);
    };

    const bool driftKind = macro.transposeType == 3 || (macro.transposeType == 2 && macro.allowDrift);
    double result;
    if (!driftKind) {
        result = interval();
    } else {
        const int cc = floorMod(-g, n);
        // When g is a whole number of periods, the drifting kinds answer −1.
        if (cc == 0) {
            result = -1.0;
        } else {
            double l = c.period / c.ratio(cc - 1);
            double o = c.ratio(r - 1);
            if (adjusted) {
                l = (c.period * lastAdj) / (c.ratio(cc - 1) * entry(adjustments, cc));
                if (!macro.modIntervals) o *= entry(adjustments, r);
            }
            // Compares the step reached going up with the step reached coming down. In an equal
            // scale they match: g = 1, n = 12 gives l = o = 2^(1/12), so the answer is −1. Only an
            // unequal scale answers.
            result = std::fabs(l - o) < kSameRatio ? -1.0 : o / l;
        }
    }

    // Only the drifting kinds move the tonic; types 0 and 4 give the plain interval whatever ALLOW DRIFT says.
    if (driftKind && macro.allowDrift && !editing) {
        const int previous = macro.lastTransposeSteps.load();
        // The new offset is stored before comparing, so the drift update runs once per change of
        // g.
        macro.lastTransposeSteps = g;
        if (g != previous) {
            const int cNow = floorMod(g, n), dBefore = floorMod(previous, n), d = floorMod(g - previous, n);
            const bool adjustDrift = adjusted && !macro.modIntervals;
            double h = c.ratio(d - 1) * (adjustDrift ? entry(adjustments, d) : 1.0);
            double gNow = c.ratio(cNow - 1) * (adjustDrift ? entry(adjustments, cNow) : 1.0);
            // When the move wrapped past the period, the period is added to the destination.
            if (cNow < dBefore) gNow *= c.period * (adjustDrift ? lastAdj : 1.0);
            const double e = c.ratio(dBefore - 1) * (adjustDrift ? entry(adjustments, dBefore) : 1.0);
            // The drift is scaled by the step interval d over the interval actually moved from
            // dBefore to cNow. When these match within kSameRatio, the drift stays as it is.
            if (!(std::fabs(gNow / e - h) < kSameRatio))
                macro.driftFactor = macro.driftFactor.load() * (h / (gNow / e));
        }
        const double drift = macro.driftFactor.load();
        // A −1 answer becomes the drift alone when drift is not 1.
        if (drift != 1.0) result = (result == -1.0 ? 1.0 : result) * drift;
    }
    // Type 2 with drift replaces any earlier result with the plain interval times the drift
    // updated above.
    if (macro.transposeType == 2 && macro.allowDrift) {
        const bool plainAdjusted = adjusted && !macro.modIntervals;
        const double p = c.period * (plainAdjusted ? lastAdj : 1.0);
        result =
            std::pow(p, q) * c.ratio(r - 1) * (plainAdjusted ? entry(adjustments, r) : 1.0) * macro.driftFactor.load();
    }
    return result;
}

double Macros::macroReferenceFactor(int m, bool editing, const std::vector<double>* adjustments)
{
    // An out-of-range macro answers −1.
    if (m < 0 || m >= count()) return -1.0;
    const MacroEvalContext c = makeContext(owner);
    return referenceFactorIn(c, m, editing, adjustments);
}

double Macros::referenceFactor(MacroChangedSteps* changedSteps, const MacroChangedMacros* changedMacros,
                               bool* allMarked)
{
    const MacroEvalContext c = makeContext(owner);
    double product = 1.0;
    bool any = false;
    for (int m = 0; m < count(); ++m) {
        // Evaluated without editing, so each call advances drifting Transposes.
        const double f = referenceFactorIn(c, m, false, nullptr);
        if (f == -1.0) continue;
        any = true;
        product *= f;
        // A reference change moves every step, so all steps are marked.
        if (isMarked(changedMacros, m)) markAll(changedSteps, allMarked);
    }
    return any ? product : -1.0;
}

namespace {

// The same formula as MacroEvalContext::power, but it needs only the measure, so no scale is
// locked.
double notePower(const LIMConvert& measure, double x, double e)
{
    if (e == 0.0) return 1.0;
    return std::pow(measure.periodValue, e * measure.ratioToUnits(x) / measure.unitsPerPeriod);
}

}  // namespace

double Macros::macroNoteMorphFactor(int note, int m)
{
    if (m < 0 || m >= count()) return 1.0;
    const Macro& macro = *macros[static_cast<size_t>(m)];
    // Only per-note morphs, scaleMorphType 1, answer here.
    if (macro.bypass || macro.type != kMacroTypeScaleMorph || macro.scaleMorphType != 1) return 1.0;
    if (note < 0 || note >= kMacroTableSize) return 1.0;
    const LIMConvert measure = owner ? owner->intervalMeasure() : LIMConvert();
    return notePower(measure, macro.morphFactors[static_cast<size_t>(note)], controlValue(m));
}

double Macros::noteMorphFactor(int note, MacroChangedSteps* changedSteps, const MacroChangedMacros* changedMacros,
                               bool* allMarked)
{
    // Returns 1 early when no Scale morph exists.
    if (typeCounts.size() <= kMacroTypeScaleMorph || typeCounts[kMacroTypeScaleMorph] == 0) return 1.0;
    std::optional<LIMConvert> measure;
    double product = 1.0;
    for (int m = 0; m < count(); ++m) {
        const Macro& macro = *macros[static_cast<size_t>(m)];
        if (macro.bypass || macro.type != kMacroTypeScaleMorph || macro.scaleMorphType != 1) continue;
        if (note < 0 || note >= kMacroTableSize) continue;
        // The measure is fetched once, and only when some macro applies.
        if (!measure) measure = owner ? owner->intervalMeasure() : LIMConvert();
        product *= notePower(*measure, macro.morphFactors[static_cast<size_t>(note)], controlValue(m));
        if (isMarked(changedMacros, m)) markAll(changedSteps, allMarked);
    }
    return product;
}

void Macro::rebuildMorphTable(Scale* active, Scale* target, const std::vector<double>& adjustments)
{
    // Only types 0 (per step) and 1 (per note) build a table.
    if (!active || !target || (scaleMorphType != 0 && scaleMorphType != 1)) return;
    morphAdjustments = adjustments;
    const std::vector<double>* adj = &adjustments;
    MorphFactors& factors = morphFactors.edit();
    if (scaleMorphType == 1) {
        std::array<double, kNumKeys> sources{};
        {
            // The active scale is read and released before the target is locked, so the two are
            // never held together.
            std::lock_guard<Scale> lock(*active);
            for (int k = 0; k < kNumKeys; ++k)
                sources[static_cast<size_t>(k)] =
                    active->definition.freqs[static_cast<size_t>(k)] * entry(adj, k) / scaleMorphShift.value();
        }
        std::lock_guard<Scale> lock(*target);
        for (int k = 0; k < kNumKeys; ++k) {
            const double f = sources[static_cast<size_t>(k)];
            // A nonzero mode aims at the target's nearest frequency; mode 0 aims at the same key.
            const double aim = scaleMorphMode != 0 ? target->nearestSortedFrequency(f)
                                                   : target->definition.freqs[static_cast<size_t>(k)];
            const double factor = aim / f;
            // A zero source gives an infinite factor; any non-finite or non-positive factor
            // becomes 1.
            factors[static_cast<size_t>(k)] = std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
        }
        std::fill(factors.begin() + kNumKeys, factors.end(), 1.0);
        return;
    }
    std::vector<double> sources;
    {
        std::lock_guard<Scale> lock(*active);
        // The step count is clamped into 0..kMacroTableSize.
        const int n = std::clamp(active->definition.octsize, 0, kMacroTableSize);
        sources.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            sources[static_cast<size_t>(i)] = scaleRatio(active->definition, i) * entry(adj, i + 1);
    }
    std::lock_guard<Scale> lock(*target);
    const int targetSteps = target->definition.octsize;
    for (size_t i = 0; i < sources.size(); ++i) {
        const double a = sources[i];
        double factor;
        if (scaleMorphMode != 0)
            factor = target->nearestSortedRatio(a) / a;
        else
            factor = static_cast<int>(i) < targetSteps ? scaleRatio(target->definition, static_cast<int>(i)) / a : 1.0;
        factors[i] = std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
    }
    std::fill(factors.begin() + static_cast<long>(sources.size()), factors.end(), 1.0);
}

namespace {

// The macro's prime table, when any of the entries its prime limit reaches
// differs from the default (the scan never passes the table's end).
const PrimeSettings* snapPrimeTable(const Macro& macro)
{
    // In 64 bits: a stored limit may be the most negative int.
    const int64_t reach =
        std::min<int64_t>(int64_t{macro.primeLimit} - 1, static_cast<int64_t>(macro.primeSettings.size()));
    // A negative reach scans nothing, so the result is null.
    for (int64_t k = 0; k < reach; ++k)
        if (!macro.primeSettings[static_cast<size_t>(k)].isDefault()) return &macro.primeSettings.get();
    return nullptr;
}

// What step i is snapped from: its scale ratio times its adjustment.
double snapTarget(const ScaleDefinition& d, int i, const std::vector<double>* adjustments)
{
    // Adjustment i + 1, as in rebuildMorphTable.
    return scaleRatio(d, i) * entry(adjustments, i + 1);
}

// Entry i snapped again from what the table holds (a snap that fails leaves
// the entry as it was); target receives what it was snapped from.
Ratio snappedEntry(const Macro& macro, const MacroEvalContext& c, int i, Ratio out, const PrimeSettings* table,
                   const Ratio* comma, const std::vector<double>* adjustments, double& target)
{
    // Each snap locks the scale only for its own duration.
    std::lock_guard<Scale> lock(*c.scale);
    target = snapTarget(c.scale->definition, i, adjustments);
    // The error bound is converted into units. With no comma, −1 is passed as its numerator.
    snapToRatio(macro.primeLimit, macro.compoundLimit, c.measure, out.num, out.den, table, target,
                c.measure.ratioToUnits(macro.convertError.value()), macro.tenneyHeight, comma ? comma->num : -1.0,
                comma ? comma->den : 1.0, nullptr, c.snapTimeLimitMs);
    return out;
}

}  // namespace

void Macros::updateSnapTables(int m, const std::vector<double>* adjustments)
{
    if (m >= count() || m < -1) return;
    MacroEvalContext c = makeContext(owner);
    if (!c.scale) return;
    // Each snap takes the scale by itself, so the lock from makeContext is released first.
    c.lock.unlock();  // each snap takes the scale by itself: the editor may read between them
    const int n = c.steps;
    // The tables are built aside and put in under the list's mutex: the
    // editor copies whole macros, their tables included, under it.
    for (int k = 0; k < count(); ++k) {
        Macro& macro = *macros[static_cast<size_t>(k)];
        // A bypassed or non-snap macro loses its tables whatever m selects.
        if (macro.bypass || macro.type != kMacroTypeSnapToRatio) {
            std::lock_guard<std::mutex> lock(mutex);
            macro.snappedRatios.clear();
            macro.snappedTargets.clear();
            continue;
        }
        if (m != -1 && m != k) continue;
        // Starts from the previous results, so a failed snap keeps its old entry. New slots start
        // at 1/1.
        std::vector<Ratio> snapped = macro.snappedRatios;
        snapped.resize(static_cast<size_t>(n), Ratio{1.0, 1.0});
        std::vector<double> targets(static_cast<size_t>(n), 1.0);
        const PrimeSettings* table = snapPrimeTable(macro);
        Ratio& period = snapped[static_cast<size_t>(n - 1)];
        // The period is snapped first and without a comma, because every other step passes it as
        // its comma.
        period = snappedEntry(macro, c, n - 1, period, table, nullptr, adjustments, targets.back());
        for (int i = n - 2; i >= 0; --i) {
            const auto at = static_cast<size_t>(i);
            snapped[at] = snappedEntry(macro, c, i, snapped[at], table, &period, adjustments, targets[at]);
        }
        std::lock_guard<std::mutex> lock(mutex);
        // Swapped in under the list's mutex.
        macro.snappedRatios.swap(snapped);
        macro.snappedTargets.swap(targets);
    }
}

void Macros::updateSnapStep(int i, int m, const std::vector<double>* adjustments)
{
    // Returns early when no Snap macro exists.
    if (typeCounts.size() <= kMacroTypeSnapToRatio || typeCounts[kMacroTypeSnapToRatio] == 0) return;
    if (m >= count() || m < -1) return;
    MacroEvalContext c = makeContext(owner);
    if (!c.scale) return;
    c.lock.unlock();
    const int n = c.steps;
    if (i < 0 || i >= n) return;
    for (int k = 0; k < count(); ++k) {
        Macro& macro = *macros[static_cast<size_t>(k)];
        if (macro.type != kMacroTypeSnapToRatio || (m != -1 && m != k)) continue;
        // A macro whose table does not yet reach step i is skipped.
        if (static_cast<size_t>(i) >= macro.snappedRatios.size()) continue;
        // A comma is used only for non-period steps, and only when the table holds all n entries.
        const bool withComma = i != n - 1 && macro.snappedRatios.size() == static_cast<size_t>(n);
        const Ratio comma = withComma ? macro.snappedRatios[static_cast<size_t>(n - 1)] : Ratio{-1.0, 1.0};
        double target = 1.0;
        const Ratio snapped = snappedEntry(macro, c, i, macro.snappedRatios[static_cast<size_t>(i)],
                                           &macro.primeSettings.get(), withComma ? &comma : nullptr, adjustments, target);
        std::lock_guard<std::mutex> lock(mutex);
        macro.snappedRatios[static_cast<size_t>(i)] = snapped;
        // The target is stored only when the targets table is long enough.
        if (static_cast<size_t>(i) < macro.snappedTargets.size()) macro.snappedTargets[static_cast<size_t>(i)] = target;
    }
}

void Macros::markMovedSnapSteps(int m, const std::vector<double>* adjustments, MacroChangedSteps& moved)
{
    if (m < 0 || m >= count()) return;
    const Macro& macro = *macros[static_cast<size_t>(m)];
    if (macro.bypass || macro.type != kMacroTypeSnapToRatio) return;
    const MacroEvalContext c = makeContext(owner);
    if (!c.scale) return;
    const auto n = static_cast<size_t>(c.steps);
    // If a table's length no longer matches the scale, every step is marked.
    if (macro.snappedRatios.size() != n || macro.snappedTargets.size() != n) {
        moved.set();
        return;
    }
    for (size_t i = 0; i < n && i < moved.size(); ++i) {
        const double now = snapTarget(c.scale->definition, static_cast<int>(i), adjustments);
        const double then = macro.snappedTargets[i];
        // Exact comparison, except that NaN on both sides does not count as a move.
        if (now != then && !(std::isnan(now) && std::isnan(then))) moved.set(i);
    }
}

}  // namespace rareri
