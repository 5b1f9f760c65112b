/*
 * Finds ratios of whole numbers near a target under a prime limit, per-prime settings, a
 * comma-based compound limit and a Tenney height bound. snapToRatio walks denominators upward and,
 * for each, numerators outward from the nearest one, and takes the first pair that passes every
 * filter within a time limit. findBestApproximations instead filters the convergents and
 * semiconvergents that bestRationalApproximations derives from the target's continued fraction.
 * Both rely on primeRange to turn the limit and settings into the largest prime, the lowest
 * enabled prime and a list of disabled primes.
 */
#include "master/model/RatioSnap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>

namespace rareri {

namespace {

constexpr double kTwoTo64 = 18446744073709551616.0;

// The prime range a search works on: the primes up to the limit, starting at
// the first enabled one.
struct PrimeRange {
    uint64_t maxPrime = 0;
    int firstIndex = 2;
    uint64_t lowestPrime = 2;
    std::vector<uint64_t> disabled;  // disabled primes within firstIndex..limit
};

PrimeRange primeRange(int32_t primeLimit, const PrimeSettings* settings)
{
    PrimeRange r;
    r.maxPrime = static_cast<uint64_t>(primeTable[static_cast<size_t>(primeLimit)]);
    if (settings && primeLimit > 1) {
        // firstIndex starts past the limit, so a table with no enabled prime up to the limit
        // leaves it there; snapToRatio then returns Unusable.
        r.firstIndex = primeLimit + 1;
        for (int i = 2; i <= primeLimit; ++i) {
            const size_t k = static_cast<size_t>(i - 2);
            if (k < settings->size() && (*settings)[k].enabled) {
                r.firstIndex = i;
                r.lowestPrime = static_cast<uint64_t>(primeTable[static_cast<size_t>(i)]);
                break;
            }
        }
        // Disabled primes below firstIndex need no list, because the lowest-prime test already
        // rejects them.
        for (int i = r.firstIndex; i <= primeLimit; ++i) {
            const size_t k = static_cast<size_t>(i - 2);
            if (k < settings->size() && !(*settings)[k].enabled)
                r.disabled.push_back(static_cast<uint64_t>(primeTable[static_cast<size_t>(i)]));
        }
    }
    return r;
}

bool divisibleByAny(uint64_t n, const std::vector<uint64_t>& primes)
{
    for (uint64_t p : primes)
        if (n % p == 0) return true;
    return false;
}

// The comma counts only with a compound limit and when it is a ratio of two
// positive whole numbers other than 1 (the "none" markers -1/1 and -1/0 fail).
bool commaIsUsed(int32_t compoundLimit, double commaNum, double commaDen)
{
    if (compoundLimit == 0) return false;
    if (!(commaNum > 0.0 && commaDen > 0.0 && commaNum < kTwoTo64 && commaDen < kTwoTo64)) return false;
    if (!isIntegral(commaNum) || !isIntegral(commaDen)) return false;
    return commaNum != commaDen;
}

double tenneyHeight(double num, double den)
{
    // toUnsigned64 saturates each part; a zero part gives log2(0), minus infinity, which the
    // callers' isinf tests reject.
    return std::log2(static_cast<double>(toUnsigned64(num)) * static_cast<double>(toUnsigned64(den)));
}

std::string snapFailureText(double target)
{
    std::ostringstream text;
    text.precision(3);
    text << "Couldn't snap to ratio " << target
         << " using snap contraints.\nTry adjusting these parameters in Setup.\n";
    return text.str();
}

}  // namespace

SnapResult snapToRatio(int32_t primeLimit, int32_t compoundLimit, const LIMConvert& measure, double& num, double& den,
                       const PrimeSettings* settings, double target, double maxErrorUnits, double maxTenneyHeight,
                       double commaNum, double commaDen, std::string* failureMessage, int32_t timeLimitMs)
{
    // The error bound in units becomes a ratio factor, compared below as larger/smaller.
    const double maxErrorFactor = measure.unitsToValue(maxErrorUnits);
    // Every error test is false for NaN, so a NaN target would "snap" to the
    // first ratio tried: there is nothing to snap.
    if (std::isnan(target)) return SnapResult::Unusable;
    // Targets of exactly 1, or outside (2^-20, 2^20), are answered before the prime limit is
    // checked.
    if (target == 1.0) {
        num = den = 1.0;
        return SnapResult::Snapped;
    }
    if (target <= kMinRatio) {
        num = 1.0;
        den = kMaxRatio;
        return SnapResult::Snapped;
    }
    if (target >= kMaxRatio) {
        num = kMaxRatio;
        den = 1.0;
        return SnapResult::Snapped;
    }
    if (primeLimit < 0 || static_cast<size_t>(primeLimit) >= primeTable.size()) return SnapResult::Unusable;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Counts whole milliseconds since start, so a limit of 0 times out once one full millisecond
    // has passed.
    auto timedOut = [&] {
        const auto elapsedMs =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() / 1000;
        return elapsedMs > timeLimitMs;
    };

    const PrimeRange range = primeRange(primeLimit, settings);
    if (primeLimit < range.firstIndex) return SnapResult::Unusable;

    const bool useComma = commaIsUsed(compoundLimit, commaNum, commaDen);
    const Factorisation commaFactors =
        useComma ? factoriseRatio(toUnsigned64(commaNum), toUnsigned64(commaDen)) : Factorisation{};
    const bool needFactors = settings != nullptr || useComma;

    bool found = false;
    double foundNum = 0.0, foundDen = 0.0;
    // With primes below 3 excluded, even denominators can never pass, so only odd ones are
    // visited.
    const uint64_t dStep = range.lowestPrime > 2 ? 2 : 1;
    uint64_t tested = 0;
    for (uint64_t d = std::max<uint64_t>(2, range.lowestPrime); !found; d += dStep) {
        // Denominators skipped by the prime tests cost no clock reads, so with
        // sparse allowed primes check the time every 1024 denominators too.
        if ((++tested & 1023u) == 0 && timedOut()) break;
        if (range.lowestPrime > 2 && smallestPrimeFactor(d) < range.lowestPrime) continue;
        // A denominator no larger than the largest prime cannot have a larger prime factor, so it
        // is not factored.
        if (d > range.maxPrime && largestPrimeFactor(d) > range.maxPrime) continue;
        if (divisibleByAny(d, range.disabled)) continue;

        const double exact = static_cast<double>(d) * target;
        double rounded = std::round(exact);
        // d * target can round to 0 for small targets; the numerator is kept at least 1 and,
        // through the 9e18 cap, inside int64.
        if (!(rounded >= 1.0)) rounded = 1.0;
        const int64_t n = static_cast<int64_t>(std::min(rounded, 9.0e18));
        // Candidates alternate around n, starting on the side of exact: for target 1.4 and d = 2,
        // exact is 2.8, n is 3 and direction is -1, giving 3, 2, 4, 1, after which the walk ends
        // at 1.
        const int direction = static_cast<double>(n) < exact ? 1 : -1;
        Factorisation denFactors;
        if (needFactors) denFactors = factoriseInteger(d);

        // Candidates move away from n, alternately up and down (the k-th move
        // is k steps); the downward side reaches 1, the last candidate.
        bool stop = false;
        int64_t c = n;
        for (int64_t k = 1;; ++k) {
            const double cv = static_cast<double>(c);
            // As candidates move outward, the first one beyond the error factor ends this
            // denominator; the search continues unless time is up.
            if (std::max(cv, exact) / std::min(cv, exact) > maxErrorFactor) {
                stop = timedOut();
                break;
            }
            const uint64_t cu = static_cast<uint64_t>(c);
            // 1 has no prime factors, so it is exempt from the lowest-prime test.
            bool rejected = (range.lowestPrime > 2 && c != 1 && smallestPrimeFactor(cu) < range.lowestPrime) ||
                            largestPrimeFactor(cu) > range.maxPrime || divisibleByAny(cu, range.disabled);
            if (!rejected && needFactors) {
                const Factorisation numFactors = factoriseInteger(cu);
                if (settings &&
                    !primeExponentsWithinLimits(range.firstIndex, primeLimit, numFactors, denFactors, settings))
                    rejected = true;
                else if (useComma && !withinCompoundLimit(compoundLimit, numFactors, denFactors, commaFactors))
                    rejected = true;
            }
            if (!rejected) {
                found = true;
                foundNum = cv;
                foundDen = static_cast<double>(d);
                break;
            }
            if (timedOut()) {
                stop = true;
                break;
            }
            if (c == 1) break;
            c += (k % 2 == 1 ? direction : -direction) * k;
        }
        if (stop) break;
    }

    // Because denominators rise, the match has the smallest passing denominator. The Tenney test
    // is applied to it alone, after reduction, so a match that is too high fails the whole snap.
    if (found) {
        reduceRatio(foundNum, foundDen);
        if (maxTenneyHeight > 0.0) {
            const double h = tenneyHeight(foundNum, foundDen);
            if (h > maxTenneyHeight || std::isinf(h)) found = false;
        }
    }
    if (found) {
        num = foundNum;
        den = foundDen;
        return SnapResult::Snapped;
    }
    if (failureMessage) *failureMessage = snapFailureText(target);
    // On failure the outputs hold target/1; the message is written only when a string is given.
    num = target;
    den = 1.0;
    return SnapResult::Failed;
}

// Takes up to 15 continued-fraction terms, stopping once the fractional part is 2^-20 or less.
// Each term a after the first yields the semiconvergents k*p+q for k < a, followed by the
// convergent; for 1.5 the terms are 1 and 2, and the list is 1/1, 2/1, 3/2.
std::vector<std::pair<double, double>> bestRationalApproximations(double x)
{
    std::vector<std::pair<double, double>> out;
    if (!std::isfinite(x) || x <= 0.0) return out;

    std::vector<double> terms;
    double xi = x;
    for (int i = 0; i < 15; ++i) {
        const double a = std::floor(xi);
        terms.push_back(a);
        const double frac = xi - a;
        if (frac <= kMinRatio) break;
        xi = 1.0 / frac;
    }

    double pNum = 1.0, pDen = 0.0;  // last convergent (seed 1/0)
    double qNum = 0.0, qDen = 1.0;  // the one before (seed 0/1)
    // The list ends at the first fraction whose denominator exceeds 2^20 or whose numerator
    // exceeds 2^64.
    auto tooLarge = [](double n, double d) { return d > kMaxRatio || n > kTwoTo64; };
    for (size_t j = 0; j < terms.size(); ++j) {
        const double a = terms[j];
        if (j > 0 && a > 1.0) {
            for (double k = 1.0; k < a; k += 1.0) {
                const double sn = k * pNum + qNum, sd = k * pDen + qDen;
                if (tooLarge(sn, sd)) break;
                out.emplace_back(sn, sd);
            }
        }
        const double cn = a * pNum + qNum, cd = a * pDen + qDen;
        if (tooLarge(cn, cd)) break;
        out.emplace_back(cn, cd);
        qNum = pNum;
        qDen = pDen;
        pNum = cn;
        pDen = cd;
    }
    return out;
}

std::vector<RatioApproximation> findBestApproximations(int32_t primeLimit, int32_t compoundLimit,
                                                       const LIMConvert& measure, const PrimeSettings* settings,
                                                       double target, double maxErrorUnits, double maxTenneyHeight,
                                                       double commaNum, double commaDen)
{
    std::vector<RatioApproximation> out;
    if (primeLimit < 0 || static_cast<size_t>(primeLimit) >= primeTable.size()) return out;
    const PrimeRange range = primeRange(primeLimit, settings);
    const bool useComma = commaIsUsed(compoundLimit, commaNum, commaDen);
    const Factorisation commaFactors =
        useComma ? factoriseRatio(toUnsigned64(commaNum), toUnsigned64(commaDen)) : Factorisation{};

    for (const auto& [num, den] : bestRationalApproximations(target)) {
        if (num / den == target) continue;
        const double error = std::fabs(measure.ratioToUnits(num / den / target));
        // Written as !(<=) so that a NaN error is rejected too.
        if (!(error <= maxErrorUnits)) continue;
        const uint64_t n = toUnsigned64(num), d = toUnsigned64(den);
        // A target below 1 has 0 as its first term, giving 0/1, which this drops.
        if (n == 0 || d == 0) continue;
        const uint64_t limit = std::max(largestPrimeFactor(n), largestPrimeFactor(d));
        if (limit > range.maxPrime) continue;
        // A side equal to 1 has smallest factor 1, which is below any lowest prime, so ratios such
        // as 3/1 are dropped here as well.
        if (std::min(smallestPrimeFactor(n), smallestPrimeFactor(d)) < range.lowestPrime) continue;
        double height = 0.0;
        if (maxTenneyHeight != 0.0) {
            height = tenneyHeight(num, den);
            if (height > maxTenneyHeight || std::isinf(height)) continue;
        }
        if (settings) {
            if (divisibleByAny(n, range.disabled) || divisibleByAny(d, range.disabled)) continue;
        }
        if (settings || useComma) {
            const Factorisation nf = factoriseInteger(n), df = factoriseInteger(d);
            if (settings && !primeExponentsWithinLimits(range.firstIndex, primeLimit, nf, df, settings)) continue;
            if (useComma && !withinCompoundLimit(compoundLimit, nf, df, commaFactors)) continue;
        }
        out.push_back({num, den, static_cast<int64_t>(limit), error, height});
    }
    return out;
}

}  // namespace rareri
