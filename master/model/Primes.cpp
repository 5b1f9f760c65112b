/*
 * Builds the prime table once at start-up and answers factor questions over it. Integers are
 * factored into ascending prime/exponent lists, and mergeFactorisations subtracts two such lists
 * to give the signed factorisation of num/den. Those lists feed two filters:
 * primeExponentsWithinLimits checks them against a per-prime settings table filled by
 * primeSettingIndex and readPrimeSetting, and withinCompoundLimit checks them against a comma. The
 * smallest and largest prime factors are found by trial division instead, so they work on any
 * uint64, not only up to 9973.
 */
#include "master/model/Primes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace rareri {

namespace {

// The two leading entries make each prime's position its prime-limit index: primeTable[2] is 2,
// primeTable[3] is 3 and primeTable[4] is 5.
std::vector<int> buildPrimeTable()
{
    // Sieve of Eratosthenes below 10000, preceded by 0 and 1.
    constexpr int kLimit = 10000;
    std::vector<bool> composite(kLimit, false);
    std::vector<int> table{0, 1};
    for (int n = 2; n < kLimit; ++n) {
        if (composite[n]) continue;
        table.push_back(n);
        for (int m = n * n; m < kLimit; m += n) composite[m] = true;
    }
    return table;
}

// The caller has already checked that the item is a number; a value outside the int range, or NaN,
// gives 0 here.
int jsonInt(const cJSON* item)
{
    const double v = item->valuedouble;
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
    return static_cast<int>(v);
}

}  // namespace

const std::vector<int> primeTable = buildPrimeTable();

int primeSettingIndex(const char* name)
{
    // A leading digit is required because strtol would also accept spaces and a sign, so the index
    // can never be negative; overflow (errno) and trailing characters such as "12a" give -1.
    if (!name || *name < '0' || *name > '9') return -1;
    errno = 0;
    char* end = nullptr;
    const long index = std::strtol(name, &end, 10);
    if (errno != 0 || *end != '\0' || index >= kPrimeSettingCount) return -1;
    return static_cast<int>(index);
}

void readPrimeSetting(PrimeSetting& entry, const cJSON* node)
{
    if (!node) return;
    // Resetting first makes members missing from the node take the defaults.
    entry = PrimeSetting{};
    if (const cJSON* item = cJSON_GetObjectItem(node, "minExponent"); cJSON_IsNumber(item))
        entry.minExponent = jsonInt(item);
    if (const cJSON* item = cJSON_GetObjectItem(node, "maxExponent"); cJSON_IsNumber(item))
        entry.maxExponent = jsonInt(item);
    if (const cJSON* item = cJSON_GetObjectItem(node, "enabled")) entry.enabled = !cJSON_IsFalse(item);
}

uint64_t smallestPrimeFactor(uint64_t n)
{
    if (n == 1) return 1;
    if ((n & 1u) == 0) return 2;
    for (uint64_t d = 3; d <= n / d; d += 2) {
        if (n % d == 0) return d;
    }
    return n;
}

uint64_t largestPrimeFactor(uint64_t n)
{
    if (n <= 1) return n;
    uint64_t last = 1;
    while ((n & 1u) == 0) {
        n >>= 1;
        last = 2;
    }
    for (uint64_t d = 3; d <= n / d; d += 2) {
        while (n % d == 0) {
            n /= d;
            last = d;
        }
    }
    // Once every factor up to the square root has been divided out, a remainder above 2 is a prime
    // larger than all of them; otherwise the last divisor is the answer. For example, 12 leaves 3
    // after its 2s and returns 3, while 8 leaves 1 and returns 2.
    return n > 2 ? n : last;
}

Factorisation factoriseInteger(uint64_t n)
{
    Factorisation factors;
    // Starts at index 2 to skip the 0 and 1 entries, and stops once n reaches 1.
    for (size_t i = 2; i < primeTable.size() && n > 1; ++i) {
        const uint64_t p = static_cast<uint64_t>(primeTable[i]);
        int32_t e = 0;
        while (n % p == 0) {
            n /= p;
            ++e;
        }
        if (e != 0) factors.push_back({static_cast<int32_t>(p), e});
    }
    return factors;
}

