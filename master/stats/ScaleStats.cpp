// The statistics worker, its results, and the frame of one analysis:
// variety, propriety, the period's prime limit and the search preparation.

#include "master/stats/ScaleStats.h"

#include <chrono>
#include <cmath>
#include <set>

#include "master/model/Primes.h"
#include "master/stats/ScaleStatsSearch.h"

namespace rareri {

namespace {

constexpr double kSameValue = 1e-6;

// A step or period the analysis can work with: positive finite parts.
// A positive finite value with odd parts becomes value/1; anything else is
// not usable.
bool usableRatio(Ratio& r)
{
    // The value decides usability, not the parts: −3/−2 gives 1.5 and is usable, while a zero
    // denominator gives an infinite value and is not.
    const double v = r.num / r.den;
    if (!std::isfinite(v) || v <= 0.0) return false;
    // Parts that are not both positive and finite become the value over 1, so −3/−2 becomes 1.5/1
    // and later code can rely on positive parts.
    if (!(r.num > 0.0 && r.den > 0.0 && std::isfinite(r.num) && std::isfinite(r.den))) r = Ratio{v, 1.0};
    return true;
}

// r multiplied or divided by the period until it lies in [1, p). Loops that
// would run long (a period just above 1) finish by logarithm on the value.
Ratio reduceIntoPeriod(Ratio r, const Ratio& period, double p)
{
    const Ratio original = r;
    int guard = 0;
    // Both loops share one guard of 4096 multiplications. Below 1 the ratio is multiplied by the
    // period; at or above p, or within 1e-6 of p, it is divided, so a value equal to the period
    // ends as 1. Example with period 2/1: 9/4 becomes 9/8.
    for (; r.den > r.num && guard < 4096; ++guard) {
        r.num *= period.num;
        r.den *= period.den;
    }
    for (; (r.value() >= p || std::fabs(r.value() - p) < kSameValue) && guard < 4096; ++guard) {
        r.num *= period.den;
        r.den *= period.num;
    }
    if (guard >= 4096) {
        double v = original.value();
        // Divides by p to the power floor(log_p v); rounding can leave the result at p, which the
        // next line moves down by one period.
        v /= std::pow(p, std::floor(std::log(v) / std::log(p)));
        if (v >= p || std::fabs(v - p) < kSameValue) v /= p;
        r = Ratio{v, 1.0};
    }
    // Parts that overflowed to infinity during the loops fall back to the unreduced ratio.
    if (std::isinf(r.num) || std::isinf(r.den)) r = original;
    return r;
}

}  // namespace

int64_t ScaleStats::systemMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

ScaleStats::ScaleStats(Clock c) : clock(std::move(c)) {}

// A joinable std::thread destroyed without a join ends the program, so the worker is stopped
// first.
ScaleStats::~ScaleStats() { stop(); }

void ScaleStats::start(BusyCallback callback)
{
    // A second start while the worker exists is ignored, including its callback.
    if (worker.joinable()) return;
    busyCallback = std::move(callback);
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        // running is set before the thread exists so that run's loop does not end at once.
        running = true;
    }
    worker = std::thread([this] { run(); });
}

void ScaleStats::submit(std::unique_ptr<ScaleStatsRequest> request)
{
    if (!request) return;  // nothing to analyse: the running analysis may finish
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        pending = std::move(request);  // frees a request the worker has not taken
    }
    // Raising the flag after storing the request makes a running analysis give up, so the worker
    // moves on to the newest request.
    abortFlag.set();
    wakeup.notify_one();
}

void ScaleStats::stop()
{
    if (!worker.joinable()) return;
    abortFlag.set();
    // run fulfils this promise after leaving its loop. After the join the worker is no longer
    // joinable, so a later stop returns early and get_future is not called twice.
    std::future<bool> exited = exitPromise.get_future();
    {
        std::lock_guard<std::mutex> lock(requestMutex);
        running = false;
    }
    wakeup.notify_one();
    exited.wait();
    // The thread may still be returning from set_value: join it before the
    // analyser can be destroyed.
    worker.join();
}

void ScaleStats::run()
{
    std::unique_lock<std::mutex> lock(requestMutex);
    while (running) {
        // The predicate also covers spurious wakeups and a request submitted before the worker
        // began waiting.
        wakeup.wait(lock, [this] { return pending != nullptr || !running; });
        // The request is taken even when stopping, so it is freed by the reset after the loop.
        current = std::move(pending);
        if (!running) break;
        // The request lock is released during the analysis so that submit can replace pending
        // meanwhile.
        lock.unlock();
        if (current) {
            if (busyCallback) busyCallback(true);
            // Cleared just before analysing, so an abort meant for an earlier analysis does not
            // end this one at once.
            abortFlag.clear();
            const bool completed = analyse(*current, abortFlag);
            // An analysis that gave up sends no busy(false); the next request's analysis sends
            // busy(true) again.
            if (completed && busyCallback) busyCallback(false);
            current.reset();
        }
        // The pause happens outside the lock, so requests submitted within these 100 ms collapse
        // into the newest pending one.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lock.lock();
    }
    current.reset();
    lock.unlock();
    exitPromise.set_value(true);
}

