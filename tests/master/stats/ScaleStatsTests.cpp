// The scale statistics: the analysis (variety, propriety, prime limits,
// generators) and the worker that runs it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "master/stats/ScaleStats.h"
#include "master/stats/ScaleStatsSearch.h"

using namespace rareri;

namespace {

double cents(double ratio) { return 1200.0 * std::log2(ratio); }
// Puts the whole value in num with den 1; the equal-temperament test relies on that den of 1.
Ratio centsRatio(double c) { return Ratio{std::pow(2.0, c / 1200.0), 1.0}; }

// The period defaults to the octave 2/1; the steps are the notes between 1/1 and the period.
ScaleStatsRequest request(std::vector<Ratio> steps, Ratio period = {2.0, 1.0})
{
    ScaleStatsRequest r;
    r.periodNum = period.num;
    r.periodDen = period.den;
    r.steps = std::move(steps);
    return r;
}

ScaleStatsRequest justMajor(Ratio period = {2.0, 1.0})
{
    return request({{9, 8}, {5, 4}, {4, 3}, {3, 2}, {5, 3}, {15, 8}}, period);
}

ScaleStatsRequest centsSteps(std::vector<double> values)
{
    std::vector<Ratio> steps;
    for (double c : values) steps.push_back(centsRatio(c));
    return request(steps);
}

// A clock that never advances, so no search pass ever runs out of its time budget.
int64_t stoppedClock() { return 0; }

// Results read directly (the test thread is the only user).
struct Generator {
    double ratio;
    int maxSpan;
    int maxPrime;
};

std::vector<Generator> generatorsOf(ScaleStats& s)
{
    std::vector<Generator> out;
    // Reads the public generators member directly, without resultMutex; this is sound only while
    // no worker is running.
    for (const GeneratorInfo& g : s.generators) out.push_back({g.ratio.value(), g.maxSpan, g.maxPrime});
    return out;
}

TEST(ScaleStatsAnalysis, JustMajorScale)
{
    ScaleStats stats(stoppedClock);
    AtomicFlag abort;
    // analyse answers true when it runs to the end; the abort flag is never set in these tests.
    ASSERT_TRUE(stats.analyse(justMajor(), abort));
    EXPECT_EQ(stats.maxVariety(), 3);
    EXPECT_DOUBLE_EQ(stats.meanVariety(), 3.0);
    EXPECT_EQ(stats.propriety(), 3);
    EXPECT_EQ(stats.maxPrime(), 5);
    ASSERT_EQ(stats.generatorCount(), 2);
    // Generators come as 3/2 (span 3, prime 3) followed by 5/4 (span 1, prime 5).
    EXPECT_EQ(stats.generatorRatio(0).num, 3);
    EXPECT_EQ(stats.generatorRatio(0).den, 2);
    EXPECT_EQ(stats.generatorMaxSpan(0), 3);
    EXPECT_EQ(stats.generatorMaxPrime(0), 3);
    EXPECT_EQ(stats.generatorRatio(1).num, 5);
    EXPECT_EQ(stats.generatorRatio(1).den, 4);
    EXPECT_EQ(stats.generatorMaxSpan(1), 1);
    EXPECT_EQ(stats.generatorMaxPrime(1), 5);
    // Indices outside 0 to count-1, on either side, answer num -1 and span -1.
    EXPECT_EQ(stats.generatorRatio(-1).num, -1);
    EXPECT_EQ(stats.generatorRatio(2).num, -1);
    EXPECT_EQ(stats.generatorMaxSpan(2), -1);
}

TEST(ScaleStatsAnalysis, PeriodBelowOneGivesInvertedGenerators)
{
    ScaleStats stats(stoppedClock);
    AtomicFlag abort;
    // A period of 1/2 yields the inverses of the octave results: 2/3 and 4/5.
    ASSERT_TRUE(stats.analyse(justMajor({1, 2}), abort));
    ASSERT_EQ(stats.generatorCount(), 2);
    EXPECT_EQ(stats.generatorRatio(0).num, 2);
    EXPECT_EQ(stats.generatorRatio(0).den, 3);
    EXPECT_EQ(stats.generatorRatio(1).num, 4);
    EXPECT_EQ(stats.generatorRatio(1).den, 5);
}

TEST(ScaleStatsAnalysis, UnusableStepsAndPeriodsTerminate)
{
    ScaleStats stats(stoppedClock);
    AtomicFlag abort;
    // Zero, negative and infinite steps count as 1/1.
    ASSERT_TRUE(stats.analyse(request({{0, 1}, {3, 2}, {-2, 1}, {INFINITY, 1}}), abort));
    EXPECT_EQ(stats.maxPrime(), 3);
    ASSERT_EQ(stats.generatorCount(), 1);
    EXPECT_DOUBLE_EQ(stats.generatorRatio(0).num / stats.generatorRatio(0).den, 1.5);
    // Such a period gets no search.
    for (Ratio period : {Ratio{0, 1}, Ratio{-2, 1}, Ratio{NAN, 1}, Ratio{2, 0}}) {
        // The same stats object is reused, so each bad period must replace the earlier results
        // with maxPrime -1 and no generators.
        ASSERT_TRUE(stats.analyse(request({{9, 8}, {3, 2}}, period), abort));
        EXPECT_EQ(stats.maxPrime(), -1);
        EXPECT_EQ(stats.generatorCount(), 0);
    }
}

TEST(ScaleStatsAnalysis, SmallScales)
{
    ScaleStats stats(stoppedClock);
    AtomicFlag abort;
    // With no steps, the single interval class gives variety 1 and propriety 3.
    ASSERT_TRUE(stats.analyse(request({}), abort));  // one note per period
    EXPECT_EQ(stats.propriety(), 3);
    EXPECT_EQ(stats.maxVariety(), 1);
    EXPECT_DOUBLE_EQ(stats.meanVariety(), 1.0);
    EXPECT_EQ(stats.generatorCount(), 0);

    // Steps on 1/1 or the period: no candidates.
    ASSERT_TRUE(stats.analyse(request({{2, 1}, {1, 1}}), abort));
    EXPECT_EQ(stats.maxPrime(), 2);  // the prime-based search still sees the period's 2
    EXPECT_EQ(stats.generatorCount(), 0);
}

TEST(ScaleStatsAnalysis, RequestGeneratorsAreTakenOver)
{
    ScaleStats stats(stoppedClock);
    AtomicFlag abort;
    ScaleStatsRequest r = justMajor();
    GeneratorInfo zero;
    zero.ratio = {3, 2};
    zero.maxSpan = 0;
    zero.maxPrime = 7;
    // A request generator with maxSpan 0 supplies the scale's maxPrime of 7 but is not listed.
    r.generators = {zero};
    ASSERT_TRUE(stats.analyse(r, abort));
    EXPECT_EQ(stats.generatorCount(), 0);
    EXPECT_EQ(stats.maxPrime(), 7);
}

TEST(ScaleStatsAnalysis, LargePrimeFallsBackToSizes)
{
    ScaleStats stats(stoppedClock);
    AtomicFlag abort;
    // 10007 is a prime above the table's last, 9973, so the prime search gives up. The size search
    // still finds one generator, with prime -1.
    ASSERT_TRUE(stats.analyse(request({{10007, 10000}}), abort));
    ASSERT_EQ(stats.generatorCount(), 1);
    EXPECT_EQ(stats.generatorMaxPrime(0), -1);
    EXPECT_EQ(stats.maxPrime(), -1);
}

TEST(ScaleStatsPrimes, Factorisation)
{
    // 1 factorises to an empty list; 9973² is two factors of the table's last prime, while 10007
    // and 0 report failure.
    EXPECT_TRUE(factorizeInteger(1).empty());
    const auto square = factorizeInteger(9973ULL * 9973ULL);
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(square[0].prime, 9973);
    EXPECT_EQ(square[0].exponent, 2);
    EXPECT_TRUE(isFactorizationFailure(factorizeInteger(10007)));
    EXPECT_TRUE(isFactorizationFailure(factorizeInteger(0)));
    const auto f = factorizeInteger(360);  // 2^3 3^2 5
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[2].prime, 5);

