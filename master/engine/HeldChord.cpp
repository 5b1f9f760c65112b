// The held keys as ratios over the lowest key, in the forms the editor's
// interval text reads them.
#include "master/engine/HeldChord.h"

#include "master/engine/KeyMapping.h"
#include "master/model/ScaleDefinition.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace rareri {

namespace {

constexpr double kTwoTo64 = 18446744073709551616.0;

int floorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

Ratio reduced(double num, double den)
{
    reduceRatio(num, den);
    return {num, den};
}

bool fitsInteger(double x) { return x >= 0.0 && x < kTwoTo64; }

// The numerators brought over the least common denominator (the
// denominators stay as they are) and divided by their common factor, in
// exact integer arithmetic; none when a term would pass 2^64.
std::optional<std::vector<Ratio>> overCommonDenominator(const std::vector<Ratio>& ratios)
{
    uint64_t common = 1;
    for (const Ratio& r : ratios) {
        if (!fitsInteger(r.num) || !fitsInteger(r.den) || r.den < 1.0) return std::nullopt;
        const auto den = static_cast<uint64_t>(r.den);
        if (__builtin_mul_overflow(common / binaryGcd(common, den), den, &common)) return std::nullopt;
    }
    std::vector<uint64_t> numerators;
    uint64_t divisor = 0;
    for (const Ratio& r : ratios) {
        uint64_t n = 0;
        if (__builtin_mul_overflow(static_cast<uint64_t>(r.num), common / static_cast<uint64_t>(r.den), &n))
            return std::nullopt;
        numerators.push_back(n);
        divisor = binaryGcd(divisor, n);
    }
    std::vector<Ratio> chord;
    for (size_t i = 0; i < ratios.size(); ++i)
        chord.push_back({static_cast<double>(divisor > 1 ? numerators[i] / divisor : numerators[i]), ratios[i].den});
    return chord;
}

double numeratorSum(const std::vector<Ratio>& chord)
{
    return std::accumulate(chord.begin(), chord.end(), 0.0, [](double sum, const Ratio& r) { return sum + r.num; });
}

// Each ratio over the one below it, the first 1/1. asValues: each interval
// as its quotient over 1, so that the list never reads as whole numbers.
std::vector<Ratio> successiveIntervals(const std::vector<Ratio>& ratios, bool asValues)
{
    std::vector<Ratio> intervals{Ratio{1.0, 1.0}};
    for (size_t i = 1; i < ratios.size(); ++i) {
        const Ratio interval = reduced(ratios[i].num * ratios[i - 1].den, ratios[i].den * ratios[i - 1].num);
        intervals.push_back(asValues ? Ratio{interval.value(), 1.0} : interval);
    }
    return intervals;
}

}  // namespace

HeldChord makeHeldChord(const ScaleDefinition& d, std::vector<uint8_t> keys, int keyOffset, int chordMode)
{
    HeldChord record;
    const int n = d.octsize;
    if (n < 1) return record;
    std::sort(keys.begin(), keys.end());
    struct Place {
        int period;
        int step;
    };
    std::vector<Place> places;
    for (const uint8_t key : keys) {
        const int mapped = stepOfKey(d, key);
        if (mapped < 0) continue;
        // The step the Transpose macros make the key play; a wrap past the
        // tonic moves it into the neighbouring period.
        const int shifted = mapped - keyOffset;
        const int wraps = floorDiv(shifted, n);
        places.push_back({periodsFromTonic(d, key) + wraps, shifted - wraps * n});
    }
    if (places.size() < 2) return record;

    const int lowestPeriod = std::min_element(places.begin(), places.end(), [](const Place& a, const Place& b) {
                                 return a.period < b.period;
                             })->period;
    const Ratio base = d.stepRatio(places.front().step);
    std::vector<Ratio> ratios;
    for (const Place& place : places) {
        const Ratio step = d.stepRatio(place.step);
        const double periods = place.period - lowestPeriod;
        ratios.push_back(reduced(step.num * std::pow(d.period.num, periods) * base.den,
                                 step.den * std::pow(d.period.den, periods) * base.num));
    }

    const bool whole = std::all_of(ratios.begin(), ratios.end(), [](const Ratio& r) { return isIntegerRatio(r); });
    if (!whole || ratios.size() < 3 || chordMode <= 0) {
        record.chord = successiveIntervals(ratios, false);
        return record;
    }
    std::optional<std::vector<Ratio>> chord = overCommonDenominator(ratios);
    if (!chord) {
        // Numbers past 2^64 cannot be shown whole: the intervals as quotients.
        record.chord = successiveIntervals(ratios, true);
        return record;
    }
    record.chord = std::move(*chord);
    if (chordMode == 2) {
        std::vector<Ratio> inverted;
        for (const Ratio& r : ratios) inverted.push_back({r.den, r.num});
        std::optional<std::vector<Ratio>> reciprocal = overCommonDenominator(inverted);
        if (reciprocal && numeratorSum(*reciprocal) < numeratorSum(record.chord))
            record.reciprocal = std::move(*reciprocal);
    }
    return record;
}

}  // namespace rareri
