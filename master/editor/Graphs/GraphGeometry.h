#pragma once
// The arithmetic of the tuning line, the line graph and the circle graph as
// pure functions: interval values of a scale, the axis, where a value lies at
// a zoom and scroll, the step and harmonic markers, label overlap and the
// measure scale's ticks. The views draw what these compute; the tests and the
// benchmark check them without a window.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rareri {

class ScaleDefinition;
class LIMConvert;

// One period of a scale in interval units (cents by default).
struct ScaleValues {
    std::vector<double> steps;        // steps 1..N-1
    double period = 0;                // step N
    std::vector<double> adjustments;  // macro adjustment of steps 1..N; empty when not shown
    double tonicAdjustment = 0;       // step 0's: a Switch macro may move the tonic
    int count() const { return int(steps.size()) + 1; }  // N
};

// adjustment(n): the ratio by which the macros move step n (1 = none); null
// when adjustments are not shown.
ScaleValues scaleValues(const ScaleDefinition& scale, const LIMConvert& measure,
                        const std::function<double(int)>& adjustment = nullptr);

struct Axis {
    double min = 0, max = 0;
    double range() const { return max - min; }
};

// Always holds 0 and the period; with adjustments the adjusted values too.
Axis scaleAxis(const ScaleValues& values);
// The axis widened by a reference scale's values.
Axis combinedAxis(const Axis& own, const ScaleValues& reference);

// The finest view spans 10 units.
double maxZoom(double range);
// Stored zoom and scroll, made safe: zoom in [1, max] (NaN 1), scroll in
// [0, 1] (NaN 0).
double clampGraphZoom(double zoom, double maximum);
double clampGraphScroll(double scroll);

// Points per unit h = z W / R and content offset f = W s (z - 1).
struct LineView {
    double min = 0, range = 0, width = 0, zoom = 1, scroll = 0;
    double unitWidth() const { return range == 0 ? 0 : zoom * width / range; }
    double offset() const { return range == 0 ? 0 : width * scroll * (zoom - 1); }
    double x(double value) const { return (value - min) * unitWidth() - offset(); }
    double valueAt(double x) const;
    // The first value the view shows, and how many units it spans.
    double windowLeft() const { return min + scroll * (1 - 1 / zoom) * range; }
    double windowSpan() const { return range / zoom; }
};

struct StepMarker {
    float x = 0;
    int step = 0;  // 0 the tonic, N the period
    bool label = false;
    float adjustedX = 0;
};

// Tonic, steps 1..N-1 and the period at their x; plain tuning line: no zoom
// and x clamped to the width.
std::vector<StepMarker> stepMarkers(const ScaleValues& values, const LineView& view, bool clampToWidth);
// Sorts by x and decides which markers show their label: a label box of
// width(step) centred on x, kept within [1 - offset, width - offset]; a
// label overlapping the next one hides, and so does the one after an
// overlap. dotWidth: the dot that stands for a hidden label.
void layoutLabels(std::vector<StepMarker>& markers, const std::function<float(int)>& width, float contentWidth,
                  float offset, float dotWidth);

// Where a step inserted at `at` goes (its index among steps 1..N-1): before
// the first marker, in the order they are drawn along the view, whose place
// is at or beyond it; after the last one when none is. place(marker) gives a
// marker's place in the unit of `at` (x on a line, arc on the ring).
template <class Marker, class Place>
int insertionIndex(const std::vector<Marker>& drawnOrder, double at, int stepCount, Place place)
{
    int step = drawnOrder.empty() ? stepCount + 1 : drawnOrder.back().step + 1;
    for (const Marker& m : drawnOrder)
        if (double(place(m)) >= at) {
            step = m.step;
            break;
        }
    return std::clamp(step - 1, 0, stepCount);
}

// The triangle that marks a step's harmonics, hanging from `top` at x (side
// 5 sqrt 3, apex 7.5 lower), cut where it crosses the left or right edge of
// a view `width` wide: three corners, or four where an edge cuts it.
struct ShapePoint {
    double x = 0, y = 0;
};
std::vector<ShapePoint> harmonicStepMark(double x, double top, double width);

// One harmonic shown on the graphs: harmonic number index + 1 of a step.
struct Harmonic {
    int index = 0;  // 0-based: the harmonic number is index + 1
    int step = 0;
    double num = 1, den = 1;
    bool sub = false;
};

struct HarmonicMarker {
    float x = 0;
    double brightness = 1;  // 0.2 .. 1, low harmonics bright
    int entry = 0;
};

// value(entry): the harmonic's value in units (with its adjustment).
std::vector<HarmonicMarker> harmonicMarkers(const std::vector<Harmonic>& list, const std::vector<double>& values,
                                            const LineView& view);
// The harmonics of the steps: harmonic numbers from bits (bit n: n + 1),
// of type 0 harmonics, 1 sub-harmonics, 2 both, period reduced when asked.
std::vector<Harmonic> harmonicList(const std::vector<int>& steps, const std::vector<double>& stepRatios,
                                   const std::vector<bool>& numbers, int type, bool periodReduced, double period);

// The measure scale: ticks at least 5 points apart, step a power of ten.
struct Ticks {
    double spacing = 0;  // points
    int step = 1;        // units
};
Ticks measureTicks(double unitWidth);
// A measure scale is drawn tick by tick up to this many, whatever its axis.
inline constexpr int kMostMeasureTicks = 10000;

// ---- Circle graph ----
inline constexpr double kRingRadius = 150;
// The arc length (0..2 pi R) of a value: with circumferenceIsPeriod the
// value wrapped into one period, else its place on the axis.
double circleArc(double value, double period, bool circumferenceIsPeriod, const Axis& axis);
// The point at radius r of an arc (clockwise from 12 o'clock).
void ringPoint(double centreX, double centreY, double radius, double arc, double& x, double& y);

}  // namespace rareri