    PrimeExponents list;
    int maxPrime = -1;
    // The flag false adds exponents and true subtracts them: 15 then 8 gives 2^-3 · 3 · 5, and
    // maxPrime follows the largest prime.
    ASSERT_TRUE(addPrimeFactors(list, factorizeInteger(15), maxPrime, false));
    ASSERT_TRUE(addPrimeFactors(list, factorizeInteger(8), maxPrime, true));
    ASSERT_EQ(list.size(), 3u);  // 2, 3, 5
    EXPECT_EQ(list[0].exponent, -3);
    EXPECT_EQ(list[1].exponent, 1);
    EXPECT_EQ(maxPrime, 5);
    // A failed factorisation answers false and leaves the list as it was.
    EXPECT_FALSE(addPrimeFactors(list, factorizeInteger(10007), maxPrime, false));
    EXPECT_EQ(list.size(), 3u);
}

TEST(ScaleStatsSizeSearch, EqualTemperament)
{
    std::vector<double> steps;
    // Twelve-tone equal steps of 100 to 1100 cents: every class has one size, and a single
    // 100-cent generator spans 11 steps.
    for (int k = 1; k < 12; ++k) steps.push_back(100.0 * k);
    ScaleStats stats(stoppedClock);
    AtomicFlag abort;
    ASSERT_TRUE(stats.analyse(centsSteps(steps), abort));
    EXPECT_EQ(stats.maxVariety(), 1);
    EXPECT_EQ(stats.propriety(), 3);
    EXPECT_EQ(stats.maxPrime(), -1);
    ASSERT_EQ(stats.generatorCount(), 1);
    EXPECT_NEAR(cents(stats.generatorRatio(0).value()), 100.0, 1e-6);
    EXPECT_EQ(stats.generatorRatio(0).den, 1);
    EXPECT_EQ(stats.generatorMaxSpan(0), 11);
    EXPECT_EQ(stats.generatorMaxPrime(0), -1);
}