int ScaleStats::maxPrime()
{
    // analyse holds resultMutex for its whole run, so try_to_lock fails during one and the
    // accessor returns its busy value (−1 here) without waiting.
    std::unique_lock<std::mutex> lock(resultMutex, std::try_to_lock);
    return lock ? maxPrimeValue : -1;
}

int ScaleStats::maxVariety()
{
    std::unique_lock<std::mutex> lock(resultMutex, std::try_to_lock);
    return lock ? maxVarietyValue : -1;
}

double ScaleStats::meanVariety()
{
    std::unique_lock<std::mutex> lock(resultMutex, std::try_to_lock);
    return lock ? meanVarietyValue : -1.0;
}

int ScaleStats::propriety()
{
    std::unique_lock<std::mutex> lock(resultMutex, std::try_to_lock);
    return lock ? proprietyValue : 0;
}

int ScaleStats::generatorCount()
{
    std::unique_lock<std::mutex> lock(resultMutex, std::try_to_lock);
    return lock ? static_cast<int>(generators.size()) : 0;
}

Ratio ScaleStats::generatorRatio(int i)
{
    std::unique_lock<std::mutex> lock(resultMutex, std::try_to_lock);
    // A busy result or an index out of range gives −1/1.
    if (!lock || i < 0 || i >= static_cast<int>(generators.size())) return Ratio{-1.0, 1.0};
    return generators[static_cast<size_t>(i)].ratio;
}

int ScaleStats::generatorMaxPrime(int i)
{
    std::unique_lock<std::mutex> lock(resultMutex, std::try_to_lock);
    if (!lock || i < 0 || i >= static_cast<int>(generators.size())) return -1;
    return generators[static_cast<size_t>(i)].maxPrime;
}

int ScaleStats::generatorMaxSpan(int i)
{
    std::unique_lock<std::mutex> lock(resultMutex, std::try_to_lock);
    if (!lock || i < 0 || i >= static_cast<int>(generators.size())) return -1;
    return generators[static_cast<size_t>(i)].maxSpan;
}

// degrees start with 1/1. For each span of k degrees (k = 1..n−1) this collects the distinct
// interval sizes over all n starting degrees, and variety is their count. Propriety starts at 3.
// It drops to 2 when a span-k interval equals the largest span-(k−1) interval within 1e-6, and to
// 1, where it stays, when one is smaller.
void ScaleStats::computeVariety(const std::vector<Ratio>& degrees, Ratio period)
{
    const size_t n = degrees.size();
    // A single degree has no spans, so the results are fixed.
    if (n < 2) {
        proprietyValue = 3;
        maxVarietyValue = 1;
        meanVarietyValue = 1.0;
        return;
    }
    int propriety = 3;
    double previousLargest = 0.0;
    int maxVariety = 0;
    double varietySum = 0.0;
    for (size_t k = 1; k < n; ++k) {
        std::set<double> seen;  // sizes of the span; equal within 1e-6 counts once
        double largest = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const Ratio& lower = degrees[i];
            Ratio upper = degrees[(i + k) % n];
            // A span that wraps past the last degree gains one period: with degrees 1, 5/4, 3/2
            // and period 2/1, k = 1 from 3/2 gives 2/1 over 3/2, that is 4/3.
            if (i + k >= n) {
                upper.num *= period.num;
                upper.den *= period.den;
            }
            const Ratio interval = makeClampedRatio(upper.num * lower.den, upper.den * lower.num);
            const double v = interval.value();
            // For k = 1 previousLargest is 0, so no interval lowers propriety there.
            if (propriety != 1) {
                if (std::fabs(v - previousLargest) < kSameValue)
                    propriety = 2;
                else if (v < previousLargest)
                    propriety = 1;
            }
            // The first stored size at or above v − 1e-6 is a duplicate when it lies below v +
            // 1e-6. Sizes within 1e-6 thus count once, and the first one seen stands for them.
            const auto near = seen.lower_bound(v - kSameValue);
            if (near == seen.end() || !(*near - v < kSameValue)) seen.insert(v);
            if (i == 0 || v > largest) largest = v;
        }
        previousLargest = largest;
        maxVariety = std::max(maxVariety, static_cast<int>(seen.size()));
        varietySum += static_cast<double>(seen.size());
    }
    proprietyValue = propriety;
    maxVarietyValue = maxVariety;
    // The mean is taken over the n − 1 span sizes.
    meanVarietyValue = varietySum / static_cast<double>(n - 1);
}

