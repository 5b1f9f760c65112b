// Reading Scala scales of 12 and 2047 pitches and a full AnaMark file.
#include "TuningFixtures.h"

#include "libTun/TUN_SCL_Import.h"
#include "libTun/TUN_Scale.h"
#include "libTun/TUN_StringParser.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

namespace {

void readScl(benchmark::State& state, int notes)
{
    // The file is written once, before timing; every round reads it from disk, so the time
    // includes the file system.
    const std::string path = tunbench::writeFile("read" + std::to_string(notes) + ".scl", tunbench::sclText(notes));
    // One importer is reused for every read.
    auto import = std::make_unique<TUN::CSCL_Import>();
    for (auto _ : state) {
        const bool ok = import->ReadSCLFile(path);
        benchmark::DoNotOptimize(ok);
    }
}

// Scales of 12 and 2047 pitches, the largest of the benchmarks.
void BM_ReadScl12(benchmark::State& state) { readScl(state, 12); }
void BM_ReadScl2047(benchmark::State& state) { readScl(state, 2047); }

// The same texts from memory: the parsing alone, without the file system.
void parseScl(benchmark::State& state, int notes)
{
    const std::string text = tunbench::sclText(notes);
    auto import = std::make_unique<TUN::CSCL_Import>();
    for (auto _ : state) {
        // A new parser over the same in-memory text is built every round and is part of the timed
        // work.
        TUN::CStringParser parser(TUN::CStringParser::FromText{}, text);
        const bool ok = import->ReadSCL(parser);
        benchmark::DoNotOptimize(ok);
    }
}

void BM_ParseScl12(benchmark::State& state) { parseScl(state, 12); }
void BM_ParseScl2047(benchmark::State& state) { parseScl(state, 2047); }

// A file with all three generations: 128 formulas, 128 exact and 128 whole-cent notes.
void BM_ReadFullTun(benchmark::State& state)
{
    TUN::CSingleScale source;
    for (int i = 0; i < 128; ++i) {
        // Key i gets an absolute-note base and i * 100 cents plus 0.5 * (i % 7): key 9 gives 900 +
        // 1.0 = 901.0 cents.
        TUN::TuningFormula formula(i);
        formula.base = TUN::FormulaOperand{TUN::FormulaOperand::kAbsoluteNote, 0, 0.0};
        formula.cents = 100.0 * i + 0.5 * (i % 7);
        // Each formula is applied to the source's frequencies before it is stored, so the written
        // file carries both.
        formula.Apply(source.frequencies);
        source.formulas.push_back(formula);
    }
    std::ostringstream text;
    source.Write(text, 0, 200);
    const std::string path = tunbench::writeFile("full.tun", text.str());
    for (auto _ : state) {
        TUN::CSingleScale scale;
        // A result of 1 counts as a successful read; any other result skips the benchmark with an
        // error.
        const long result = scale.ReadFile(path);
        benchmark::DoNotOptimize(result);
        if (result != 1) state.SkipWithError("read failed");
    }
}

}  // namespace

BENCHMARK(BM_ReadScl12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadScl2047)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseScl12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseScl2047)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFullTun)->Unit(benchmark::kMicrosecond);
