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

// The chord over a common denominator when its numerators pass 2^64: each
// numerator divided by the first one, as its quotient over 1. The common
// denominator cancels, leaving each ratio's value over the first ratio's.
// None when the first numerator (the first ratio's numerator times every
// other denominator) is not above 1, or a quotient is not a finite number.
std::optional<std::vector<Ratio>> overFirstNumerator(const std::vector<Ratio>& ratios)
{
    double first = ratios.front().num;
    for (size_t i = 1; i < ratios.size(); ++i) first *= ratios[i].den;
    if (!(first > 1.0)) return std::nullopt;
    std::vector<Ratio> chord;
    for (const Ratio& r : ratios) {
        const double quotient = r.value() / ratios.front().value();
        if (!std::isfinite(quotient)) return std::nullopt;
        chord.push_back({quotient, 1.0});
    }
    return chord;
}

// A chord in one of the two forms, and whether its numerators are whole.
struct ChordForm {
    std::vector<Ratio> ratios;
    bool whole = true;
};

std::optional<ChordForm> chordForm(const std::vector<Ratio>& ratios)
{
    if (std::optional<std::vector<Ratio>> whole = overCommonDenominator(ratios))
        return ChordForm{std::move(*whole), true};
    if (std::optional<std::vector<Ratio>> quotients = overFirstNumerator(ratios))
        return ChordForm{std::move(*quotients), false};
    return std::nullopt;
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
    std::optional<ChordForm> chord = chordForm(ratios);
    if (!chord) {
        // Numbers past 2^64 that no first numerator above 1 divides: the
        // intervals as quotients.
        record.chord = successiveIntervals(ratios, true);
        return record;
    }
    record.chord = std::move(chord->ratios);
    if (chordMode == 2) {
        std::vector<Ratio> inverted;
        for (const Ratio& r : ratios) inverted.push_back({r.den, r.num});
        // Whole numerators and quotients do not compare by their sums, and the
        // text would round quotients to whole numbers: a reciprocal in the
        // other form than the chord is left out.
        std::optional<ChordForm> reciprocal = chordForm(inverted);
        if (reciprocal && reciprocal->whole == chord->whole &&
            numeratorSum(reciprocal->ratios) < numeratorSum(record.chord))
            record.reciprocal = std::move(reciprocal->ratios);
    }
    return record;
}

}  // namespace rareri
