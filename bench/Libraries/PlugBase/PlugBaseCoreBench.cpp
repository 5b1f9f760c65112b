// The effect core's hot paths: a host setting a parameter on the audio
// thread, and a 300-parameter state (the master's size) written and read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"

namespace {

// Sizes the table, the base constructor's parameter count and the registered name list, so all
// three agree on 300.
constexpr int32_t kParams = 300;

std::vector<PlugParameter> makeTable()
{
    // Parameter i is named "Parameter i" with range 0 to 127; every third one (0, 3, 6, ...) uses
    // integer steps and the rest are linear.
    std::vector<PlugParameter> table(kParams);
    for (int32_t i = 0; i < kParams; ++i) {
        PlugParameter& p = table[static_cast<size_t>(i)];
        std::snprintf(p.name, sizeof(p.name), "Parameter %d", i);
        p.label[0] = 0;
        p.value = 0;
        p.minimum = 0;
        p.maximum = 127;
        p.curve = i % 3 == 0 ? kCurveIntegerSteps : kCurveLinear;
    }
    return table;
}

std::string enumText()
{
    std::string text;
    // Builds "kP0=0, kP1, kP2, ..., kP299": only the first name carries an explicit value.
    for (int32_t i = 0; i < kParams; ++i) text += (i == 0 ? "kP0=0" : ", kP" + std::to_string(i));
    return text;
}

class BenchEffect : public PlugBaseJSON {
public:
    explicit BenchEffect(std::vector<PlugParameter>& table)
        : PlugBaseJSON(nullptr, 1, kParams, fourCharCode('B', 'n', 'c', 'h'), table.data(), 0)
    {
        // A function-local static, so the names are registered once per process even though both
        // benchmarks construct an effect; the comma expression exists only to yield true.
        static const bool registered = (registerParameterNames(enumText().c_str()), true);
        (void)registered;
    }
    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}
};

void SetParameter(benchmark::State& state)
{
    auto table = makeTable();
    BenchEffect effect(table);
    float value = 0;
    for (auto _ : state) {
        // Index 7 is not a multiple of 3, so it has the linear curve.
        effect.setParameter(7, value);
        // The value steps 0, 0.01, 0.02, ... and drops back to 0 once it passes 0.99, so it stays
        // in 0..1.
        value = value > 0.99f ? 0.0f : value + 0.01f;
    }
}
BENCHMARK(SetParameter);

void StateRoundTrip(benchmark::State& state)
{
    auto table = makeTable();
    BenchEffect effect(table);
    // Half the parameters (the 150 even indices) are moved off their defaults, so the state
    // differs from a fresh one.
    for (int32_t i = 0; i < kParams; i += 2) effect.setParameter(i, 0.37f);
    // Taken from the benchmark argument: 0 and 9, as registered below.
    effect.setCompressionLevel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        void* data = nullptr;
        const int32_t size = effect.getChunk(&data, false);
        // setChunk is handed a separate copy of the bytes from getChunk; that copy is timed as
        // part of each round trip.
        std::vector<char> copy(static_cast<char*>(data), static_cast<char*>(data) + size);
        benchmark::DoNotOptimize(effect.setChunk(copy.data(), size, false));
    }
}
BENCHMARK(StateRoundTrip)->Arg(0)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