struct SizeCase {
    std::vector<double> steps;
    std::vector<Generator> expected;  // ratio given in cents
};

TEST(ScaleStatsSizeSearch, GeneratorsFromSizes)
{
    const SizeCase cases[] = {
        {{150, 400}, {{150, 1, -1}, {250, 1, -1}}},       // each step its own generator
        {{150, 350, 500}, {{150, 2, -1}, {200, 1, -1}}},  // main search
    };
    for (const SizeCase& c : cases) {
        ScaleStats stats(stoppedClock);
        AtomicFlag abort;
        ASSERT_TRUE(stats.analyse(centsSteps(c.steps), abort));
        EXPECT_EQ(stats.maxPrime(), -1);
        const auto found = generatorsOf(stats);
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(cents(found[i].ratio), c.expected[i].ratio, 1e-6) << i;
            EXPECT_EQ(found[i].maxSpan, c.expected[i].maxSpan) << i;
            EXPECT_EQ(found[i].maxPrime, c.expected[i].maxPrime) << i;
        }
    }
}

TEST(ScaleStatsSizeSearch, ClockThatAlwaysOverrunsStillEnds)
{
    int64_t now = 0;
    // Every reading jumps two pass budgets ahead, so each pass overruns; analyse must still return
    // true, with no generators.
    ScaleStats stats([&now] { return now += 2 * ScaleStats::kPassBudgetMicros; });
    AtomicFlag abort;
    ASSERT_TRUE(stats.analyse(centsSteps({150, 350, 500}), abort));
    EXPECT_EQ(stats.maxPrime(), -1);
    EXPECT_EQ(stats.generatorCount(), 0);
}

TEST(ScaleStatsSizeSearch, AbortDuringSearchKeepsPreviousPrimeResults)
{
    AtomicFlag abort;
    bool armed = false;
    ScaleStats stats([&] {
        if (armed) abort.set();  // a submission arrives while the search runs
        return int64_t(0);
    });
    ASSERT_TRUE(stats.analyse(justMajor(), abort));
    // From here on, the first clock reading inside the search sets abort.
    armed = true;
    // The aborted run answers false. Variety results are already those of the new steps, while the
    // prime and generator results stay those of the just major scale.
    EXPECT_FALSE(stats.analyse(centsSteps({150, 350, 500}), abort));
    EXPECT_DOUBLE_EQ(stats.meanVariety(), 8.0 / 3.0);  // already that of the abandoned request
    EXPECT_EQ(stats.maxPrime(), 5);
    EXPECT_EQ(stats.generatorCount(), 2);
}

TEST(ScaleStatsSearchParts, CompositeSizes)
{
    std::vector<double> sizes{100, 150};
    std::vector<int> depth(2, 0);
    int total = 0;
    std::multimap<int, int> parts;
    // 400 is built from four 100s (size index 0), which parts records once; total is back at 0
    // afterwards. A target of 250 is not found with the second set of arguments.
    EXPECT_TRUE(isCompositeSize(2, sizes, 200, depth, 3, total, 400, 3, &parts, 0.01));
    EXPECT_EQ(parts.count(0), 1u);  // 4 × 100
    EXPECT_EQ(total, 0);            // the counters are restored
    EXPECT_FALSE(isCompositeSize(1, sizes, 200, depth, 3, total, 250, 3, nullptr, 0.01));
}

