#pragma once
// Typed numbers of the snap settings and the comma: a prime limit (the
// index of the prime nearest the number typed), the largest snap error (in
// the interval measure) and a custom comma ratio. Pure functions: text with
// no number is refused (nothing), out-of-range values are clamped, and a
// comma that is no interval above the unison is refused.

#include "master/model/LIMConvert.h"
#include "master/model/Ratio.h"

#include <optional>
#include <vector>

namespace rareri {

// The index of v in an ascending table, else of the entry nearest v; a tie
// goes to the lower index. With the prime table 4 gives 3 (the prime 3), 6
// gives 4 (5) and 12 gives 6 (11).
int nearestIndex(const std::vector<int>& values, int v);

// The prime-table index a typed prime limit names: the number read whole,
// at least 2 and at most 9973; nothing for text that is no number.
std::optional<int> typedPrimeLimit(const char* text);

// The largest snap error typed in the measure's units, as a ratio of at least
// 0.01 cent and at most 2/1; nothing for text that is no number.
std::optional<Ratio> typedSnapError(const char* text, const LIMConvert& measure);

// A custom comma: "a/b" or "a:b" (b/a), or a plain number; text with no
// number, a ratio not above 1/1 or with a term not above 0 is refused (nothing). Whole terms stay exact (at most 2^20), other
// values become a decimal over 1 between 1.000001 and 2^20.
std::optional<Ratio> typedCommaRatio(const char* text);

}  // namespace rareri
