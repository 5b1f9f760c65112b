// Costs of the tuning model on the paths that run after every edit: the
// recomputation of a scale's 128 frequencies and sorted tables, and one ratio
// snap as macro snapping does it.

#include "master/model/EngineServices.h"
#include "master/model/RatioSnap.h"
#include "master/model/Scale.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace rareri;

namespace {

class QuietEngine : public EngineServices {
public:
    void scaleChanged(Scale*) override {}
    void updateScaleStats(Scale*) override {}
    int macroKeyOffset(bool, bool, Macros*) override { return 0; }
    LockedAccessPtr<Scale>& activeScale() override { return active; }
    int getVendorVersion() override { return 109; }
    double parameterValue(int64_t) override { return 0.0; }
    double parameterPlainValue(int64_t) override { return 0.0; }
    LIMConvert intervalMeasure() override { return LIMConvert(); }

    LockedAccessPtr<Scale> active;
};

void recomputeScale(benchmark::State& state, int steps)
{
    QuietEngine engine;
    Scale scale([] { return LIMConvert(); }, &engine, kScaleMacroParamOffset, nullptr);
    ScaleDefinition& d = scale.definition;
    d.octsize = steps;
    d.mapsize = std::min(steps, kNumKeys);
    for (int k = 0; k < steps - 1; ++k) d.steps[static_cast<size_t>(k)].ratio = {std::exp2((k + 1.0) / steps), 1.0};
    for (int i = 0; i < kNumKeys; ++i) d.mapping[static_cast<size_t>(i)] = i % steps;
    for (auto _ : state) {
        scale.recompute(true, true);
        benchmark::DoNotOptimize(scale.sortedFrequencies.data());
    }
}

void BM_Recompute12Steps(benchmark::State& state) { recomputeScale(state, 12); }
BENCHMARK(BM_Recompute12Steps);

// 2047 stored steps plus the period: the largest scale.
void BM_Recompute2047Steps(benchmark::State& state) { recomputeScale(state, kMaxStepsPerPeriod); }
BENCHMARK(BM_Recompute2047Steps);

// A Snap to ratio macro's defaults: prime limit index 5 (primes up to 7), a
// 5-cent error, no Tenney or compound limit, and the 1 ms time limit.
void BM_SnapOneRatio(benchmark::State& state)
{
    const LIMConvert cents;
    double num = 0, den = 0;
    for (auto _ : state) {
        snapToRatio(5, 0, cents, num, den, nullptr, 1.2345, 5.0, 0.0, -1, 1, nullptr, 1);
        benchmark::DoNotOptimize(num);
    }
}
BENCHMARK(BM_SnapOneRatio);

}  // namespace
