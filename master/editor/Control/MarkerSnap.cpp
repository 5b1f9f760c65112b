#include "master/editor/Control/MarkerSnap.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

constexpr double kSameRatio = 1e-6;

// The harmonics in display order (ascending). Harmonics of steps that move
// with the drag are no candidates below r; the first other one above r ends
// the walk. The upper candidate is the first entry from there on that is not
// the dragged step's own, and the midpoint is measured from the last entry
// passed that belongs to another step. Nothing below r: no change.
std::optional<Ratio> nearestHarmonic(double r, const MarkerSnapContext& c)
{
    if (!c.harmonics || c.harmonics->empty()) return std::nullopt;
    const std::vector<HarmonicRecord>& shown = *c.harmonics;
    auto ratioOf = [](const HarmonicRecord& h) { return Ratio{h.num, h.den}; };
    std::optional<Ratio> lower;
    Ratio reference = ratioOf(shown.front());
    size_t stop = shown.size();
    for (size_t i = 0; i < shown.size(); ++i) {
        const HarmonicRecord& h = shown[i];
        if (!(h.den > 0)) continue;
        if (!(c.moves && c.moves(h.step))) {
            if (ratioOf(h).value() > r) {
                stop = i;
                break;
            }
            lower = ratioOf(h);
        }
        if (h.step != c.editedStep) reference = ratioOf(h);
    }
    std::optional<Ratio> upper;
    for (size_t i = stop; i < shown.size() && !upper; ++i)
        if (shown[i].step != c.editedStep && shown[i].den > 0) upper = ratioOf(shown[i]);
    const bool upperNearer = upper && reference.value() > 0 && std::sqrt(reference.value() * upper->value()) < r;
    return upperNearer ? upper : lower;
}

std::optional<Ratio> nearestGridLine(double r, const MarkerSnapContext& c)
{
    const double k = std::max(c.tickUnits, 1);
    const double units = c.measure.ratioToUnits(r);
    if (!std::isfinite(units)) return std::nullopt;
    const Ratio snapped = ratioPower(c.measure, k * std::round(units / k));
    return makeClampedRatio(snapped.num, snapped.den);
}

std::optional<Ratio> nearestReferenceStep(double r, const MarkerSnapContext& c)
{
    if (!c.reference || c.reference->empty()) return std::nullopt;
    std::optional<Ratio> lower, upper;
    for (const Ratio& step : *c.reference) {
        const double v = step.value();
        if (!(v > 0)) continue;
        if (v <= r && (!lower || v > lower->value())) lower = step;
        if (v > r && (!upper || v < upper->value())) upper = step;
    }
    // Nothing at or below r: no change. Otherwise the side of the two
    // steps' logarithmic midpoint r lies on; the lower when none lies above.
    if (!lower) return std::nullopt;
    const Ratio chosen = upper && r > std::sqrt(lower->value() * upper->value()) ? *upper : *lower;
    // A step the reference holds exactly keeps its terms.
    for (const Ratio& step : *c.reference)
        if (std::fabs(step.value() - chosen.value()) < kSameRatio) return step;
    return Ratio{chosen.value(), 1.0};
}

}  // namespace

std::optional<Ratio> snapMarker(double r, const MarkerSnapContext& c)
{
    if (!(r > 0) || !std::isfinite(r)) return std::nullopt;
    switch (c.source) {
        case SnapSource::harmonics: return nearestHarmonic(r, c);
        case SnapSource::measureGrid: return nearestGridLine(r, c);
        case SnapSource::referenceScale: return nearestReferenceStep(r, c);
    }
    return std::nullopt;
}

}  // namespace rareri