// ---- The worker ----

class Recorder {
public:
    // Records each busy report from the worker in order; reports come from the worker thread, so
    // the list is guarded.
    void operator()(bool busy)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(busy);
        changed.notify_all();
    }
    // Waits until n calls were made (the test's time limit catches fewer).
    std::vector<bool> waitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return calls.size() >= n; });
        return calls;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> calls;
};

TEST(ScaleStatsWorker, InitialResults)
{
    ScaleStats stats(stoppedClock);
    EXPECT_EQ(stats.maxPrime(), -1);
    EXPECT_EQ(stats.maxVariety(), 0);
    EXPECT_DOUBLE_EQ(stats.meanVariety(), 0.0);
    EXPECT_EQ(stats.propriety(), 1);
    EXPECT_EQ(stats.generatorCount(), 0);
}

TEST(ScaleStatsWorker, BusyValuesWhileResultsAreHeld)
{
    ScaleStats stats(stoppedClock);
    // The reader thread would block forever on the held mutex and join would never return, so the
    // getters must instead answer these busy values: -1, propriety 0 and ratio -1/1.
    std::lock_guard<std::mutex> hold(stats.resultMutex);
    std::thread reader([&] {
        EXPECT_EQ(stats.maxPrime(), -1);
        EXPECT_EQ(stats.maxVariety(), -1);
        EXPECT_DOUBLE_EQ(stats.meanVariety(), -1.0);
        EXPECT_EQ(stats.propriety(), 0);
        EXPECT_EQ(stats.generatorCount(), 0);
        EXPECT_EQ(stats.generatorRatio(0).num, -1);
        EXPECT_EQ(stats.generatorRatio(0).den, 1);
        EXPECT_EQ(stats.generatorMaxPrime(0), -1);
        EXPECT_EQ(stats.generatorMaxSpan(0), -1);
    });
    reader.join();
}

TEST(ScaleStatsWorker, OnlyTheNewestSubmissionIsAnalysed)
{
    Recorder recorder;
    ScaleStats stats(stoppedClock);
    // Both requests arrive before start, and only the newer one (3/2 alone) is analysed: one busy
    // report, then one idle.
    stats.submit(std::make_unique<ScaleStatsRequest>(justMajor()));
    stats.submit(std::make_unique<ScaleStatsRequest>(request({{3, 2}})));
    stats.start(std::ref(recorder));
    EXPECT_EQ(recorder.waitFor(2), (std::vector<bool>{true, false}));
    stats.stop();  // joins the worker: no call can follow
    EXPECT_EQ(recorder.waitFor(0).size(), 2u);
    EXPECT_EQ(stats.maxPrime(), 3);
    EXPECT_EQ(stats.generatorCount(), 1);
}

TEST(ScaleStatsWorker, SubmissionDuringTheSearchAbandonsIt)
{
    Recorder recorder;
    std::atomic<bool> armed{false};
    ScaleStats* analyser = nullptr;
    ScaleStats stats([&] {
        // Submits once from inside the worker's search, through the clock; exchange makes sure
        // only the first reading after arming does so.
        if (armed.exchange(false)) analyser->submit(std::make_unique<ScaleStatsRequest>(justMajor()));
        return int64_t(0);
    });
    // Set before start, because the clock reads it on the worker thread.
    analyser = &stats;
    stats.start(std::ref(recorder));
    armed = true;
    stats.submit(std::make_unique<ScaleStatsRequest>(centsSteps({150, 350, 500})));
    // The abandoned analysis reports no end; the newer one does.
    EXPECT_EQ(recorder.waitFor(3), (std::vector<bool>{true, true, false}));
    stats.stop();
    EXPECT_EQ(stats.maxPrime(), 5);
    EXPECT_EQ(stats.generatorCount(), 2);
}

TEST(ScaleStatsWorker, StopWhileWaitingAndWithoutStart)
{
    {
        ScaleStats stats(stoppedClock);
        // Stops a worker that is still waiting for its first request.
        stats.start([](bool) {});
        stats.stop();
        stats.stop();  // a second stop does nothing
    }
    {
        ScaleStats stats(stoppedClock);  // never started: destruction must not wait
    }
    {
        ScaleStats stats(stoppedClock);
        stats.start([](bool) {});
        stats.submit(std::make_unique<ScaleStatsRequest>(justMajor()));
        // destroyed while the worker may be analysing: the destructor stops it
    }
}

}  // namespace
