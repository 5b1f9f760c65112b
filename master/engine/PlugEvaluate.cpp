// The macro evaluation of a publication: the order in which the engine asks
// the two macro lists for their factors, how the factors combine per step
// and where they apply to the table. The arithmetic of each macro type is
// the model's (MacroEvaluation.cpp).
#include "master/engine/KeyMapping.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <cmath>
#include <mutex>

namespace rareri {

namespace {

constexpr double kSameRatio = 1.0 / 8388608.0;  // 2^-23

void markStep(MacroChangedSteps& changed, int index)
{
    if (index >= 0 && index < kMacroTableSize) changed.set(static_cast<size_t>(index));
}

bool isMarked(const MacroChangedMacros& set, int m)
{
    return m >= 0 && m < kNumMacros && set.test(static_cast<size_t>(m));
}

bool joinsRun(const Macro& macro)
{
    return !macro.bypass && (macro.type == kMacroTypeBend || macro.type == kMacroTypeRandomise ||
                             macro.type == kMacroTypePriorityAdjuster);
}

int floorMod(int a, int n)
{
    const int r = a % n;
    return r < 0 ? r + n : r;
}

}  // namespace

// The running state of one evaluation: the accumulated factor of every step
// number (0 the tonic, N the period) from all macros and from the active
// scale's own, and the marks.
struct MacroPass {
    Plug& plug;
    double* table;
    Scale* active;
    int steps;  // N
    std::vector<double> total;
    std::vector<double> scaleOwn;
    MacroChangedSteps& changedSteps;
    bool force;
    bool allMarked = false;
    // Product of the whole-tuning factors applied so far; published with the
    // table, so that no reader sees part of it.
    double referenceFactor = 1.0;

