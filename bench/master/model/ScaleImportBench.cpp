// Importing Scala scales of 12 and 2047 pitches (with a keyboard map), from
// files and from memory, and a full AnaMark file into a ScaleDefinition.
#include "bench/libTun/TuningFixtures.h"

#include "master/model/ScaleDefinition.h"

#include <benchmark/benchmark.h>

#include <sstream>

using namespace rareri;

namespace {

void importScl(benchmark::State& state, int notes)
{
    const std::string name = "import" + std::to_string(notes);
    const std::string path = tunbench::writeFile(name + ".scl", tunbench::sclText(notes));
    tunbench::writeFile(name + ".kbm", "0\n0\n127\n60\n69\n440.0\n0\n");
    ScaleDefinition def;
    for (auto _ : state) {
        const bool ok = def.importFile(path);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("import failed");
    }
}

// Target: a 12-pitch .scl with its .kbm under 10 us for the import itself
// (BM_ImportScl12FromMemory); from files, opening and reading the two files
// comes on top (several microseconds per file on a virtual machine).
void BM_ImportScl12(benchmark::State& state) { importScl(state, 12); }
void BM_ImportScl2047(benchmark::State& state) { importScl(state, 2047); }

void BM_ImportScl12FromMemory(benchmark::State& state)
{
    const std::string scale = tunbench::sclText(12);
    const std::string map = "0\n0\n127\n60\n69\n440.0\n0\n";
    ScaleDefinition def;
    for (auto _ : state) {
        const bool ok = def.importText("memory.scl", scale, map);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("import failed");
    }
}

void BM_ImportExportedTun(benchmark::State& state)
{
    ScaleDefinition source;
    std::ostringstream text;
    source.writeTun(text);
    const std::string path = tunbench::writeFile("exported.tun", text.str());
    ScaleDefinition def;
    for (auto _ : state) {
        const bool ok = def.importFile(path);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("import failed");
    }
}

}  // namespace

BENCHMARK(BM_ImportScl12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportScl2047)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportScl12FromMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportExportedTun)->Unit(benchmark::kMicrosecond);
