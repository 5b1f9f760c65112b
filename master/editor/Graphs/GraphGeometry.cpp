/*
 * Pure arithmetic behind the graph views. scaleValues turns a scale into unit values, scaleAxis
 * and combinedAxis bound them, and a LineView maps them to x at its zoom and scroll. stepMarkers,
 * harmonicMarkers and layoutLabels place and thin the markers. harmonicList expands steps into
 * harmonic ratios, while circleArc and ringPoint place values on the ring. No function keeps state
 * between calls.
 */
#include "master/editor/Graphs/GraphGeometry.h"

#include "master/model/LIMConvert.h"
#include "master/model/ScaleDefinition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rareri {

ScaleValues scaleValues(const ScaleDefinition& d, const LIMConvert& measure,
                        const std::function<double(int)>& adjustment)
{
    ScaleValues v;
    // An octsize of 0 or 1 still counts as one step, which gives no inner steps, only the period.
    const int n = std::max(1, d.octsize);
    v.steps.reserve(size_t(n - 1));
    for (int s = 1; s < n; ++s) v.steps.push_back(measure.ratioToUnits(d.stepValue(s)));
    v.period = measure.ratioToUnits(d.period.value());
    if (adjustment) {
        const auto units = [&](int s) {
            const double a = adjustment(s);
            return a > 0 && std::isfinite(a) ? measure.ratioToUnits(a) : 0.0;
        };
        v.tonicAdjustment = units(0);
        // This covers steps 1..n, so adjustments[i] pairs with steps[i] (step i + 1) and the last
        // entry with the period; a ratio that is not positive and finite counts as 0 units.
        for (int s = 1; s <= n; ++s) v.adjustments.push_back(units(s));
    }
    return v;
}

Axis scaleAxis(const ScaleValues& v)
{
    // Starting from 0 and the period on their proper sides covers a negative period too;
    // non-finite values are skipped.
    Axis a{std::min(0.0, v.period), std::max(0.0, v.period)};
    auto widen = [&a](double x) {
        if (!std::isfinite(x)) return;
        a.min = std::min(a.min, x);
        a.max = std::max(a.max, x);
    };
    for (double s : v.steps) widen(s);
    if (!v.adjustments.empty()) {
        for (size_t i = 0; i < v.steps.size(); ++i) widen(v.steps[i] + v.adjustments[i]);
        widen(v.period + v.adjustments.back());
    }
    return a;
}

Axis combinedAxis(const Axis& own, const ScaleValues& reference)
{
    Axis a = own;
    a.min = std::min({a.min, 0.0, reference.period});
    a.max = std::max({a.max, 0.0, reference.period});
    for (double s : reference.steps) {
        a.min = std::min(a.min, s);
        a.max = std::max(a.max, s);
    }
    return a;
}

// A range of 1200 allows a zoom of 120, which shows 10 units; a range under 10 allows no zoom.
double maxZoom(double range) { return std::max(1.0, range / 10); }

double clampGraphZoom(double zoom, double maximum)
{
    if (std::isnan(zoom)) return 1;
    // The maximum is lifted to 1 first, because std::clamp needs its lower bound not to exceed its
    // upper bound.
    return std::clamp(zoom, 1.0, std::max(1.0, maximum));
}

double clampGraphScroll(double scroll) { return std::isnan(scroll) ? 0 : std::clamp(scroll, 0.0, 1.0); }

double LineView::valueAt(double px) const
{
    const double h = unitWidth();
    // This inverts x(). With min 0, range 1200, width 600, zoom 2 and scroll 0.5, h = 1 and the
    // offset is 300, so px 0 gives 300.
    return h == 0 ? min : min + (px + offset()) / h;
}

