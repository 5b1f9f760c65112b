// Each scale creator at its largest settings, run as a scale runs it (the
// creator, its post-processing and the pattern walk).

#include "tests/master/model/FakeEngine.h"

#include "master/creators/ScaleCreators.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace rareri;

namespace {

// One creator parameter to set: the creator, the parameter's index and its value.
struct Setting {
    int creator;
    int index;
    CreatorValue value;
};

void runCreator(benchmark::State& state, int creator, std::initializer_list<Setting> settings)
{
    // The engine must outlive the scale, as the scale's lambda captures it by reference and reads
    // engine.measure on each call.
    FakeEngine engine;
    ScaleCreators creators(engine);
    engine.active.reset(new Scale([&engine] { return engine.measure; }, &engine, kScaleMacroParamOffset, &creators));
    // The settings are applied once, before timing, to the active scale.
    for (const Setting& s : settings) creators.setParameterValue(engine.active, s.creator, s.index, s.value);
    // The same generator list is passed to every call and kept across iterations.
    std::vector<GeneratorInfo> generators;
    std::size_t count = 0;
    for (auto _ : state) {
        // Builds the steps of the given creator on the active scale; each round produces a new
        // vector.
        const std::vector<Ratio> ratios = creators.createSteps(engine.active, creator, generators, false, true, false);
        count = ratios.size();
        benchmark::DoNotOptimize(ratios.data());
    }
    // The step count of the last round is reported as the "steps" counter.
    state.counters["steps"] = static_cast<double>(count);
}

// Shorthand for an integer creator value.
CreatorValue v(int32_t i) { return CreatorValue::fromInt(i); }

// Parameter 0 of the rank-1 creator set to 2048.
void BM_Rank1(benchmark::State& state) { runCreator(state, kRank1Creator, {{kRank1Creator, 0, v(2048)}}); }

void BM_HarmonicSeries(benchmark::State& state)
{
    // Parameters 0, 1 and 2 of the harmonic series set to 1022, -1022 and 1022.
    runCreator(state, kHarmonicSeriesCreator,
               {{kHarmonicSeriesCreator, 0, v(1022)},
                {kHarmonicSeriesCreator, 1, v(-1022)},
                {kHarmonicSeriesCreator, 2, v(1022)}});
}

void BM_Rank2(benchmark::State& state)
{
    // Only parameters 2 and 3 are changed, both to 2047.
    runCreator(state, kRank2Creator, {{kRank2Creator, 2, v(2047)}, {kRank2Creator, 3, v(2047)}});
}

void BM_Rank2MOS(benchmark::State& state)
{
    // Parameter 2 set to 2048 and parameter 4 to 800.
    runCreator(state, kRank2MOSCreator, {{kRank2MOSCreator, 2, v(2048)}, {kRank2MOSCreator, 4, v(800)}});
}

void BM_Rank2MOSSecondary(benchmark::State& state)
{
    // The same two settings as the plain MOS run, plus parameters 5 and 6.
    runCreator(state, kRank2MOSCreator,
               {{kRank2MOSCreator, 2, v(2048)},
                {kRank2MOSCreator, 4, v(800)},
                {kRank2MOSCreator, 5, v(1635)},
                {kRank2MOSCreator, 6, v(1000)}});
}

void BM_Rank3(benchmark::State& state)
{
    // Parameters 2 to 5 are all set to 2047.
    runCreator(state, kRank3Creator,
               {{kRank3Creator, 2, v(2047)},
                {kRank3Creator, 3, v(2047)},
                {kRank3Creator, 4, v(2047)},
                {kRank3Creator, 5, v(2047)}});
}

// 4095 x 4095 lattice points fall inside the block.
void BM_Rank3PB(benchmark::State& state)
{
    // Parameters 4 and 5 set to 2048, and 6 and 7 to 2.
    runCreator(state, kRank3PBCreator,
               {{kRank3PBCreator, 4, v(2048)},
                {kRank3PBCreator, 5, v(2048)},
                {kRank3PBCreator, 6, v(2)},
                {kRank3PBCreator, 7, v(2)}});
}

// The same block with tempered generators: millions of points share a few values.
void BM_Rank3PBTempered(benchmark::State& state)
{
    // Parameter 1 takes a non-integer ratio; parameters 4, 5 and 7 match the untempered run, while
    // parameter 6 changes from 2 to 12.
    runCreator(state, kRank3PBCreator,
               {{kRank3PBCreator, 1, CreatorValue::fromRatio(1.2599210498948732, 1)},
                {kRank3PBCreator, 13, v(1)},
                {kRank3PBCreator, 6, v(12)},
                {kRank3PBCreator, 10, v(7)},
                {kRank3PBCreator, 4, v(2048)},
                {kRank3PBCreator, 5, v(2048)},
                {kRank3PBCreator, 7, v(2)}});
}

}  // namespace

// All eight creator benchmarks report in milliseconds.
BENCHMARK(BM_Rank1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarmonicSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank2MOS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank2MOSSecondary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank3PB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank3PBTempered)->Unit(benchmark::kMillisecond);
