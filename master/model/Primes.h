#pragma once
// The process-wide prime table on which every "prime limit" is an index,
// per-prime snap settings, and factorisation of integers and ratios over the
// table.

#include <cJSON.h>
#include <cstdint>
#include <vector>

namespace rareri {

// 0, 1, then every prime below 10000 (2, 3, 5, ... 9973): 1231 entries.
// A prime limit L allows the primes up to primeTable[L] (2..1230 are useful).
// Built once before main and never changed.
extern const std::vector<int> primeTable;

// Number of entries of a prime settings table: one per prime from index 2.
inline constexpr int kPrimeSettingCount = 1229;

// Snap setting of one prime. Exponent bounds of 0 mean "no bound"; the two
// bounds are used in sorted order.
struct PrimeSetting {
    int32_t minExponent = 0;
    int32_t maxExponent = 0;
    bool enabled = true;

    bool isDefault() const { return minExponent == 0 && maxExponent == 0 && enabled; }
};

// A table of kPrimeSettingCount entries; entry k belongs to primeTable[k + 2].
using PrimeSettings = std::vector<PrimeSetting>;

// The entry a stored table's member name gives: a decimal index below
// kPrimeSettingCount, else -1 (a name that is no number names no entry).
int primeSettingIndex(const char* name);

// With a null node nothing; otherwise the entry becomes {0, 0, true} and takes
// "minExponent", "maxExponent" (integers) and "enabled" (true unless false)
// when present.
void readPrimeSetting(PrimeSetting& entry, const cJSON* node);

struct PrimeFactor {
    int32_t prime = 0;
    int32_t exponent = 0;
};
using Factorisation = std::vector<PrimeFactor>;  // ascending primes, no zero exponent

// 1 for n = 1, 2 for even n, else the first odd divisor, else n itself.
uint64_t smallestPrimeFactor(uint64_t n);
// 1 for n = 1 (0 for n = 0), else the largest prime factor.
uint64_t largestPrimeFactor(uint64_t n);

// Factors of n over the table; a factor above 9973 is dropped. n <= 1 gives
// an empty list.
Factorisation factoriseInteger(uint64_t n);
// a's exponents minus b's, zero exponents removed.
Factorisation mergeFactorisations(const Factorisation& a, const Factorisation& b);
// Signed factorisation of num/den (numerator exponents positive).
Factorisation factoriseRatio(uint64_t num, uint64_t den);

// The exponent bounds of the settings table hold for num/den over the index
// range [first, last] (true without a table, for an empty range or when both
// factorisations are empty).
bool primeExponentsWithinLimits(int first, int last, const Factorisation& numFactors, const Factorisation& denFactors,
                                const PrimeSettings* settings);

// num/den, reduced by the largest common power of the comma it contains, has
// at most `limit` prime factors on either side.
bool withinCompoundLimit(int limit, const Factorisation& numFactors, const Factorisation& denFactors,
                         const Factorisation& commaFactors);

// Safe conversion of a non-negative whole double to uint64 (NaN and negative
// values give 0, values of 2^64 and above the largest uint64).
uint64_t toUnsigned64(double x);

}  // namespace rareri
