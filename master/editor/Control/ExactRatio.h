#pragma once
// Arithmetic on typed ratios: exact while both ratios have whole terms below
// 2^64 in magnitude and the reduced result does too, else the decimal value
// over 1. Signed, so a lowered step gives a negative difference instead of a
// wrapped one; every intermediate is checked for 128-bit overflow.

#include "master/model/Ratio.h"

namespace rareri {

Ratio addRatios(const Ratio& a, const Ratio& b);
Ratio subtractRatios(const Ratio& a, const Ratio& b);
Ratio multiplyRatios(const Ratio& a, const Ratio& b);
Ratio divideRatios(const Ratio& a, const Ratio& b);

}  // namespace rareri
