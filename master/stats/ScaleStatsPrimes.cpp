// The prime-based generator search of the scale statistics and its prime
// arithmetic.

#include <algorithm>
#include <cmath>

#include "master/model/Primes.h"
#include "master/stats/ScaleStats.h"
#include "master/stats/ScaleStatsSearch.h"

namespace rareri {

namespace {

// This is the largest prime the factorisation accepts; any factor above it makes factorizeInteger
// return the failure marker.
constexpr int kLargestPrime = 9973;
// Index k of an exponent list corresponds to primeTable[k + 2].
constexpr int kFirstPrimeIndex = 2;  // primeTable starts with 0 and 1

bool isOddPrime(uint64_t d)
{
    for (uint64_t k = 3; k * k <= d; k += 2)
        if (d % k == 0) return false;
    return true;
}

// Index of prime in the exponent list (2 → 0); −1 when it is not a table prime.
int primeIndex(int prime)
{
    // Binary search, so this relies on primeTable ascending from index 2. Example: 5 gives index 2
    // (2 → 0, 3 → 1, 5 → 2).
    const auto first = primeTable.begin() + kFirstPrimeIndex;
    const auto it = std::lower_bound(first, primeTable.end(), prime);
    return it != primeTable.end() && *it == prime ? static_cast<int>(it - first) : -1;
}

// Divides v by p until it is at most p; huge quotients are cut down by
// logarithm first so that a period just above 1 cannot stall the loop.
double reduceValueIntoPeriod(double v, double p)
{
    // Values up to p, and NaN, come back unchanged.
    if (!(v > p)) return v;
    const double n = std::floor(std::log(v) / std::log(p));
    // More than 64 periods are divided off in one step, which leaves about one or two for the
    // loop; the loop itself stops after 1000 divisions.
    if (n > 64.0 && std::isfinite(n)) v /= std::pow(p, n - 1.0);
    for (int guard = 0; v > p && guard < 1000; ++guard) v /= p;
    return v;
}

}  // namespace

std::vector<PrimePower> factorizeInteger(uint64_t n)
{
    const std::vector<PrimePower> failure{{-1, 0}};
    if (n == 0) return failure;
    std::vector<PrimePower> result;
    // Twos are taken out first so that the loop can step over odd divisors only.
    if (n % 2 == 0) {
        PrimePower two{2, 0};
        while (n % 2 == 0) {
            n /= 2;
            ++two.exponent;
        }
        result.push_back(two);
    }
    for (uint64_t d = 3; d * d <= n; d += 2) {
        // When d passes 9973 while d·d ≤ n, the remaining n is above 1 yet has no factor up to
        // 9973, so its smallest prime lies beyond the table.
        if (d > kLargestPrime) return failure;
        if (n % d != 0 || !isOddPrime(d)) continue;
        PrimePower power{static_cast<int>(d), 0};
        while (n % d == 0) {
            n /= d;
            ++power.exponent;
        }
        result.push_back(power);
    }
    // What remains after the loop is 1 or a single prime: 60 leaves 5 after 2² and 3 are removed.
    if (n > 1) {
        if (n > kLargestPrime) return failure;
        result.push_back({static_cast<int>(n), 1});
    }
    return result;
}

bool isFactorizationFailure(const std::vector<PrimePower>& f) { return !f.empty() && f.front().prime == -1; }

bool addPrimeFactors(PrimeExponents& list, const std::vector<PrimePower>& factors, int& maxPrime, bool negate)
{
    if (isFactorizationFailure(factors)) return false;
    for (const PrimePower& f : factors) {
        const int k = primeIndex(f.prime);
        if (k < 0) return false;
        while (static_cast<int>(list.size()) <= k) list.push_back({primeTable[list.size() + kFirstPrimeIndex], 0});
        list[static_cast<size_t>(k)].exponent += negate ? -f.exponent : f.exponent;
    }
    // maxPrime takes the list's last prime even if its exponent has cancelled: adding 6 and then
    // subtracting 3 leaves 2:1, 3:0 and still raises maxPrime to 3.
    if (!list.empty()) maxPrime = std::max(maxPrime, list.back().prime);
    return true;
}

int ratioPrimeLimit(Ratio& g)
{
    if (!isIntegerRatio(g)) return -1;
    PrimeExponents list;
    int maxPrime = -1;
    if (!addPrimeFactors(list, factorizeInteger(toUnsigned64(g.num)), maxPrime, false) ||
        !addPrimeFactors(list, factorizeInteger(toUnsigned64(g.den)), maxPrime, true)) {
        // A ratio that does not factorise is replaced by its value over 1.
        g = Ratio{g.num / g.den, 1.0};
        return -1;
    }
    return maxPrime;
}

bool ScaleStats::primeSearch(const std::vector<ReducedStep>& steps, Ratio period, bool inverted)
{
    const double p = period.value();
    // limit starts at 1 for a period of 1 and otherwise at 0. It then rises through every
    // factorisation below, the period's and the steps' alike.
    int limit = p == 1.0 ? 1 : 0;
    PrimeExponents periodExponents;
    if (!(p == 1.0 || (period.num == 1.0 && period.den == 1.0))) {
        // A period or step that does not factorise over the table makes this search fail, so
        // sizeSearch runs instead.
        if (!addPrimeFactors(periodExponents, factorizeInteger(toUnsigned64(period.num)), limit, false) ||
            !addPrimeFactors(periodExponents, factorizeInteger(toUnsigned64(period.den)), limit, true))
            return false;
    }
    std::vector<PrimeExponents> stepExponents;
    for (const ReducedStep& step : steps) {
        if (step.ratio.num == 1.0 && step.ratio.den == 1.0) continue;
        PrimeExponents e;
        if (!addPrimeFactors(e, factorizeInteger(toUnsigned64(step.ratio.num)), limit, false) ||
            !addPrimeFactors(e, factorizeInteger(toUnsigned64(step.ratio.den)), limit, true))
            return false;
        stepExponents.push_back(std::move(e));
    }

    // Remove whole periods from every step's exponents.
    std::vector<size_t> periodIndices;
    for (size_t k = 0; k < periodExponents.size(); ++k)
        if (periodExponents[k].exponent != 0) periodIndices.push_back(k);
    // True when e has, on every prime of the period, an exponent at least as large in size as the
    // period's, with the same sign (sameSign) or the opposite sign.
    auto removable = [&](const PrimeExponents& e, bool sameSign) {
        for (size_t k : periodIndices) {
            if (k >= e.size()) return false;
            const int s = e[k].exponent, pe = periodExponents[k].exponent;
            if (std::abs(s) < std::abs(pe) || ((s >= 0) == (pe >= 0)) != sameSign) return false;
        }
        return true;
    };
    // Whole periods are subtracted while the signs agree and added while they are opposite. With
    // period 2/1, 3/2 (2:−1, 3:1) becomes 2:0, 3:1, that is 3, and 9/8 becomes 3:2.
    if (!periodIndices.empty()) {
        for (PrimeExponents& e : stepExponents) {
            while (removable(e, true))
                for (size_t k : periodIndices) e[k].exponent -= periodExponents[k].exponent;
            while (removable(e, false))
                for (size_t k : periodIndices) e[k].exponent += periodExponents[k].exponent;
        }
    }

    // Counts the table primes up to limit.
    size_t primeCount = 0;
    while (primeCount + kFirstPrimeIndex < primeTable.size() && primeTable[primeCount + kFirstPrimeIndex] <= limit)
        ++primeCount;

    std::vector<GeneratorInfo> found;
    for (size_t k = 0; k < primeCount; ++k) {
        // lo and hi start at 0, so the span hi − lo counts from the unison, and a prime whose
        // exponents are all 0 is skipped. With steps 9/8 and 3/2 in period 2/1, prime 3 has
        // exponents 2 and 1, giving span 2.
        int lo = 0, hi = 0;
        for (const PrimeExponents& e : stepExponents) {
            lo = std::min(lo, exponentAt(e, k));
            hi = std::max(hi, exponentAt(e, k));
        }
        if (hi == lo) continue;
        const int q = primeTable[k + kFirstPrimeIndex];
        // A prime equal to the period is not a generator.
        const bool isPeriod = (q == period.num && period.den == 1.0) || std::fabs(q - p) < 1e-6;
        Ratio g{static_cast<double>(q), 1.0};
        if (p == 1.0) {
            if (isPeriod) continue;
        } else {
            if (isPeriod) continue;
            bool plain = false;
            // The prime is divided by the period until it is at most p, so 3 in period 2/1 becomes
            // 3/2. After 64 divisions, or once the numerator is not integral, the plain value is
            // reduced instead.
            for (int guard = 0; g.value() > p; ++guard) {
                if (guard >= 64) {
                    plain = true;
                    break;
                }
                g.num *= period.den;
                g.den *= period.num;
                reduceRatio(g.num, g.den);
                if (!isIntegral(g.num)) {
                    plain = true;
                    break;
                }
            }
            if (plain) {
                g = Ratio{reduceValueIntoPeriod(g.value(), p), 1.0};
                if (std::fabs(g.value() - p) < 1e-6) continue;
            } else if ((g.num == period.num && g.den == period.den) || std::fabs(g.value() - p) < 1e-6) {
                continue;
            }
        }
        GeneratorInfo info;
        info.ratio = g;
        info.maxSpan = hi - lo;
        info.maxPrime = q;
        found.push_back(info);
    }
    if (inverted)
        for (GeneratorInfo& info : found) {
            std::swap(info.ratio.num, info.ratio.den);
            reduceRatio(info.ratio.num, info.ratio.den);
        }
    // The limit covers every prime of the period and the steps, including primes that yielded no
    // generator.
    maxPrimeValue = limit;
    generators = std::move(found);
    return true;
}

}  // namespace rareri