    // Multiplies the factor of step number t in this pass.
    void multiply(int t, double f, bool scalePass)
    {
        total[static_cast<size_t>(t)] *= f;
        if (scalePass) scaleOwn[static_cast<size_t>(t)] *= f;
    }
    void markAll()
    {
        changedSteps.set();
        allMarked = true;
    }
    // Ratio of step index i (N - 1 the period, -1 the tonic) times its factor.
    double adjustedRatio(int i)
    {
        std::lock_guard<Scale> lock(*active);
        return active->stepIndexRatio(i).value() * total[static_cast<size_t>(i + 1)];
    }
};

void Plug::applyStepFactors(double* table, const std::vector<double>& factors, double whole)
{
    ScaleHandle& handle = activeScale();
    std::lock_guard<Scale> lock(*handle);
    const ScaleDefinition& d = handle->definition;
    auto factorOf = [&](int step) {
        return step >= 0 && static_cast<size_t>(step) < factors.size() ? factors[static_cast<size_t>(step)] : 1.0;
    };
    int firstMapped = -1;
    double lastWritten = 0.0;
    for (int k = 0; k < kNumKeys; ++k) {
        const int step = stepOfKey(d, k);
        if (step >= 0) {
            table[k] *= factorOf(step) * whole;
            lastWritten = table[k];
            if (firstMapped < 0) firstMapped = k;
        } else if (firstMapped >= 0) {
            table[k] = lastWritten;
        }
    }
    for (int k = 0; k < firstMapped; ++k) table[k] = table[firstMapped];
    const double periodFactor = factors.empty() ? 1.0 : factors.back();
    if (periodFactor == 1.0) return;
    for (int k = 0; k < kNumKeys; ++k) {
        const int p = periodsFromTonic(d, k);
        if (p != 0) table[k] *= std::pow(periodFactor, p);
    }
}

namespace {

// The Switch macros of both lists: the global list decides a step unless it
// answers "no change" or exactly 1.
void evaluateSwitches(Plug& plug, MacroPass& pass, Macros& global, Macros& own, MacroChangedMacros changed[2])
{
    bool touched = false;
    for (int t = 0; t <= pass.steps; ++t) {
        const double g = global.switchStepRatio(t - 1, &pass.changedSteps, &changed[1], &pass.allMarked);
        if (g != -1.0 && g != 1.0) {
            pass.total[static_cast<size_t>(t)] = g;
            touched = true;
            continue;
        }
        const double s = own.switchStepRatio(t - 1, &pass.changedSteps, &changed[0], &pass.allMarked);
        if (s == -1.0) continue;
        pass.total[static_cast<size_t>(t)] = s;
        pass.scaleOwn[static_cast<size_t>(t)] = s;
        touched = true;
    }
    if (touched) plug.applyStepFactors(pass.table, pass.total, 1.0);
}

// A list with `parallel` set: one step product, one whole-tuning factor and
// the per-note morph factors.
void evaluateParallel(Plug& plug, MacroPass& pass, Macros& list, const MacroChangedMacros& changed, bool scalePass)
{
    std::vector<double> factors(static_cast<size_t>(pass.steps + 1), 1.0);
    for (int t = 0; t <= pass.steps; ++t) {
        const double f = list.stepProduct(t - 1, &pass.changedSteps, &changed, &pass.allMarked);
        if (f == -1.0) continue;
        factors[static_cast<size_t>(t)] = f;
        pass.multiply(t, f, scalePass);
    }
    const double r = list.referenceFactor(&pass.changedSteps, &changed, &pass.allMarked);
    plug.applyStepFactors(pass.table, factors, r > 0.0 ? r : 1.0);
    if (r > 0.0) pass.referenceFactor *= r;
    if (list.typeCounts.size() > kMacroTypeScaleMorph && list.typeCounts[kMacroTypeScaleMorph] > 0)
        for (int k = 0; k < kNumKeys; ++k)
            pass.table[k] *= list.noteMorphFactor(k, &pass.changedSteps, &changed, &pass.allMarked);
}

// A whole-tuning factor (Reference frequency bend and step, the factor part
// of Transpose).
void applyWholeFactor(Plug& plug, MacroPass& pass, Macros& list, int m, bool marked)
{
    const bool editing = plug.isParameterEditing(static_cast<int>(list.paramOffset) + m);
    const double f = list.macroReferenceFactor(m, editing, &pass.total);
    if (f <= 0.0) return;
    if (f != 1.0)
        for (int k = 0; k < kNumKeys; ++k) pass.table[k] *= f;
    pass.referenceFactor *= f;
    if (marked) pass.markAll();
}

// Transpose's step rotation: the steps re-rooted on the step that becomes
// the tonic.
void rotateSteps(Plug& plug, MacroPass& pass, Macros& list, int m, const Macro& macro, bool marked, bool scalePass)
{
    const int n = pass.steps;
    const double plain = plug.parameterPlainValue(list.paramOffset + m);
    int shift = std::isfinite(plain) ? static_cast<int>(std::lround(std::clamp(plain, -1e6, 1e6) - 64.0)) : 0;
    if (macro.transposeType == 3) shift = -shift;
    shift = floorMod(shift, n);
    if (shift == 0) return;
    double period = 0.0;
    {
        std::lock_guard<Scale> lock(*pass.active);
        period = pass.active->definition.period.value();
    }
    const double root = pass.adjustedRatio(shift - 1);
    std::vector<double> factors(static_cast<size_t>(n + 1), 1.0);
    for (int u = 0; u < n; ++u) {
        const int source = shift + u;
        double ratio = pass.adjustedRatio(source % n);
        if (source > n - 1) ratio *= period * pass.total[static_cast<size_t>(n)];
        ratio /= root;
        const double now = pass.adjustedRatio(u);
        factors[static_cast<size_t>(u + 1)] = std::fabs(ratio - now) < kSameRatio ? 1.0 : ratio / now;
    }
    for (int u = 0; u < n; ++u) {
        const double f = factors[static_cast<size_t>(u + 1)];
        if (f == 1.0) continue;
        pass.multiply(u + 1, f, scalePass);
        if (marked) markStep(pass.changedSteps, u);
    }
    plug.applyStepFactors(pass.table, factors, 1.0);
}

// Refreshes a Scale morph macro's table when anything it follows changed:
// a step or the macro marked changed, or what it is built from (the step
// factors before it, or the table before it per note) no longer being what
// it was last built from, whatever moved that.
void rebuildMorph(Plug& plug, MacroPass& pass, Macro& macro, bool marked)
{
    const bool fixedTargetExists = macro.fixedScale && macro.scaleIndex >= 0 && macro.scaleIndex < plug.scaleCount();
    if (macro.fixedScale && !fixedTargetExists) return;  // it keeps applying its last table
    std::vector<double> sources;
    if (macro.scaleMorphType == 1) {
        sources.resize(kNumKeys);
        std::lock_guard<Scale> lock(*pass.active);
        for (int k = 0; k < kNumKeys; ++k)
            sources[static_cast<size_t>(k)] = pass.table[k] / pass.active->definition.freqs[static_cast<size_t>(k)];
    } else {
        sources = pass.total;
    }
    if (!pass.force && !pass.changedSteps.any() && !marked && sources == macro.morphAdjustments) return;
    ScaleHandle& target = macro.fixedScale ? plug.scaleAt(macro.scaleIndex) : plug.morphScale();
    macro.rebuildMorphTable(pass.active, target.get(), sources);
}

// Snap to ratio refreshes its snapped ratios before it acts: for the steps
// marked changed and for every step whose target is no longer the one its
// snapped ratio was computed from, whatever moved it (a value typed, a step
// group edited, a macro before it changed without marks), so that it snaps
// what a state loaded now would snap. All of them when the period is among
// them: it is the other steps' comma.
void refreshSnap(MacroPass& pass, Macros& list, int m)
{
    MacroChangedSteps steps = pass.changedSteps;
    list.markMovedSnapSteps(m, &pass.total, steps);
    if (!steps.any()) return;
    const int periodIndex = pass.steps - 1;
    if (steps.all() ||
        (periodIndex >= 0 && periodIndex < kMacroTableSize && steps.test(static_cast<size_t>(periodIndex)))) {
        list.updateSnapTables(m, &pass.total);
        return;
    }
    for (int i = 0; i < pass.steps && i < kMacroTableSize; ++i)
        if (steps.test(static_cast<size_t>(i))) list.updateSnapStep(i, m, &pass.total);
}

// A run of step macros starting at `first`: every macro of the run sees the
// factors as they were before it. Answers the index after the run.
int evaluateRun(Plug& plug, MacroPass& pass, Macros& list, int first, const MacroChangedMacros& changed, bool scalePass)
{
    int end = first + 1;
    while (end < list.count() && joinsRun(*list.macros[static_cast<size_t>(end)])) ++end;
    const std::vector<double> before = pass.total;
    const size_t count = before.size();
    std::vector<double> product(count, 1.0);
    std::vector<int> lastAnswering(count, -1);
    std::vector<double> answers;
    for (int m = first; m < end; ++m) {
        list.macroStepRatios(m, before, answers);
        for (size_t t = 0; t < count; ++t) {
            if (answers[t] == -1.0) continue;
            product[t] *= answers[t];
            lastAnswering[t] = m;
        }
    }
    std::vector<double> factors(count, 1.0);
    for (size_t t = 0; t < count; ++t) {
        if (lastAnswering[t] < 0) continue;
        factors[t] = product[t];
        pass.multiply(static_cast<int>(t), product[t], scalePass);
        if (t > 0 && isMarked(changed, lastAnswering[t])) markStep(pass.changedSteps, static_cast<int>(t) - 1);
    }
    plug.applyStepFactors(pass.table, factors, 1.0);
    return end;
}

// A list without `parallel`: macro by macro, each on the table as the
// earlier ones left it.
void evaluateSerial(Plug& plug, MacroPass& pass, Macros& list, const MacroChangedMacros& changed, bool scalePass)
{
    int m = 0;
    while (m < list.count()) {
        Macro& macro = *list.macros[static_cast<size_t>(m)];
        const bool marked = isMarked(changed, m);
        if (!macro.bypass) {
            switch (macro.type) {
                case kMacroTypeSwitch: ++m; continue;
                case kMacroTypeScaleMorph:
                    rebuildMorph(plug, pass, macro, marked);
                    if (macro.scaleMorphType == 1) {
                        for (int k = 0; k < kNumKeys; ++k) pass.table[k] *= list.macroNoteMorphFactor(k, m);
                        if (marked) pass.markAll();
                        ++m;
                        continue;
                    }
                    break;
                case kMacroTypeSnapToRatio: refreshSnap(pass, list, m); break;
                case kMacroTypeRefFreqBend:
                case kMacroTypeRefFreqStep:
                    applyWholeFactor(plug, pass, list, m, marked);
                    ++m;
                    continue;
                case kMacroTypeTranspose:
                    if (macro.transposeType != 1) applyWholeFactor(plug, pass, list, m, marked);
                    if (macro.transposeType != 2) rotateSteps(plug, pass, list, m, macro, marked, scalePass);
                    ++m;
                    continue;
                default: break;
            }
        }
        m = evaluateRun(plug, pass, list, m, changed, scalePass);
    }
}

}  // namespace

double Plug::evaluateMacros(std::vector<std::pair<double, double>>& adjustments, double* table,
                            MacroChangedSteps& changedSteps, MacroChangedMacros changedMacros[2], bool force)
{
    ScaleHandle& handle = activeScale();
    Scale* active = handle.get();
    int steps = 1;
    Macros* own = nullptr;
    {
        std::lock_guard<Scale> lock(*active);
        steps = std::clamp(active->definition.octsize, 1, kMaxStepsPerPeriod);
        own = &active->macros;
    }
    MacroPass pass{*this,
                   table,
                   active,
                   steps,
                   std::vector<double>(static_cast<size_t>(steps + 1), 1.0),
                   std::vector<double>(static_cast<size_t>(steps + 1), 1.0),
                   changedSteps,
                   force};
    pass.allMarked = changedSteps.all();
    evaluateSwitches(*this, pass, macros, *own, changedMacros);
    Macros* lists[2] = {own, &macros};
    for (int l = 0; l < 2; ++l) {
        Macros& list = *lists[l];
        if (list.count() == 0) continue;
        const bool scalePass = l == 0;
        if (list.parallel)
            evaluateParallel(*this, pass, list, changedMacros[l], scalePass);
        else
            evaluateSerial(*this, pass, list, changedMacros[l], scalePass);
    }
    adjustments.resize(static_cast<size_t>(steps + 1));
    for (size_t t = 0; t < adjustments.size(); ++t)
        adjustments[t] = {pass.total[t] / pass.scaleOwn[t], pass.scaleOwn[t]};
    return pass.referenceFactor;
}

}  // namespace rareri