std::vector<StepMarker> stepMarkers(const ScaleValues& v, const LineView& view, bool clampToWidth)
{
    std::vector<StepMarker> markers;
    markers.reserve(v.steps.size() + 2);
    const auto place = [&](double value) {
        const double x = view.x(value);
        // Only the right edge is clamped; values left of min keep their negative x.
        return float(clampToWidth ? std::min(view.width, x) : x);
    };
    const bool adjusted = !v.adjustments.empty();
    markers.push_back({place(0), 0, false, 0});
    for (size_t i = 0; i < v.steps.size(); ++i)
        markers.push_back({place(v.steps[i]), int(i) + 1, false, adjusted ? place(v.steps[i] + v.adjustments[i]) : 0});
    markers.push_back({place(v.period), v.count(), false, adjusted ? place(v.period + v.adjustments.back()) : 0});
    return markers;
}

void layoutLabels(std::vector<StepMarker>& markers, const std::function<float(int)>& width, float contentWidth,
                  float offset, float dotWidth)
{
    std::stable_sort(markers.begin(), markers.end(), [](const StepMarker& a, const StepMarker& b) { return a.x < b.x; });
    const size_t n = markers.size();
    std::vector<float> left(n), right(n);
    std::vector<bool> clampedLeft(n);
    for (size_t i = 0; i < n; ++i) {
        const float w = width(markers[i].step);
        float l = markers[i].x - w / 2 + 1;
        clampedLeft[i] = l < 1 - offset;
        l = std::max(1 - offset, l);
        const float limit = contentWidth - offset - (i > 0 ? 1.0f : 0.0f);
        // Every box but the first stops 1 point short of the right edge; a box too wide for that
        // is shifted left, even past the left limit.
        if (l + w > limit) l = limit - w;
        left[i] = l;
        right[i] = l + w;
    }
    bool overlap = false;
    for (size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        // Take boxes [0,20], [15,35] and [40,60]. The first hides because 20 >= 15, which also
        // hides the second, and the third, being last, shows.
        markers[i].label = !overlap && (last || right[i] < left[i + 1]);
        if (last) break;
        // A hidden label clamped at the left edge takes up only its dot, so it blocks the next
        // label less.
        const float end = clampedLeft[i] && !markers[i].label ? left[i] + dotWidth : right[i];
        overlap = end >= left[i + 1];
    }
}

std::vector<HarmonicMarker> harmonicMarkers(const std::vector<Harmonic>& list, const std::vector<double>& values,
                                            const LineView& view)
{
    std::vector<HarmonicMarker> markers;
    if (list.empty()) return markers;
    int lo = 99, hi = 0;
    for (const Harmonic& h : list) {
        lo = std::min(lo, h.index);
        hi = std::max(hi, h.index);
    }
    markers.reserve(list.size());
    for (size_t i = 0; i < list.size() && i < values.size(); ++i) {
        // The lowest index gets 1 and the highest 0.2, linearly in between: with indices 0..4,
        // index 2 gets 0.6. Equal indices all get 1.
        const double brightness = lo == hi ? 1.0 : double(hi - list[i].index) * 0.8 / double(hi - lo) + 0.2;
        markers.push_back({float(view.x(values[i])), brightness, int(i)});
    }
    return markers;
}

