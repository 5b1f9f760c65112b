// Speed of the macros and the statistics: one evaluation of a full macro list
// on a 12-step scale, and the size-based generator search on inputs that
// overrun its time budget.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <numeric>
#include <random>

#include "master/model/Macros.h"
#include "master/model/Scale.h"
#include "master/stats/ScaleStats.h"

using namespace rareri;

namespace {

class BenchEngine : public EngineServices {
public:
    BenchEngine()
    {
        active.reset(new Scale([this] { return measure; }, this, kScaleMacroParamOffset, nullptr));
    }
    void scaleChanged(Scale*) override {}
    void updateScaleStats(Scale*) override {}
    int macroKeyOffset(bool, bool, Macros*) override { return 0; }
    LockedAccessPtr<Scale>& activeScale() override { return active; }
    int getVendorVersion() override { return 109; }
    double parameterValue(int64_t index) override { return plain[static_cast<size_t>(index)] / 127.0; }
    double parameterPlainValue(int64_t index) override { return plain[static_cast<size_t>(index)]; }
    LIMConvert intervalMeasure() override { return measure; }

    std::array<double, 300> plain{};
    LIMConvert measure;
    LockedAccessPtr<Scale> active;
};

// 146 macros of every type that acts per step, on the whole tuning or per
// note, each with a control value away from rest.
void fillList(Macros& list, BenchEngine& engine)
{
    const int32_t types[] = {
        kMacroTypeBend,           kMacroTypeRandomise,       kMacroTypeRefFreqBend, kMacroTypeScaleMorph,
        kMacroTypeExpandContract, kMacroTypeSnapToRatio,     kMacroTypeTranspose,   kMacroTypeSwitch,
        kMacroTypeRefFreqStep,    kMacroTypePriorityAdjuster};
    for (int m = 0; m < kNumMacros; ++m) {
        list.insertNew(m, types[m % 10]);
        Macro& macro = *list.macros.back();
        macro.stepMods.push_back({Ratio{81, 80}, {m % 12, (m + 5) % 12}});
        DiscreteStepMod mod;
        mod.step = m % 12;
        mod.values[70] = Ratio{5, 4};
        macro.discreteStepMods.push_back(mod);
        macro.randomModAmount = Ratio{16, 15};
        macro.expandRange = Ratio{33, 32};
        macro.refFreqRange = Ratio{9, 8};
        macro.refFreqStep = Ratio{3, 2};
        macro.primeLimit = 3;
        macro.macroOperator = m % 3;
        engine.plain[static_cast<size_t>(kGlobalMacroParamOffset + m)] = 70.0;
    }
    list.updateSnapTables(-1, nullptr);
}

void BM_EvaluateFullList(benchmark::State& state)
{
    BenchEngine engine;
    Macros list(&engine, kGlobalMacroParamOffset);
    fillList(list, engine);
    MacroChangedSteps changed;
    MacroChangedMacros marked;
    marked.set();
    for (auto _ : state) {
        bool allMarked = false;
        changed.reset();
        double total = 0.0;
        for (int i = 0; i < 12; ++i) {
            const double s = list.switchStepRatio(i, &changed, &marked, &allMarked);
            const double p = list.stepProduct(i, &changed, &marked, &allMarked);
            total += s + p;
        }
        total += list.referenceFactor(&changed, &marked, &allMarked);
        for (int note = 0; note < 128; ++note) total += list.noteMorphFactor(note, &changed, &marked, &allMarked);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_EvaluateFullList)->Unit(benchmark::kMicrosecond);

// Random steps whose gaps are all different except the first two: the gaps
// cannot be reduced to a few generators, so the steps go through the main
// search, whose passes explore until they overrun the per-pass budget. The
// cases are (steps, seed, smallest and largest gap in cents); they were the
// slowest of a sweep.
struct HardCase {
    int steps;
    unsigned seed;
    double smallestGap, largestGap;
};
const HardCase kHardCases[] = {{2047, 2, 0.5, 0.6}, {1000, 3, 1.0, 1.4}, {500, 4, 2.0, 2.8}, {300, 5, 3.0, 5.0}};

ScaleStatsRequest hardRequest(const HardCase& c)
{
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<double> gap(c.smallestGap, c.largestGap);
    std::vector<double> gaps;
    for (int i = 0; i < c.steps; ++i) gaps.push_back(gap(random));
    gaps[1] = gaps[0];
    const double scale = 1190.0 / std::accumulate(gaps.begin(), gaps.end(), 0.0);
    ScaleStatsRequest r;
    double cents = 0.0;
    for (double g : gaps) {
        cents += g * scale;
        r.steps.push_back(Ratio{std::pow(2.0, cents / 1200.0), 1.0});
    }
    return r;
}

// The search gives up after a pass at the smallest limits overruns, so the
// whole search is bounded by six passes of the per-pass budget.
void BM_SizeSearchWorstCase(benchmark::State& state)
{
    const ScaleStatsRequest request = hardRequest(kHardCases[state.range(0)]);
    constexpr double kBudgetSeconds = 6 * ScaleStats::kPassBudgetMicros / 1e6;
    double longest = 0.0;
    for (auto _ : state) {
        ScaleStats stats;
        AtomicFlag abort;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(stats.analyse(request, abort));
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_s"] = longest;
    state.counters["budget_s"] = kBudgetSeconds;
    if (longest > 1.1 * kBudgetSeconds) state.SkipWithError("the size search overran its budget by more than 10 %");
}
BENCHMARK(BM_SizeSearchWorstCase)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
