#pragma once
// Turning an arbitrary interval into a small-integer ratio: one ratio that
// satisfies every snap constraint (snapToRatio), or the list of continued-
// fraction candidates with their prime limit and error (findBestApproximations).

#include "master/model/LIMConvert.h"
#include "master/model/Primes.h"
#include "master/model/Ratio.h"

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

namespace rareri {

// How snapToRatio ended.
enum class SnapResult {
    Snapped,   // num/den hold the snapped ratio (or a clamped bound)
    Failed,    // time-out or Tenney limit: num/den hold target/1
    Unusable,  // unusable prime limit or NaN target: num/den untouched
};

// The first ratio near `target` (within maxErrorUnits of the measure) whose
// primes lie within primeTable[primeLimit], that the settings table allows,
// that fits the compound limit modulo the comma (commaNum/commaDen; used only
// when both are positive whole numbers and the ratio is not 1) and whose
// Tenney height does not exceed maxTenneyHeight (0 = none). Stops after
// timeLimitMs. A failure writes the text to show the user into failureMessage
// when one is given.
SnapResult snapToRatio(int32_t primeLimit, int32_t compoundLimit, const LIMConvert& measure, double& num, double& den,
                       const PrimeSettings* settings, double target, double maxErrorUnits, double maxTenneyHeight,
                       double commaNum, double commaDen, std::string* failureMessage, int32_t timeLimitMs);

// Convergents and semiconvergents of x in order of increasing denominator
// (denominators up to 2^20, numerators up to 2^64).
std::vector<std::pair<double, double>> bestRationalApproximations(double x);

// The candidates of bestRationalApproximations that pass the same limits as
// snapToRatio. A prime limit outside the table gives an empty list.
std::vector<RatioApproximation> findBestApproximations(int32_t primeLimit, int32_t compoundLimit,
                                                       const LIMConvert& measure, const PrimeSettings* settings,
                                                       double target, double maxErrorUnits, double maxTenneyHeight,
                                                       double commaNum, double commaDen);

}  // namespace rareri
