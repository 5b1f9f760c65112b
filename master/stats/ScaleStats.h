#pragma once
// Background analysis of the master's active scale: variety and propriety of
// its interval classes, the prime limit of the tuning and a generator list.
// One worker thread analyses the newest request; the accessors never wait.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Libraries/PlugBase/AtomicFlag.h"
#include "master/model/GeneratorInfo.h"
#include "master/model/LIMConvert.h"
#include "master/model/Ratio.h"

namespace rareri {

// One unit of work: the active scale as the statistics need it.
struct ScaleStatsRequest {
    double periodNum = 2.0;
    double periodDen = 1.0;
    std::vector<Ratio> steps;               // degrees 1..N−1 within one period
    std::vector<GeneratorInfo> generators;  // the scale's own, possibly empty
};

// A part of a reduced step: count × the step with index `step`. The part
// (i, −1) on step i itself marks a step that was inverted.
struct StepPart {
    int step = 0;
    int count = 0;
};

struct ReducedStep {
    Ratio ratio{1.0, 1.0};
    std::vector<StepPart> parts;
};

class ScaleStats {
public:
    using BusyCallback = std::function<void(bool)>;
    // Microseconds of a monotonic clock; the size-based search measures its
    // time budget with it (tests inject their own).
    using Clock = std::function<int64_t()>;
    static int64_t systemMicroseconds();

    explicit ScaleStats(Clock clock = systemMicroseconds);
    // Stops a worker that is still running.
    virtual ~ScaleStats();
    ScaleStats(const ScaleStats&) = delete;
    ScaleStats& operator=(const ScaleStats&) = delete;

    void start(BusyCallback callback);
    // Replaces the pending request (freeing one the worker has not taken) and
    // makes a running analysis give up. Any thread.
    void submit(std::unique_ptr<ScaleStatsRequest> request);
    // Makes the worker leave its loop and waits until it has ended.
    void stop();

    // Results; each answers its busy value at once while an analysis runs.
    int maxPrime();
    int maxVariety();
    double meanVariety();
    int propriety();
    int generatorCount();
    Ratio generatorRatio(int i);
    int generatorMaxPrime(int i);
    int generatorMaxSpan(int i);

    // The analysis of one request (worker thread). False when it gave up on
    // the abort flag: variety and propriety are then already replaced while
    // the prime limit and the generators keep their previous values.
    bool analyse(const ScaleStatsRequest& request, AtomicFlag& abort);

    // Per-pass time budget of the size-based search, in microseconds.
    static constexpr int64_t kPassBudgetMicros = 1000999;

    LIMConvert measure{"cents", 1200.0, 2.0, 1.0};
    BusyCallback busyCallback;

    // Results, guarded by resultMutex.
    int maxPrimeValue = -1;
    int maxVarietyValue = 0;
    double meanVarietyValue = 0.0;
    int proprietyValue = 1;
    std::vector<GeneratorInfo> generators;

    std::unique_ptr<ScaleStatsRequest> pending;
    std::unique_ptr<ScaleStatsRequest> current;
    std::condition_variable wakeup;
    std::mutex requestMutex;  // guards pending and running
    std::mutex resultMutex;   // held by an analysis from start to end
    std::promise<bool> exitPromise;
    bool running = false;
    AtomicFlag abortFlag;

private:
    void run();
    void computeVariety(const std::vector<Ratio>& degrees, Ratio period);
    // The searches of the analysis; they write maxPrimeValue and generators.
    bool search(const ScaleStatsRequest& request, int periodMaxPrime, AtomicFlag& abort);
    bool primeSearch(const std::vector<ReducedStep>& steps, Ratio period, bool inverted);
    bool sizeSearch(std::vector<ReducedStep>& steps, Ratio period, bool inverted, int periodMaxPrime,
                    AtomicFlag& abort);
    double size(double ratio) const;

    Clock clock;
    std::thread worker;
};

}  // namespace rareri