std::vector<Harmonic> harmonicList(const std::vector<int>& steps, const std::vector<double>& stepRatios,
                                   const std::vector<bool>& numbers, int type, bool periodReduced, double period)
{
    std::vector<Harmonic> list;
    // Into [1, period) by whole periods. Only a positive finite ratio has a
    // place there, and the steps are bounded: enough for any double with a
    // period of 2 or more, while a period barely over 1 stops part way.
    const auto reduce = [&](double& num, double& den) {
        if (!periodReduced || !(period > 1) || !std::isfinite(period)) return;
        if (!(num > 0 && den > 0 && std::isfinite(num) && std::isfinite(den))) return;
        constexpr int kMostSteps = 2200;
        // With period 2, ratio 4.5 becomes 4.5/4 = 1.125; the step count and the finiteness checks
        // bound both loops.
        for (int i = 0; i < kMostSteps && num / den >= period && std::isfinite(den * period); ++i) den *= period;
        for (int i = 0; i < kMostSteps && num / den < 1 && std::isfinite(num * period); ++i) num *= period;
    };
    for (size_t s = 0; s < steps.size() && s < stepRatios.size(); ++s)
        for (size_t n = 0; n < numbers.size(); ++n) {
            if (!numbers[n]) continue;
            const double h = double(n + 1);
            for (int sub = 0; sub < 2; ++sub) {
                // Type 0 keeps only harmonics, type 1 only sub-harmonics, and any other type both.
                // A harmonic is ratio × h over 1, a sub-harmonic is ratio over h: 1.5 with h 3
                // gives 0.5, which period 2 reduces to 3/3.
                if ((sub == 0 && type == 1) || (sub == 1 && type == 0)) continue;
                double num = sub ? stepRatios[s] : stepRatios[s] * h, den = sub ? h : 1;
                reduce(num, den);
                list.push_back({int(n), steps[s], num, den, sub == 1});
            }
        }
    return list;
}

Ticks measureTicks(double unitWidth)
{
    Ticks t;
    if (unitWidth <= 0 || !std::isfinite(unitWidth)) return {0, 1};
    t.spacing = unitWidth;
    // A width of 0.3 goes to 3 and then to 30 points per 100 units; the cap stops step at 10^9, so
    // the next multiply cannot overflow int.
    while (t.spacing < 5 && t.step < 1000000000) {
        t.spacing *= 10;
        t.step *= 10;
    }
    return t;
}

double circleArc(double value, double period, bool circumferenceIsPeriod, const Axis& axis)
{
    const double c = 2 * std::numbers::pi * kRingRadius;
    if (circumferenceIsPeriod) {
        const double p = std::fabs(period);
        if (p == 0) return 0;
        double wrapped = std::fmod(value, p);
        // With period 1200, value 1500 wraps to 300, a quarter of the circumference, and -300
        // becomes 900.
        if (wrapped < 0) wrapped += p;
        return std::min(c, wrapped * c / p);
    }
    const double range = axis.range();
    return range == 0 ? 0 : std::min(c, (value - axis.min) * c / range);
}

namespace {

// The part of a convex polygon on the side of the vertical line x = edge
// that keep() accepts.
template <class Keep>
std::vector<ShapePoint> cutAt(const std::vector<ShapePoint>& shape, double edge, Keep keep)
{
    std::vector<ShapePoint> kept;
    for (size_t i = 0; i < shape.size(); ++i) {
        const ShapePoint& a = shape[i];
        const ShapePoint& b = shape[(i + 1) % shape.size()];
        if (keep(a.x)) kept.push_back(a);
        // keep differs only when a.x and b.x lie on opposite sides of the edge, so b.x - a.x is
        // never 0 here.
        if (keep(a.x) != keep(b.x)) kept.push_back({edge, a.y + (b.y - a.y) * (edge - a.x) / (b.x - a.x)});
    }
    return kept;
}

}  // namespace

std::vector<ShapePoint> harmonicStepMark(double x, double top, double width)
{
    // A side of 5 sqrt 3 and a height of 7.5 make the triangle equilateral.
    const double half = 2.5 * std::sqrt(3.0);
    std::vector<ShapePoint> shape{{x - half, top}, {x + half, top}, {x, top + 7.5}};
    shape = cutAt(shape, 0, [](double px) { return px >= 0; });
    return cutAt(shape, width, [width](double px) { return px <= width; });
}

void ringPoint(double cx, double cy, double radius, double arc, double& x, double& y)
{
    // Arc length divided by radius gives the angle; an arc of a quarter of the circumference puts
    // the point at (cx + r, cy).
    const double theta = arc / kRingRadius;
    x = cx + radius * std::sin(theta);
    y = cy - radius * std::cos(theta);
}

}  // namespace rareri
