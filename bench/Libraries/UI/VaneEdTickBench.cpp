// The editor tick: one with nothing pending (every display frame pays it)
// and one carrying 300 changed parameter values to their views.

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/UI/Editor/VaneEd.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kParameters = 300;

// Answers 0 to every host call.
intptr_t silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

std::vector<PlugParameter> parameterTable()
{
    std::vector<PlugParameter> table(kParameters);
    // Every parameter is named "P" and is linear from 0 to 1; the remaining fields are zero.
    for (int i = 0; i < kParameters; ++i) table[size_t(i)] = {"P", "", 0, 0, 1, kCurveLinear, 0, 0};
    return table;
}

class BenchEffect : public PlugBaseJSON {
public:
    explicit BenchEffect(PlugParameter* table) : PlugBaseJSON(silentHost, 1, kParameters, 0x42656e63, table, 2) {}
    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}
};

// An editor whose clock moves one display frame per tick.
class BenchEditor : public VaneEd {
public:
    BenchEditor(AudioEffect* effect, MidiMap* map) : VaneEd(effect, 992, 702, 600, 48) { midiMap = map; }
    // Ignores the resource name and loads the layout string instead. It passes a copy, because
    // loadLayoutText takes mutable text.
    void loadLayoutResource(const char*) override
    {
        std::string copy = layout;
        loadLayoutText(copy.data(), copy.size());
    }
    // Pre-increment returns the new time, so successive calls read 34, 68, 102, ... ms.
    int64_t milliseconds() override { return now += 34; }
    std::string layout;
    int64_t now = 0;
};

struct Setup {
    Setup()
    {
        std::string names;
        std::string layout = "<root>";
        for (int i = 0; i < kParameters; ++i) {
            // Yields "kP0=0, kP1, ..., kP299, " with a trailing separator.
            names += "kP" + std::to_string(i) + (i == 0 ? "=0, " : ", ");
            // 30 views to a row, each 30 x 20: parameter 45 sits at x = 15 * 30 = 450, y = 1 * 20
            // = 20.
            layout += "<CTextEdit x=" + std::to_string(i % 30 * 30) + " y=" + std::to_string(i / 30 * 20) +
                      " width=30 height=20 tag=kP" + std::to_string(i) + "/>";
        }
        registerParameterNames(names.c_str());
        // The names are registered and the layout is stored before open.
        editor.layout = layout + "</root>";
        editor.open(&window);
        // One tick before timing, so the benchmarks start from a settled editor.
        editor.doIdleStuff();
    }
    // Members are initialised in declaration order: the table before the effect that takes its
    // data, and the map and effect before the editor that takes their addresses.
    std::vector<PlugParameter> table = parameterTable();
    MidiMap map;
    BenchEffect effect{table.data()};
    BenchEditor editor{&effect, &map};
    int window = 0;
};

void TickWithNothingPending(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) setup.editor.doIdleStuff();
}
BENCHMARK(TickWithNothingPending);

void TickCarrying300Values(benchmark::State& state)
{
    Setup setup;
    float value = 0;
    for (auto _ : state) {
        // Setting the values is left out of the timing. The value alternates 0.9 and 0.1, so all
        // 300 views change every round.
        state.PauseTiming();
        value = value > 0.5f ? 0.1f : 0.9f;
        for (int i = 0; i < kParameters; ++i) setup.editor.setParameter(i, value);
        state.ResumeTiming();
        setup.editor.doIdleStuff();
    }
}
BENCHMARK(TickCarrying300Values);

}  // namespace