Factorisation mergeFactorisations(const Factorisation& a, const Factorisation& b)
{
    Factorisation out;
    size_t i = 0, j = 0;
    // Two-pointer merge, so both inputs must be ascending by prime; a prime found only in b enters
    // negated, and equal exponents cancel.
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].prime < b[j].prime)) {
            out.push_back(a[i++]);
        } else if (i == a.size() || b[j].prime < a[i].prime) {
            out.push_back({b[j].prime, -b[j].exponent});
            ++j;
        } else {
            const int32_t e = a[i].exponent - b[j].exponent;
            if (e != 0) out.push_back({a[i].prime, e});
            ++i;
            ++j;
        }
    }
    return out;
}

Factorisation factoriseRatio(uint64_t num, uint64_t den)
{
    return mergeFactorisations(factoriseInteger(num), factoriseInteger(den));
}

bool primeExponentsWithinLimits(int first, int last, const Factorisation& numFactors, const Factorisation& denFactors,
                                const PrimeSettings* settings)
{
    if ((numFactors.empty() && denFactors.empty()) || !settings || first > last) return true;
    // Only primes that occur can have a non-zero exponent, so walk the
    // factors instead of the whole index range.
    for (const PrimeFactor& f : mergeFactorisations(numFactors, denFactors)) {
        // The binary search relies on the table being ascending; entry k of the settings belongs
        // to table index k + 2.
        const auto at = std::lower_bound(primeTable.begin(), primeTable.end(), f.prime);
        if (at == primeTable.end() || *at != f.prime) continue;
        const int i = static_cast<int>(at - primeTable.begin());
        if (i < first || i > last) continue;
        const size_t k = static_cast<size_t>(i - 2);
        if (i < 2 || k >= settings->size()) continue;
        const PrimeSetting& s = (*settings)[k];
        const int lo = std::min(s.minExponent, s.maxExponent);
        const int hi = std::max(s.minExponent, s.maxExponent);
        // A bound of 0 is no bound: with bounds 0 and 3, lo is 0, so only exponents above 3 fail.
        if (lo != 0 && f.exponent < lo) return false;
        if (hi != 0 && f.exponent > hi) return false;
    }
    return true;
}

bool withinCompoundLimit(int limit, const Factorisation& numFactors, const Factorisation& denFactors,
                         const Factorisation& commaFactors)
{
    Factorisation v = mergeFactorisations(numFactors, denFactors);
    // The comma is taken out as many whole times as all its primes allow. For comma 3/2 ({2:-1,
    // 3:1}) and v = 9/4 ({2:-2, 3:2}), both quotients are 2, the reduced v is empty, and it passes
    // any limit of 0 or more.
    if (!v.empty() && !commaFactors.empty()) {
        // Exponent of each comma prime in v, or none when one is missing.
        std::vector<int32_t> exps;
        size_t j = 0;
        bool allPresent = true;
        for (const PrimeFactor& c : commaFactors) {
            while (j < v.size() && v[j].prime < c.prime) ++j;
            if (j == v.size() || v[j].prime != c.prime) {
                allPresent = false;
                break;
            }
            exps.push_back(v[j].exponent);
        }
        if (allPresent) {
            int64_t q = 0;
            bool usable = true;
            for (size_t k = 0; k < commaFactors.size() && usable; ++k) {
                const int64_t qk = exps[k] / commaFactors[k].exponent;  // truncates toward zero
                // A zero quotient, or quotients of differing sign, leave v unreduced; otherwise
                // the quotient of smallest magnitude is kept so that no exponent overshoots.
                if (qk == 0 || (q != 0 && (qk > 0) != (q > 0)))
                    usable = false;
                else if (q == 0 || std::llabs(qk) < std::llabs(q))
                    q = qk;
            }
            if (usable && q != 0) {
                Factorisation reduced;
                size_t c = 0;
                for (const PrimeFactor& f : v) {
                    PrimeFactor g = f;
                    if (c < commaFactors.size() && commaFactors[c].prime == f.prime) {
                        g.exponent = static_cast<int32_t>(f.exponent - q * commaFactors[c].exponent);
                        ++c;
                    }
                    if (g.exponent != 0) reduced.push_back(g);
                }
                v = std::move(reduced);
            }
        }
    }
    int64_t pos = 0, neg = 0;
    for (const PrimeFactor& f : v) {
        if (f.exponent > 0)
            pos += f.exponent;
        else
            neg -= f.exponent;
    }
    // The limit caps the count of prime factors, with multiplicity, on the larger side.
    return limit >= std::max(pos, neg);
}

uint64_t toUnsigned64(double x)
{
    // !(x > 0) also catches NaN; 2^64 itself cannot be converted, hence the >= test.
    if (!(x > 0.0)) return 0;
    if (x >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(x);
}

}  // namespace rareri
