// Masters loaded from the bundle (one, and ten), as a DAW loads them, each with its
// editor closed, in a host that offers no run loop to the component (as
// Ardour 7 does): the shared idle timer then runs on a thread of our own.
// Over a window of wall time the process's CPU time (getrusage, every
// thread: the timer's and the instances' workers) is measured while nothing
// happens. Figures: percent of a core per instance, and the process's
// voluntary context switches (thread wake-ups) per second.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tools/orvix-host/PluginInstance.h"
#include "tools/orvix-host/PluginModule.h"

namespace {

struct Usage {
    double cpuSeconds;
    long wakes;
};

Usage processUsage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_nvcsw};
}

// A private home and tuning segment: nothing of the user's is read or taken.
void privateSurroundings()
{
    const auto home = std::filesystem::temp_directory_path() / "orvix-idle-bench";
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv("ORVIX_LIBRARY", ORVIX_LIBRARY_PATH, 1);
    ::setenv("ORVIX_SEGMENT", ("/orvix-idle-bench-" + std::to_string(::getpid())).c_str(), 1);
}

void BM_IdleMastersWithoutEditor(benchmark::State& state)
{
    privateSurroundings();
    std::string error;
    std::unique_ptr<host::PluginModule> module(host::PluginModule::load(ORVIX_RARERI_BUNDLE, error));
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int instances = int(state.range(1));
    std::vector<std::unique_ptr<host::PluginInstance>> masters;
    for (int i = 0; i < instances; ++i) {
        masters.push_back(host::PluginInstance::create(*module, 0, error));
        if (!masters.back() || !masters.back()->start(host::ProcessConfig{48000, 256, false, 0}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    for (auto& m : masters) m->waitUntilApplied();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // start-up work settles

    const double window = double(state.range(0));
    double cpuPercent = 0, wakesPerSecond = 0;
    for (auto _ : state) {
        const Usage before = processUsage();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(window));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Usage after = processUsage();
        cpuPercent = (after.cpuSeconds - before.cpuSeconds) / wall * 100.0;
        wakesPerSecond = double(after.wakes - before.wakes) / wall;
    }
    state.counters["core_percent_per_instance"] = cpuPercent / instances;
    state.counters["core_percent_all"] = cpuPercent;
    state.counters["wakes_per_second"] = wakesPerSecond;
    for (auto& m : masters) m->stop();
    masters.clear();
}
// A window of five seconds; one master, then ten (one holds the tuning, the
// others publish nothing, as in a project with several masters).
BENCHMARK(BM_IdleMastersWithoutEditor)->Args({5, 1})->Args({5, 10})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
