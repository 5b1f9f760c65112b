/*
 * Reads the typed snap settings: a prime limit moved to the nearest prime-table entry, a snap
 * error converted from measure units to a ratio, and a custom comma ratio. Text that
 * parseTypedNumber cannot read is refused and other values are clamped into range; only a comma
 * can also be refused for its value, when it is not above 1/1.
 */
#include "master/editor/Control/TypedSettings.h"

#include "Libraries/PlugBase/Utilities.h"
#include "master/model/Macro.h"
#include "master/model/Primes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace rareri {

namespace {

// Bounds of a custom comma over 1: just above the unison, and 2^20.
constexpr double kSmallestComma = 1.000001;
constexpr double kLargestComma = 1048576.0;  // 2^20

// The typed number that is the whole of [first, last).
std::optional<double> numberOf(const char* first, const char* last)
{
    return parseTypedNumber(std::string(first, last).c_str());
}

// Finite and integral: only such terms are kept exact in a comma.
bool whole(double v) { return std::isfinite(v) && v == std::floor(v); }

}  // namespace

int nearestIndex(const std::vector<int>& values, int v)
{
    const auto at = std::lower_bound(values.begin(), values.end(), v);
    // A value below the first entry gives 0, and so does an empty table.
    if (at == values.begin()) return 0;
    if (at == values.end()) return int(values.size()) - 1;
    const auto k = at - values.begin();
    if (*at == v) return int(k);
    // A tie goes to the lower index: in {2, 3, 5}, 4 is 1 away from both neighbours and gives
    // index 1 (the 3).
    return *at - v >= v - *(at - 1) ? int(k - 1) : int(k);
}

std::optional<int> typedPrimeLimit(const char* text)
{
    const std::optional<double> v = parseTypedNumber(text);
    if (!v) return std::nullopt;
    // The number is truncated and clamped to [2, largest prime] before the search, so "7.9" looks
    // up 7.
    return nearestIndex(primeTable, int(std::clamp(std::trunc(*v), 2.0, double(primeTable.back()))));
}

std::optional<Ratio> typedSnapError(const char* text, const LIMConvert& measure)
{
    const std::optional<double> units = parseTypedNumber(text);
    if (!units) return std::nullopt;
    // An infinite size maps to 2 or 0 by its sign, and a conversion that overflows maps to 2,
    // before clampIntervalRatio bounds the result.
    const double value = std::isfinite(*units) ? measure.unitsToValue(*units) : (*units > 0 ? 2.0 : 0.0);
    return clampIntervalRatio(std::isfinite(value) ? value : 2.0, 1.0);
}

std::optional<Ratio> typedCommaRatio(const char* text)
{
    if (!text) return std::nullopt;
    const char* separator = std::strchr(text, '/');
    if (!separator) separator = std::strchr(text, ':');
    if (!separator) {
        const std::optional<double> v = parseTypedNumber(text);
        if (!v) return std::nullopt;
        return Ratio{std::clamp(*v, kSmallestComma, kLargestComma), 1.0};
    }
    const std::optional<double> first = numberOf(text, separator);
    const std::optional<double> second = parseTypedNumber(separator + 1);
    if (!first || !second) return std::nullopt;
    double a = *first, b = *second;
    // A zero second term reads as 1 before the colon swap: "3/0" is 3/1, while "3:0" becomes 1/3
    // and is refused.
    if (b == 0.0) b = 1.0;
    if (*separator == ':') std::swap(a, b);
    // A comma is an interval above the unison, of two terms above 0 (snapping
    // reads no other).
    if (!(a > 0.0 && b > 0.0) || !(a / b > 1.0) || !std::isfinite(a / b)) return std::nullopt;
    // Whole terms stay exact, so "81/80" stays 81/80; a whole ratio above 2^20 becomes 2^20/1.
    if (whole(a) && whole(b)) return a / b > kLargestComma ? Ratio{kLargestComma, 1.0} : Ratio{a, b};
    // Fractional terms become one decimal: "1.5/1.25" gives 1.2/1.
    return Ratio{std::clamp(a / b, kSmallestComma, kLargestComma), 1.0};
}

}  // namespace rareri