bool ScaleStats::analyse(const ScaleStatsRequest& request, AtomicFlag& abort)
{
    // Held through computeVariety and the search, so the accessors report busy until every result
    // is written.
    std::lock_guard<std::mutex> lock(resultMutex);

    // Steps that are zero, negative or not finite count as 1/1; a period like
    // that is analysed as 1/1 for the spans and gets no search.
    Ratio period{request.periodNum, request.periodDen};
    const bool periodUsable = usableRatio(period);
    if (!periodUsable) period = Ratio{1.0, 1.0};
    // Unusable steps become 1/1 rather than being dropped, so the degree count stays that of the
    // request.
    std::vector<Ratio> degrees{Ratio{1.0, 1.0}};
    for (Ratio r : request.steps) degrees.push_back(usableRatio(r) ? r : Ratio{1.0, 1.0});

    computeVariety(degrees, period);

    // −1 means an unknown limit, and a period of 1 gets limit 1. Otherwise the limit is the
    // largest prime of the factorised parts; it is −1 when either part is not integral or does not
    // factorise over the table.
    int periodMaxPrime = -1;
    if (!periodUsable) {
        periodMaxPrime = -1;
    } else if (period.value() == 1.0) {
        periodMaxPrime = 1;
    } else if (isIntegral(period.num) && isIntegral(period.den)) {
        PrimeExponents list;
        if (!addPrimeFactors(list, factorizeInteger(toUnsigned64(period.num)), periodMaxPrime, false) ||
            !addPrimeFactors(list, factorizeInteger(toUnsigned64(period.den)), periodMaxPrime, true))
            periodMaxPrime = -1;
    }

    // A request that carries its own generators skips the search. The limit is the largest of the
    // period's limit and theirs, and generators with a span of 0 are dropped.
    if (!request.generators.empty()) {
        int limit = periodMaxPrime;
        std::vector<GeneratorInfo> kept;
        for (const GeneratorInfo& g : request.generators) {
            limit = std::max(limit, g.maxPrime);
            if (g.maxSpan != 0) kept.push_back(g);
        }
        maxPrimeValue = limit;
        generators = std::move(kept);
        return true;
    }
    // An unusable period gets no search: the limit is unknown and there are no generators.
    if (!periodUsable) {
        maxPrimeValue = -1;
        generators.clear();
        return true;
    }
    return search(request, periodMaxPrime, abort);
}

bool ScaleStats::search(const ScaleStatsRequest& request, int periodMaxPrime, AtomicFlag& abort)
{
    // The period as an interval of at least 1/1.
    Ratio period{request.periodNum, request.periodDen};
    // analyse only calls this with a usable period, so the result is not needed; the call still
    // turns odd parts into value/1.
    usableRatio(period);
    bool inverted = false;
    // A period below 1 is searched as its inverse, and the searches invert the generators they
    // find back.
    if (period.den > period.num) {
        std::swap(period.num, period.den);
        inverted = true;
    }
    reduceRatio(period.num, period.den);
    const double p = period.value();
    // Any non-integer period or step sends the analysis to the size-based search.
    bool nonInteger = !isIntegerRatio(period);

    std::vector<ReducedStep> steps(request.steps.size());
    for (size_t i = 0; i < request.steps.size(); ++i) {
        Ratio r = request.steps[i];
        if (!usableRatio(r)) r = Ratio{1.0, 1.0};
        // With a period of 1 the steps are not reduced.
        if (p != 1.0) r = reduceIntoPeriod(r, period, p);
        ReducedStep& step = steps[i];
        // Steps equal to 1 within 1e-6 become exactly 1/1, which both searches skip.
        if (r.num == r.den || std::fabs(r.value() - 1.0) < kSameValue) {
            r = Ratio{1.0, 1.0};
        } else {
            if (r.den > r.num) {
                std::swap(r.num, r.den);
                // The part (i, −1) marks the inversion, and the size search skips it when
                // composing spans.
                step.parts.push_back({static_cast<int>(i), -1});
            }
            reduceRatio(r.num, r.den);
        }
        step.ratio = r;
        if (!isIntegerRatio(r)) nonInteger = true;
    }

    // primeSearch fails when the period or a step has a prime outside the table; the size-based
    // search then runs instead.
    if (!nonInteger && primeSearch(steps, period, inverted)) return true;
    return sizeSearch(steps, period, inverted, periodMaxPrime, abort);
}

}  // namespace rareri
