/*
 * Draws a scale as markers on a ring and turns presses and drags on the ring into edits. The ring
 * can show one of three inner circles: harmonics, a measure in the scale's unit, or a reference
 * scale. A chooser line of text sits under the ring. rebuild turns each step's value into an arc
 * length along the ring through arcOf, which spreads either one period or the axis range over the
 * full circumference. drawContent, the hit tests and the hovering all read those cached arcs. A
 * drag measures its angle from an anchor and counts turns past 12 o'clock, so dragUnits can go
 * beyond one revolution. Changing the inner mode, the label modes or the period flag invalidates
 * the graph; only the period flag is kept in the view state.
 */
#include "master/editor/Graphs/CircleGraph.h"

#include "master/editor/Graphs/CircleLabels.h"
#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/Paint.h"
#include "master/editor/Graphs/ViewState.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/PolygonFill.h"
#include "Libraries/TrueType/TextFitting.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>

namespace rareri {

using namespace graph;

namespace {

constexpr double kPi = std::numbers::pi;
// Ring positions are arc lengths, not angles: 0 at 12 o'clock running clockwise up to this value,
// and the angle is arc / kRingRadius.
constexpr double kCircumference = 2 * kPi * kRingRadius;
// The inner disc's radius. Presses inside it, the harmonic triangles and the spokes inside the
// disc all use this edge.
constexpr float kDiscEdge = 125 - kMarkerSize / 2;

}  // namespace

CircleGraph::CircleGraph(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                         Plug& plug, const float* labelWidths, float labelHeight)
    : LineGraph(rect, listener, tag, font, plug, labelWidths, labelHeight)
{}

void CircleGraph::setInnerCircleMode(int mode)
{
    // Out-of-range modes are clamped. Modes 0 and 1 set showMeasureScale, while the reference mode
    // 2 leaves it as it was.
    innerMode = std::clamp(mode, 0, 2);
    if (innerMode < 2) showMeasureScale = innerMode == 1;
    invalidate(true);
}

void CircleGraph::setCircumferenceIsPeriod(bool on)
{
    periodCircle = on;
    invalidate(false);
}

void CircleGraph::setLabelModes(int labels, int referenceLabels, bool values)
{
    labelMode = labels;
    referenceLabelMode = referenceLabels;
    valueLabels = values;
    invalidate(false);
}

// The reference mode measures on the shared axis, so both scales line up; the other modes use the
// graph's own axis.
const Axis& CircleGraph::usedAxis() const { return innerMode == 2 ? axis : ownAxis; }

double CircleGraph::arcOf(double value) const { return circleArc(value, data.own.period, periodCircle, usedAxis()); }

double CircleGraph::measureStep() const
{
    const double span = periodCircle ? std::fabs(data.own.period) : ownAxis.range();
    // The step grows tenfold until a step spans at least 5 of 782 units of span. Example: a span
    // of 1200 fails at step 1 (0.65) and passes at step 10 (6.5), so ticks fall every 10 and
    // labels every 100.
    double step = 1;
    while (span > 0 && 782.0 / span * step < 5 && step < 1e9) step *= 10;
    return step;
}

std::string CircleGraph::stepLabel(int step) const
{
    const int count = data.own.count();
    const bool tonic = step == 0, period = step == count;
    // Number labels: "T" for the tonic, "P" for the period and the step number otherwise.
    if (labelMode == 0) return tonic ? "T" : period ? "P" : std::to_string(step);
    const double value = tonic ? 0 : period ? data.own.period : data.own.steps[size_t(step - 1)];
    // A step without a stored fraction labels a default Ratio.
    const Ratio fraction = size_t(step) < data.ownFractions.size() ? data.ownFractions[size_t(step)] : Ratio{};
    if (labelMode == 1) {
        if (!valueLabels) return fractionLabel(fraction, 1000, "%.3f");
        return fixedText(value, 2);
    }
    // The difference from the nearest item of the inner circle.
    if (innerMode == 1) {
        // In measure mode the label is the step's distance from the nearest labelled tick. With a
        // span of 1200, a step at 386.31 rounds to 400 and shows -13.69.
        const double numbered = 10 * measureStep();
        return fixedText(value - std::round(value / numbered) * numbered, 2);
    }
    if (innerMode == 0) {
        // A negative result means there is no harmonic to compare with, so the label is left
        // empty.
        const int h = nearestValue(harmonicValues, value);
        if (h < 0) return "";
        const Harmonic& harmonic = harmonicList[size_t(h)];
        return differenceLabel(value, fraction, harmonicValues[size_t(h)], {harmonic.num, harmonic.den}, valueLabels);
    }
    if (!data.reference) return "";
    if (tonic) return valueLabels ? "0.00" : "1/1";
    // The reference list runs tonic 0, then its steps, then its period. Index r therefore matches
    // referenceFractions, where 0 is the tonic.
    std::vector<double> reference{0};
    reference.insert(reference.end(), data.reference->steps.begin(), data.reference->steps.end());
    reference.push_back(data.reference->period);
    const int r = nearestValue(reference, value);
    const Ratio other = size_t(r) < data.referenceFractions.size() ? data.referenceFractions[size_t(r)] : Ratio{};
    return differenceLabel(value, fraction, reference[size_t(r)], other, valueLabels);
}

std::string CircleGraph::referenceLabel(int step) const
{
    const int count = data.reference ? data.reference->count() : 0;
    if (referenceLabelMode == 0) return step == 0 ? "T" : step == count ? "P" : std::to_string(step);
    if (!valueLabels)
        return fractionLabel(size_t(step) < data.referenceFractions.size() ? data.referenceFractions[size_t(step)]
                                                                           : Ratio{},
                             100, "%.2f");
    // Value labels for the reference are shown to whole units.
    const double value = step == 0 ? 0 : step == count ? data.reference->period : data.reference->steps[size_t(step - 1)];
    return fixedText(value, 0);
}

bool CircleGraph::scaleHasValue(double value) const
{
    // Equal ratios within a millionth.
    const double tolerance = data.unitsPerRatioLog * 1e-6;
    const double period = std::fabs(data.own.period);
    for (double v : data.own.steps) {
        double d = std::fabs(v - value);
        // On a period ring a step beyond the period also matches its folded value. With period
        // 1200, a step at 1902 matches 702.
        if (periodCircle && period > 0) d = std::min(d, std::fabs(std::fmod(v, period) - value));
        if (d <= tolerance) return true;
    }
    // The tonic (0) and the period also count as values of the scale.
    return std::fabs(value) <= tolerance || std::fabs(value - data.own.period) <= tolerance;
}

double CircleGraph::arcPerUnit() const
{
    // A zero period or a zero range gives 0 rather than dividing by zero.
    if (periodCircle) return data.own.period == 0 ? 0 : kCircumference / std::fabs(data.own.period);
    const double range = usedAxis().range();
    return range == 0 ? 0 : kCircumference / range;
}

void CircleGraph::rebuild()
{
    if (!dirty) return;
    LineGraph::rebuild();
    const std::vector<double>& adjustments = data.own.adjustments;
    const auto adjustmentOf = [&](int step) {
        // Adjustments are indexed by step - 1, so the tonic and steps past the list get none. The
        // adjustment is turned into an arc length.
        return showAdjustments && step >= 1 && size_t(step) <= adjustments.size()
                   ? adjustments[size_t(step - 1)] * arcPerUnit()
                   : 0.0;
    };
    ring.clear();
    // The tonic sits where its value falls: at 12 o'clock while the ring is
    // one period, further round when a step lies below it on the axis.
    ring.push_back({arcOf(0), 0, stepLabel(0)});
    for (size_t i = 0; i < data.own.steps.size(); ++i)
        ring.push_back({arcOf(data.own.steps[i]), int(i) + 1, stepLabel(int(i) + 1), adjustmentOf(int(i) + 1)});
    // On a period ring the period marker is pinned to the full circumference, so it sorts last and
    // draws at 12 o'clock.
    ring.push_back({periodCircle ? kCircumference : arcOf(data.own.period), data.own.count(),
                    labelMode == 0 ? "P" : stepLabel(data.own.count()), adjustmentOf(data.own.count())});
    // stable_sort keeps the build order for equal arcs, so the tonic stays ahead of a marker at
    // the same place. Label layout, insertion and markerOrder all rely on this arc order.
    std::stable_sort(ring.begin(), ring.end(), [](const RingMarker& a, const RingMarker& b) { return a.arc < b.arc; });
    // Label widths are measured once here for the layout in drawContent.
    for (RingMarker& m : ring) m.labelWidth = textWidth(font, m.label.c_str(), float(smallFontSize));
    referenceRing.clear();
    if (data.reference) {
        referenceRing.push_back({arcOf(0), 0, referenceLabel(0)});
        for (size_t i = 0; i < data.reference->steps.size(); ++i)
            referenceRing.push_back({arcOf(data.reference->steps[i]), int(i) + 1, referenceLabel(int(i) + 1)});
        const int count = data.reference->count();
        referenceRing.push_back({arcOf(data.reference->period), count, referenceLabel(count)});
    }
    for (RingMarker& m : referenceRing) m.labelWidth = textWidth(font, m.label.c_str(), float(smallFontSize));
    harmonicArc.clear();
    // harmonicArc is indexed in step with harmonicValues and harmonicList.
    for (double value : harmonicValues) harmonicArc.push_back(arcOf(value));
}

void CircleGraph::adjustmentArc(ShapeBatch& shapes, const RingMarker& m, uint32_t colour)
{
    // The adjustment is drawn as an arc 25 inside the ring.
    constexpr double kRadius = kRingRadius - 25;
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    // Clamped to at most one full turn either way.
    const double delta = std::clamp(m.adjustmentArc, -kCircumference, kCircumference);
    // Chords of at most two degrees.
    const int pieces = std::max(1, int(std::ceil(std::fabs(delta) / kCircumference * 180)));
    // Example: an adjustment of a quarter circumference is drawn as ceil(45) = 45 chords.
    for (int p = 0; p < pieces; ++p) {
        double x1, y1, x2, y2;
        ringPoint(cx, cy, kRadius, m.arc + delta * p / pieces, x1, y1);
        ringPoint(cx, cy, kRadius, m.arc + delta * (p + 1) / pieces, x2, y2);
        shapes.line(float(x1), float(y1), float(x2), float(y2), colour);
    }
    const double end = m.arc + delta;
    // The arc ends in a spoke out to the ring and a dot, marking where the adjusted step lies.
    spoke(shapes, end, float(kRadius), float(kRingRadius), colour);
    double x, y;
    ringPoint(cx, cy, kRadius, end, x, y);
    shapes.dot(float(x), float(y), kMarkerSize - 1, colour);
}

void CircleGraph::spoke(ShapeBatch& shapes, double arc, float inner, float outer, uint32_t colour, float opacity)
{
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    double x1, y1, x2, y2;
    ringPoint(cx, cy, inner, arc, x1, y1);
    ringPoint(cx, cy, outer, arc, x2, y2);
    shapes.line(float(x1), float(y1), float(x2), float(y2), colour, 1.0f, opacity);
}

void CircleGraph::drawContent(CDrawContext* context)
{
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    // Shapes go into one batch, drawn before the texts over them.
    ShapeBatch shapes;
    struct Text {
        std::string text;
        CRect box;
        uint32_t colour;
    };
    std::vector<Text> texts;
    // The ring bitmap goes first, under every shape and text.
    drawRing(context, cx, cy);
    const float small = float(smallFontSize);
    if (innerMode == 0) {
        for (size_t i = 0; i < harmonicArc.size(); ++i) {
            const uint32_t colour = harmonicList[i].sub ? kSubHarmonicRed : kHarmonicBlue;
            // Each harmonic's brightness is used as its opacity; a harmonic without an entry draws
            // fully opaque.
            const float opacity = i < harmonics.size() ? float(harmonics[i].brightness) : 1.0f;
            spoke(shapes, harmonicArc[i], 50, kDiscEdge, colour, opacity);
            // Two spokes per harmonic, one inside the disc from 50 and one from 160 out to the
            // ring. The band between them holds the numbers at radius 90.
            spoke(shapes, harmonicArc[i], 160, float(kRingRadius), colour, opacity);
            // The first eight numbers, and the one pointed at.
            const int number = harmonicList[i].index + 1;
            if (number <= 8 || int(i) == hoveredHarmonic) {
                double x, y;
                ringPoint(cx, cy, 90, harmonicArc[i], x, y);
                // Subharmonics are numbered with a leading "-".
                const std::string text = (harmonicList[i].sub ? "-" : "") + std::to_string(number);
                texts.push_back({text, CRect(x - 10, y - 7, x + 10, y + 7), kGrey});
            }
        }
    } else if (innerMode == 1) {
        const double span = periodCircle ? std::fabs(data.own.period) : ownAxis.range();
        if (span > 0) {
            const double step = measureStep();
            const double start = periodCircle ? 0 : ownAxis.min;
            // Counted, as on the line graph: an axis too wide or too far out
            // for its step could not be walked to its end.
            const double first = std::ceil(start / step);
            for (int tick = 0; tick < kMostMeasureTicks; ++tick) {
                const double v = (first + tick) * step;
                if (!(v < start + span)) break;
                const double arc = arcOf(v);
                // Only every tenth multiple of the step draws in full with a label. With step 10,
                // 100 and 200 are labelled and 110 is only a faint tick.
                if (std::llround(v / step) % 10 != 0) {
                    spoke(shapes, arc, 50, 125, kGrey, 0.3f);
                    spoke(shapes, arc, float(kRingRadius), 155, kGrey, 0.3f);
                    continue;
                }
                // A labelled tick turns blue where the scale has that exact value.
                const uint32_t colour = scaleHasValue(v) ? kHarmonicBlue : kDarkBlueGrey;
                spoke(shapes, arc, 50, 125, colour);
                spoke(shapes, arc, float(kRingRadius), 160, colour);
                double x, y;
                ringPoint(cx, cy, 90, arc, x, y);
                char text[32];
                std::snprintf(text, sizeof text, "%.0f", v);
                texts.push_back({text, CRect(x - 20, y - 7, x + 20, y + 7), kGrey});
            }
        }
    } else if (data.reference) {
        std::vector<LabelBox> boxes;
        for (const RingMarker& m : referenceRing) {
            const double value = m.step == 0                          ? 0
                                 : m.step >= data.reference->count() ? data.reference->period
                                                                     : data.reference->steps[size_t(m.step - 1)];
            const uint32_t colour = scaleHasValue(value) ? kHarmonicBlue : kDarkBlueGrey;
            spoke(shapes, m.arc, 50, kDiscEdge, colour);
            spoke(shapes, m.arc, 160, float(kRingRadius), colour);
            double x, y;
            ringPoint(cx, cy, 90, m.arc, x, y);
            const float half = m.labelWidth / 2;
            boxes.push_back({float(x) - half, float(y) - 8, float(x) + half, float(y) + 6});
        }
        // Reference labels whose boxes would collide are hidden, except the one pointed at.
        const std::vector<bool> shown = referenceLabelsShown(boxes);
        for (size_t i = 0; i < referenceRing.size(); ++i) {
            // The tonic's place is the scale's own "T".
            if (referenceRing[i].step == 0 || (!shown[i] && referenceRing[i].step != hoveredReference)) continue;
            const LabelBox& b = boxes[i];
            texts.push_back({referenceRing[i].label, CRect(b.left - 2, b.top, b.right + 2, b.bottom), kGrey});
        }
    }
    // Steps: the labels' boxes outside the ring decide which labels fit.
    const int n = int(ring.size()), count = data.own.count();
    // The macro key offset, used to test which steps are sounding.
    const int shift = plug.macroKeyOffset(false, true, nullptr);
    std::vector<LabelBox> boxes;
    boxes.reserve(size_t(n));
    int dragged = -1, hovered = -1;
    for (int i = 0; i < n; ++i) {
        const RingMarker& m = ring[size_t(i)];
        const float width = m.labelWidth;
        // A label moves outward by half its width where the ring runs sideways. At 3 and 9 o'clock
        // wide labels clear the ring; at 12 and 6 they sit at radius 167.
        const double radius = 167 + std::fabs(std::sin(m.arc / kRingRadius)) * width / 2;
        double x, y;
        ringPoint(cx, cy, radius, m.arc, x, y);
        boxes.push_back({float(x) - width / 2, float(y) - 7, float(x) + width / 2, float(y) + 7});
        if (dragStep > 0 && m.step == dragStep) dragged = i;
        // Only the first marker of the hovered step counts.
        if (m.step == hoveredStep && hovered < 0) hovered = i;
    }
    // The dragged label is taken into account when deciding which labels fit.
    const std::vector<bool> shown = ringLabelsShown(boxes, dragged);
    // The adjustments of the steps selected in the table last, over the others.
    if (showAdjustments)
        for (bool selected : {false, true})
            for (const RingMarker& m : ring)
                if (m.adjustmentArc != 0 && m.step != 0 && isSelected(m.step) == selected)
                    adjustmentArc(shapes, m, selected ? kMidGrey : kDarkGrey);
    // Dots and labels as on the tuning line: numbers light blue, "T" grey,
    // "P" orange (all grey on a creator's scale), light grey when selected.
    const auto colourOf = [&](int step) {
        // Selection overrides every other colour.
        if (isSelected(step)) return kLightGrey;
        return step == 0 || data.creatorMode ? kGrey : step == count ? kOrange : kLightBlue;
    };
    const auto dot = [&](const RingMarker& m) {
        double x, y;
        ringPoint(cx, cy, kRingRadius, m.arc, x, y);
        shapes.dot(float(x), float(y), kMarkerSize, colourOf(m.step));
    };
    const RingMarker* period = nullptr;
    for (int i = 0; i < n; ++i) {
        const RingMarker& m = ring[size_t(i)];
        // Sounding steps get a light-blue spoke outside the ring.
        if (plug.isStepSounding(m.step, shift, count)) spoke(shapes, m.arc, 160, float(kRingRadius), kLightBlue);
        // The period's dot last, so that it shows where it shares 12 o'clock
        // with the tonic.
        if (m.step == count)
            period = &m;
        else
            dot(m);
        // A hidden label still shows for the step dragged, or pointed at
        // while nothing is dragged; the first one only while dragged.
        bool label = shown[size_t(i)] || i == dragged || (dragged < 0 && i == hovered);
        if (i == 0 && i != dragged) label = false;
        // The last marker gives way when its box overlaps the dragged or hovered label, so the
        // label being pointed at stays readable. A hovered index of 0 does not count.
        if (i == n - 1 && i != dragged) {
            const int other = dragged >= 0 ? dragged : hovered > 0 ? hovered : -1;
            if (other >= 0 && other != i && boxes[size_t(i)].overlaps(boxes[size_t(other)])) label = false;
        }
        if (!label) continue;
        const LabelBox& b = boxes[size_t(i)];
        texts.push_back({m.label, CRect(b.left - 2, b.top, b.right + 2, b.bottom), colourOf(m.step)});
    }
    // The period dot is drawn after all the others.
    if (period) dot(*period);
    // Shapes are flushed before the harmonic marks and the texts, so texts lie over them.
    shapes.flush(context);
    if (innerMode == 0) drawHarmonicStepMarks(context);
    for (const Text& t : texts) paintText(context, font, t.text.c_str(), t.box, t.colour, small);
    drawChooser(context);
}

void CircleGraph::drawRing(CDrawContext* context, double cx, double cy)
{
    const float side = float(2 * cy);
    // A zero or invalid height draws no ring.
    if (!(side > 0)) return;
    // The ring bitmap is cached and rebuilt only when its side or the backing scale changes.
    if (!ringImage || ringImageSide != side || ringImage->drawScale != getBackingScale(context)) {
        // The bitmap maker takes the kit's colour order, red in the low byte.
        const uint32_t colour = (kDarkBlueGrey >> 16 & 0xff) | (kDarkBlueGrey & 0xff00) | (kDarkBlueGrey & 0xff) << 16;
        ringImage.reset(createRoundedOutlineBitmap(context, colour, side, side, float(kRingRadius)));
        ringImageSide = side;
    }
    const double s = ringImage->drawScale;
    // The square bitmap's side is the view's height, so it is centred horizontally at cx - cy.
    const double left = cx - cy;
    // The bitmap's pixel size divided by its draw scale gives its size in points.
    ringImage->draw(context, CRect(left, 0, left + double(ringImage->width) / s, double(ringImage->height) / s));
}

void CircleGraph::drawChooser(CDrawContext* context)
{
    const float small = float(smallFontSize);
    const float top = float(getHeight()) - kChooserHeight;
    // The chooser text starts 88 from the left, and each put advances x by the text's width.
    float x = 88;
    const auto put = [&](const std::string& text, uint32_t colour) {
        const float w = textWidth(font, text.c_str(), small);
        const CRect box(x, top, x + w, top + kChooserHeight);
        paintText(context, font, text.c_str(), box, colour, small);
        x += w;
        return box;
    };
    put("INNER CIRCLE: ", kGrey);
    // The three chooser rectangles are kept for hit tests in onMouseDown.
    chooser[0] = put("HARMONICS", innerMode == 0 ? kLightBlue : kGrey);
    put(" : ", kGrey);
    std::string unit = data.unitName;
    for (char& c : unit) c = char(std::toupper(static_cast<unsigned char>(c)));
    chooser[1] = put(unit, innerMode == 1 ? kLightBlue : kGrey);
    put(" : ", kGrey);
    std::string name = data.reference ? data.referenceName : "NONE";
    const size_t whole = name.size();
    // Shortened by whole characters: a cut inside one would draw a broken glyph.
    while (lastCharacterStart(name) > 0 && x + textWidth(font, name.c_str(), small) > float(getWidth()))
        name.erase(lastCharacterStart(name));
    // A shortened name turns on the tooltip in wantsMouseoverTooltip.
    nameShortened = name.size() < whole;
    chooser[2] = put(name, innerMode == 2 ? kLightBlue : kGrey);
}

double CircleGraph::angleAt(float x, float y) const
{
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    // atan2(dx, -dy) gives 0 at 12 o'clock and grows clockwise within (-pi, pi]. A point straight
    // right of the centre gives pi/2.
    return std::atan2(double(x) - cx, cy - double(y));
}

double CircleGraph::arcAt(float x, float y) const
{
    const double arc = angleAt(x, y) * kRingRadius;
    // The arc is folded into 0 up to the circumference. A point at 9 o'clock gives -pi/2 * R,
    // which becomes three quarters of the circumference.
    return arc < 0 ? arc + kCircumference : arc;
}

int CircleGraph::ringStepAt(float x, float y, bool periodOverTonic) const
{
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    const int count = data.own.count();
    // The reach is measured as a square around each marker, half a marker plus one.
    constexpr double kReach = kMarkerSize / 2 + 1;
    int best = -1;
    double bestDistance = 1e30;
    for (const RingMarker& m : ring) {
        double px, py;
        ringPoint(cx, cy, kRingRadius, m.arc, px, py);
        const double d = std::max(std::fabs(px - x), std::fabs(py - y));
        if (d > kReach) continue;
        // The tonic and the period share 12 o'clock while the ring is one
        // period: the one asked for wins there.
        const bool tie = std::fabs(d - bestDistance) < 1e-6;
        // Among equally distant markers, only on a period ring does the tonic-or-period choice
        // decide. Otherwise the first nearest marker is kept.
        if (tie ? periodCircle && (m.step == count) == periodOverTonic : d < bestDistance) {
            bestDistance = d;
            best = m.step;
        }
    }
    return best;
}

double CircleGraph::valueAtX(float x, float y) const
{
    const double arc = arcAt(x, y);
    if (periodCircle) {
        const double p = data.own.period;
        // A negative period runs the other way. With p = -1200, arc 0 gives 1200, half the
        // circumference gives 600 and the full circle gives 0.
        return p < 0 ? (arc / kCircumference - 1) * p : arc * p / kCircumference;
    }
    // The axis range is spread over the circle starting at its minimum at 12 o'clock.
    return arc * usedAxis().range() / kCircumference + usedAxis().min;
}

void CircleGraph::drawHarmonicStepMarks(CDrawContext* context)
{
    // Triangles on the disc's edge pointing to the centre: the steps whose
    // harmonics show, and while the pointer is over the disc the others too.
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    for (const RingMarker& m : ring) {
        // The period gets no triangle of its own.
        if (m.step >= data.own.count()) continue;
        const bool shown = highlighted(m.step);
        if (!shown && !overInnerDisc) continue;
        const double theta = m.arc / kRingRadius;
        const double ux = std::sin(theta), uy = -std::cos(theta);
        // A half base of 2.5√3 and a height of 7.5 make an equilateral triangle with a side of
        // about 8.66.
        const double half = 2.5 * std::sqrt(3.0);
        const CPoint base(cx + kDiscEdge * ux, cy + kDiscEdge * uy);
        const CPoint apex(cx + (kDiscEdge - 7.5) * ux, cy + (kDiscEdge - 7.5) * uy);
        paintConvexShape(context,
                         {CPoint(base.x - half * uy, base.y + half * ux), CPoint(base.x + half * uy, base.y - half * ux), apex},
                         shown ? kLightBlue : kDarkBlueGrey);
    }
}

bool CircleGraph::pressInnerDisc(const CPoint& local, int32_t buttons)
{
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    const double distance = std::hypot(local.x - cx, local.y - cy);
    // Presses outside the disc return false, so the caller carries on with the ring.
    if (distance >= kDiscEdge) return false;
    const int scale = plug.activeIndex.load();
    // A left press with the reset modifier hides every step's harmonics, sent as step -1.
    if ((buttons & kLButton) && (buttons & resetModifier)) {
        // Every step's harmonics hidden.
        plug.postEntry(std::make_unique<HarmonicStepEDLEntry>(scale, -1, false));
    } else if (distance >= kDiscEdge - 6) {
        // At the disc's edge: the step on the ring in that direction toggles its harmonics.
        double x, y;
        // The press is projected out to the ring in the same direction. Where the tonic and the
        // period share a place, passing false makes the tonic win.
        ringPoint(cx, cy, kRingRadius, angleAt(float(local.x), float(local.y)) * kRingRadius, x, y);
        const int step = ringStepAt(float(x), float(y), false);
        // Only steps below the count toggle. Presses elsewhere in the disc are still consumed
        // without effect.
        if (step >= 0 && step < data.own.count()) {
            const bool shown = activeStepShowsHarmonics(plug, step);
            plug.postEntry(std::make_unique<HarmonicStepEDLEntry>(scale, step, !shown));
        }
    }
    return true;
}

std::vector<int> CircleGraph::markerOrder() const
{
    std::vector<int> steps;
    for (const RingMarker& m : ring) steps.push_back(m.step);
    return steps;
}

void CircleGraph::dragReanchored()
{
    // The drag measures from the angle it is at now.
    anchorAngle = dragAngle;
    // The turn count is reset together with the anchor, so later moves count from the new anchor.
    turns = 0;
}

double CircleGraph::dragUnits(const CPoint& /*from*/, const CPoint& to) const
{
    double theta = angleAt(float(to.x), float(to.y));
    double anchorA = anchorAngle;
    // Both angles go into 0 up to 2pi before they are differenced, and turns corrects for
    // crossings of 12 o'clock. With dragRange 1200, a quarter turn clockwise gives 300 units.
    if (theta < 0) theta += 2 * kPi;
    if (anchorA < 0) anchorA += 2 * kPi;
    // The range of the drag's start: the period's own drag changes the ring.
    return (turns * kCircumference + (theta - anchorA) * kRingRadius) * dragRange / kCircumference;
}

bool CircleGraph::openValueEntry(int step)
{
    // Only label mode 1 opens a field, and only for steps 1 up to the count when a valueEntry
    // callback is set.
    if (labelMode != 1 || step <= 0 || step > data.own.count() || !valueEntry) return false;
    double value = 0.5, saved = 0.5;
    {
        ScaleHandle& active = plug.activeScale();
        // The scale stays locked while its slider value and its saved ratio are read together.
        std::lock_guard<Scale> lock(*active);
        if (step > active->definition.octsize) return false;
        value = active->stepSliderValue(step - 1);
        saved = active->stepRatioNormalised(step - 1);
    }
    const auto marker = std::find_if(ring.begin(), ring.end(), [step](const RingMarker& m) { return m.step == step; });
    if (marker == ring.end()) return false;
    // A field the size of "8888.88" where the step's label sits.
    const float width = textWidth(font, "8888.88", float(smallFontSize)) + 4;
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    double x, y;
    // The field sits where the step's label sits, using the same radius rule but with the field's
    // width.
    ringPoint(cx, cy, 167 + std::fabs(std::sin(marker->arc / kRingRadius)) * width / 2, marker->arc, x, y);
    CRect box(x - width / 2, y - 8, x + width / 2, y + 8);
    // The box is moved from the graph's coordinates into its parent's.
    box.offset(size.left, size.top);
    // The field's tag is a base tag plus the step, with the log base when value labels show and
    // the ratio base otherwise.
    return valueEntry(box, (valueLabels ? kTonicLogTag : kTonicRatioTag) + step, value, saved);
}

CMouseEventResult CircleGraph::onMouseDown(CPoint& where, int32_t buttons)
{
    CPoint local(where.x - size.left, where.y - size.top);
    // A right press, or a left press with kApple, counts as a context click.
    const bool contextClick = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    if (!contextClick && listener)
        for (int i = 0; i < 3; ++i)
            if (chooser[size_t(i)].pointInside(local)) {
                // A double click on the reference name (the third item) asks for the menu with
                // value 1. Any other chooser press sends its index 0 to 2 as the new inner mode.
                CTagUpdate update(CRect(), listener, (buttons & kDoubleClick) && i == 2 ? kCircleGraphInnerMenuTag
                                                                                        : kCircleGraphInnerTag);
                update.setValue((buttons & kDoubleClick) && i == 2 ? 1.0f : float(i));
                listener->valueChanged(&update);
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            }
    const int hit = markerAt(float(local.x), float(local.y));
    // A context click off a marker, or any press on the chooser line, opens the inner-circle menu.
    if ((contextClick || local.y > getHeight() - kChooserHeight) && hit < 0) {
        if (listener) {
            CTagUpdate update(CRect(), listener, kCircleGraphInnerMenuTag);
            update.setValue(1.0f);
            listener->valueChanged(&update);
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kDoubleClick) && !data.creatorMode) {
        const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
        const double distance = std::hypot(local.x - cx, local.y - cy);
        // Only a double click within half a marker of the ring inserts a value, at the position of
        // that arc. Other double clicks are consumed.
        if (std::fabs(distance - kRingRadius) <= kMarkerSize / 2) {
            const int position = insertionIndex(ring, arcAt(float(local.x), float(local.y)), data.own.count(),
                                                [](const RingMarker& m) { return m.arc; });
            postInsert(valueAtX(float(local.x), float(local.y)), position);
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (innerMode == 0 && pressInnerDisc(local, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Creator scales take no drags.
    if (data.creatorMode) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The drag's anchor and its current angle both start at the press, with no turns counted.
    anchorAngle = dragAngle = angleAt(float(local.x), float(local.y));
    turns = 0;
    // The double-click bit is stripped, so pressMarkers sees a plain press.
    const CMouseEventResult result = pressMarkers(local, buttons & ~kDoubleClick);
    // dragRange is fixed at the press, so the period's own drag does not rescale the drag as the
    // ring changes.
    if (dragStep > 0) dragRange = periodCircle ? std::fabs(data.own.period) : usedAxis().range();
    return result;
}

CMouseEventResult CircleGraph::onMouseMoved(CPoint& where, int32_t buttons)
{
    const CPoint local(where.x - size.left, where.y - size.top);
    if (dragStep > 0 && (buttons & kLButton)) {
        const double theta = angleAt(float(local.x), float(local.y));
        if (theta == dragAngle) return kMouseEventHandled;
        // Passing 12 o'clock counts a turn (the sign flips near zero, not near pi).
        if ((theta < 0) != (dragAngle < 0) && std::fabs(theta - dragAngle) < kPi) {
            // Example: moving from 0.1 rad to -0.1 rad crosses 12 o'clock anticlockwise, so turns
            // becomes -1. dragUnits then gets (2pi - 0.2) * R - C, which is -0.2 * R.
            if (theta >= 0) ++turns;
            else --turns;
        }
        dragAngle = theta;
        return TuningLine::onMouseMoved(where, buttons);
    }
    pointerOver(local);
    return kMouseEventHandled;
}

CMouseEventResult CircleGraph::onMouseExited(CPoint& where, int32_t buttons)
{
    if (pointingIgnored()) return kMouseEventHandled;
    // Leaving the view clears every hover and the disc flag, unless pointing is being ignored.
    hoveredStep = hoveredReference = hoveredHarmonic = -1;
    overInnerDisc = false;
    return LineGraph::onMouseExited(where, buttons);
}

long CircleGraph::getMouseoverTooltipTag() { return kCircleGraphInnerMenuTag; }

bool CircleGraph::wantsMouseoverTooltip()
{
    CPoint pointer;
    if (!nameShortened || !getFrame() || !getFrame()->getCurrentMouseLocation(pointer)) return false;
    const CPoint local = frameToLocal(pointer);
    // frameToLocal gives the parent's coordinates; the chooser's are the view's own.
    return chooser[2].pointInside(CPoint(local.x - size.left, local.y - size.top));
}

void CircleGraph::pointerOver(const CPoint& local)
{
    if (pointingIgnored()) return;
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    const bool overDisc = std::hypot(local.x - cx, local.y - cy) < kDiscEdge;
    if (overDisc != overInnerDisc) {
        overInnerDisc = overDisc;
        setDirty(true);
    }
    hoverHarmonic(local);
    // Between the centre's circle and the disc's edge the reference step
    // nearest in angle is the one pointed at; elsewhere a step on the ring.
    const double distance = std::hypot(local.x - cx, local.y - cy);
    int reference = -1, step = -1;
    // In reference mode, the band from 50 out to the disc's edge picks the reference step nearest
    // in angle.
    if (innerMode == 2 && !referenceRing.empty() && distance >= 50 && distance <= kDiscEdge) {
        const double arc = arcAt(float(local.x), float(local.y));
        double best = kCircumference;
        for (const RingMarker& m : referenceRing) {
            const double d = std::fabs(m.arc - arc);
            // The distance wraps around, so arcs near 0 and near the full circumference count as
            // close.
            const double around = std::min(d, kCircumference - d);
            if (around < best) {
                best = around;
                reference = m.step;
            }
        }
    } else {
        step = markerAt(float(local.x), float(local.y));
    }
    if (step != hoveredStep || reference != hoveredReference) {
        hoveredStep = step;
        hoveredReference = reference;
        setDirty(true);
    }
    // Pointing reveals labels on the ring; the read-out under it keeps the
    // table's step.
}

void CircleGraph::hoverHarmonic(const CPoint& local)
{
    const double cx = getWidth() / 2.0, cy = getHeight() / 2.0;
    int nearest = -1;
    // Within the ticks outside the ring: the harmonic nearest in angle.
    if (innerMode == 0 && std::hypot(local.x - cx, local.y - cy) < 160) {
        const double arc = arcAt(float(local.x), float(local.y));
        double best = kCircumference;
        for (size_t i = 0; i < harmonicArc.size(); ++i) {
            const double d = std::fabs(harmonicArc[i] - arc);
            const double around = std::min(d, kCircumference - d);
            if (around < best) {
                best = around;
                nearest = int(i);
            }
        }
    }
    // Nothing is redrawn while the nearest harmonic stays the same.
    if (nearest == hoveredHarmonic) return;
    hoveredHarmonic = nearest;
    setDirty(true);
}

void CircleGraph::writeViewState(cJSON* state) const
{
    setBool(viewStateObject(state, "CircleGraph", true), "circumferenceIsPeriod", periodCircle);
}

void CircleGraph::readViewState(const cJSON* state)
{
    const cJSON* object = viewStateObject(state, "CircleGraph");
    const cJSON* flag = object ? cJSON_GetObjectItemCaseSensitive(object, "circumferenceIsPeriod") : nullptr;
    // A missing or non-bool flag falls back to a ring that is one period.
    setCircumferenceIsPeriod(cJSON_IsBool(flag) ? cJSON_IsTrue(flag) : true);
}

}  // namespace rareri
