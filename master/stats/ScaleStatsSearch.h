#pragma once
// Building blocks of the statistics' generator searches, shared by the
// prime-based and the size-based search (and reachable by the tests).

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Libraries/PlugBase/AtomicFlag.h"
#include "master/model/Ratio.h"

namespace rareri {

struct PrimePower {
    int prime = 0;
    int exponent = 0;
};

// Exponents over the consecutive primes 2, 3, 5, … (index k = k-th prime),
// only as long as the largest prime added.
using PrimeExponents = std::vector<PrimePower>;

// Prime factorisation of n >= 1 (empty for 1) by trial division; the marker
// {{-1, 0}} when n has a prime factor above 9973 (or n is 0).
std::vector<PrimePower> factorizeInteger(uint64_t n);
bool isFactorizationFailure(const std::vector<PrimePower>& f);

// Adds (or, negated, subtracts) a factorisation into list, extending it with
// the following primes as needed and raising maxPrime to the largest prime
// the list reaches. False (list untouched) for the failure marker.
bool addPrimeFactors(PrimeExponents& list, const std::vector<PrimePower>& factors, int& maxPrime, bool negate);

// Exponent at index k; 0 beyond the list.
inline int exponentAt(const PrimeExponents& list, size_t k) { return k < list.size() ? list[k].exponent : 0; }

// Prime limit of g: its largest prime factor when g is an integer ratio that
// factorises over the table; otherwise −1, and a ratio that fails to
// factorise becomes its plain value over 1.
int ratioPrimeLimit(Ratio& g);

// Whether size x is a sum of the first n sizes, taken in non-increasing
// order, whose last part is a repeated size. parts (size index → count) is
// filled when given.
bool isCompositeSize(int n, const std::vector<double>& sizes, double threshold, std::vector<int>& depth, int perLevel,
                     int& total, double x, int totalLimit, std::multimap<int, int>* parts, double tol);

// 1 when x is a non-negative combination of the first n sizes (added to
// mult), 0 when none was found within the limits, −1 when abandoned (abort
// raised or more than budgetMicros passed since start on clock).
int findCombination(int n, const std::vector<double>& sizes, double smallest, std::vector<int>& depth, int perLevel,
                    int& total, double x, int totalLimit, std::vector<int>& mult, int maxMultiple, int64_t start,
                    const std::function<int64_t()>& clock, int64_t budgetMicros, AtomicFlag& abort, double tol);

}  // namespace rareri
