/*
 * Draws the scale on a horizontal axis that can be zoomed and scrolled, with a harmonics band or a
 * measure scale under the step markers, a reference scale's markers below and a scroll bar at the
 * bottom. Changes arrive as requests (settings, highlighted steps, zoom and scroll) that only mark
 * the graph for rebuilding; rebuild, which runs only while dirty, rescans the plug's data when
 * asked, settles zoom and scroll, and lays out markers, labels, harmonics and ticks for
 * drawContent to paint. Mouse, wheel and saved view state all go through requestZoom and
 * requestScroll, so every view change is settled in one place. The tooltip, when one is attached,
 * is updated from the same hit tests the mouse uses.
 */
#include "master/editor/Graphs/LineGraph.h"

#include "Libraries/PlugBase/Utilities.h"

#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/GraphTooltip.h"
#include "master/editor/Graphs/Paint.h"
#include "master/editor/Graphs/ViewState.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

using namespace graph;

LineGraph::LineGraph(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                     Plug& plug, const float* labelWidths, float labelHeight)
    : TuningLine(rect, listener, tag, font, plug, labelWidths, labelHeight)
{}

void LineGraph::setHarmonics(const HarmonicSettings& settings)
{
    harmonicSettings = settings;
    invalidate(true);
}

void LineGraph::setShowMeasureScale(bool on)
{
    showMeasureScale = on;
    invalidate(false);
}

// Two early returns avoid redraws: the same list as last time (once a set exists), or a list that
// gives the same bits after steps outside 0..2047 are dropped; {3, 3, 5000} and {3} give the same
// set, so the second call only records its list.
void LineGraph::setHighlightedSteps(const std::vector<int>& steps)
{
    if (highlightedSteps && steps == highlightedFrom) return;
    highlightedFrom = steps;
    std::vector<bool> bits(2048, false);
    for (int step : steps)
        if (step >= 0 && step < 2048) bits[size_t(step)] = true;
    if (highlightedSteps == bits) return;
    highlightedSteps = std::move(bits);
    setDirty(true);
}

// Until the editor sets steps, the scale's own pinned steps decide; any step outside the set's
// size is not highlighted.
bool LineGraph::highlighted(int step) const
{
    // Without the editor's steps, the ones the scale pins.
    const std::vector<bool>& bits = highlightedSteps ? *highlightedSteps : data.harmonicSteps;
    return step >= 0 && size_t(step) < bits.size() && bits[size_t(step)];
}

// Zoomed in, only the edge the window sits flush against pulls a marker inside: at scroll 0 the
// left edge, at scroll 1 the right; for width 400, half 6 and x 398 at scroll 1 the marker is
// drawn at 394.
float LineGraph::drawnCentre(float x, float half) const
{
    const float width = float(getWidth());
    if (zoomNow == 1) return TuningLine::drawnCentre(x, half);
    if (scrollNow == 0 && x - half < 0) return half;
    if (scrollNow == 1 && x + half > width) return width - half;
    return x;
}

void LineGraph::resetView()
{
    // Resets the target too, so the next wheel or bar zoom starts from 1 and not from the old
    // zoom.
    zoomTarget = 1;
    requestZoom(1);
    requestScroll(0);
}

void LineGraph::requestZoom(double z)
{
    zoomRequest = z;
    invalidate(false);
}

void LineGraph::requestScroll(double s)
{
    scrollRequest = s;
    invalidate(false);
}

LineView LineGraph::lineView() const { return {axis.min, axis.range(), double(getWidth()), zoomNow, scrollNow}; }

// Order matters: data and axis first, then the scroll and zoom they constrain, then the dragged
// step, and only then the markers, labels, harmonics and ticks that read the settled view.
void LineGraph::rebuild()
{
    if (!dirty) return;
    dirty = false;
    const Axis before = axis;
    bool axisChanged = false;
    if (rescan) {
        rescan = false;
        data = readGraphData(plug, showAdjustments);
        ownAxis = scaleAxis(data.own);
        // The axis spans both scales when a reference exists, and the zoom limit follows its
        // range.
        axis = data.reference ? combinedAxis(ownAxis, *data.reference) : ownAxis;
        zoomLimit = maxZoom(axis.range());
        axisChanged = axis.min != before.min || axis.range() != before.range();
    }
    if (scrollRequest) {
        scrollNow = clampGraphScroll(*scrollRequest);
        scrollRequest.reset();
        // A fresh scroll request wins over keeping the old stretch in view, so the adjustment
        // below is skipped.
        axisChanged = false;
    }
    if (zoomRequest) {
        zoomNow = clampGraphZoom(*zoomRequest, zoomLimit);
        zoomRequest.reset();
    } else if (axisChanged && zoomNow != 1) {
        // Keep the same stretch of the axis in view.
        if (before.range() != 0 && axis.range() != 0) {
            // Keeps the same window: before min 0, range 1200, zoom 2, scroll 0.5 gives left 300
            // and a 600-unit window; a new axis of min -100 and range 1400 gives zoom 1400 / 600 ≈
            // 2.33, travel 800 and scroll (300 + 100) / 800 = 0.5, subject to the zoom limit.
            const double left = before.min + scrollNow * (1 - 1 / zoomNow) * before.range();
            zoomNow = clampGraphZoom(axis.range() / (before.range() / zoomNow), zoomLimit);
            const double span = (1 - 1 / zoomNow) * axis.range();
            scrollNow = span == 0 ? 0 : clampGraphScroll((left - axis.min) / span);
            // Snaps a scroll that rounding left just short of 1 to exactly 1, so the right-edge
            // case of drawnCentre still applies.
            if (scrollNow > 0.9999) scrollNow = 1;
        } else {
            // A zero range before or after gives no ratio to keep, so the view goes back to the
            // whole axis.
            zoomNow = 1;
            scrollNow = 0;
        }
    }
    // Clamped again because a rescan may have lowered the zoom limit without any zoom request.
    zoomNow = clampGraphZoom(zoomNow, zoomLimit);
    keepDraggedStepVisible();
    const LineView view = lineView();
    markers = stepMarkers(data.own, view, false);
    const int count = data.own.count();
    // Builds a label-width function bound to the step count of the scale it labels, own or
    // reference.
    const auto width = [this](int c) { return [this, c](int step) { return labelWidth(step, c); }; };
    // Labels are laid out over the zoomed width at the window's offset, so their overlap is judged
    // where they are drawn.
    layoutLabels(markers, width(count), float(zoomNow * view.width), float(view.offset()), kMarkerSize);
    referenceMarkers.clear();
    if (data.reference) {
        referenceMarkers = stepMarkers(*data.reference, view, false);
        layoutLabels(referenceMarkers, width(data.reference->count()), float(zoomNow * view.width),
                     float(view.offset()), kMarkerSize);
    }
    rebuildHarmonics();
    tickMarks = measureTicks(view.unitWidth());
    // The tooltip's unit follows the data on each rebuild, so a change of measure reaches it here.
    if (tooltip) tooltip->setUnitLabel(data.unitName);
}

void LineGraph::keepDraggedStepVisible()
{
    const int count = data.own.count();
    // Only steps 1..count are followed; count stands for the period, and a zero-range axis has no
    // window to move.
    if (dragStep <= 0 || dragStep > count || axis.range() == 0) return;
    const double e = dragStep == count ? data.own.period : data.own.steps[size_t(dragStep - 1)];
    const double range = axis.range();
    double left = axis.min + scrollNow * (1 - 1 / zoomNow) * range;
    const double span = range / zoomNow;
    // The graph zooms out just enough to reach the step: with range 1200, zoom 2 and scroll 0 the
    // window is 0..600; a step at 700 gives zoom 1200 / 700 ≈ 1.71, left staying 0, so the window
    // becomes 0..700 ending at the step.
    if (e < left) {
        zoomNow = clampGraphZoom(range / (left + span - e), zoomLimit);
        left = e;
    } else if (e >= left + span) {
        zoomNow = clampGraphZoom(range / (e - left), zoomLimit);
    } else {
        return;
    }
    const double travel = (1 - 1 / zoomNow) * range;
    scrollNow = travel == 0 ? 0 : clampGraphScroll((left - axis.min) / travel);
    if (scrollNow > 0.9999) scrollNow = 1;
}

void LineGraph::rebuildHarmonics()
{
    // A harmonic source, when set, replaces the list built from the scale's pinned steps.
    if (harmonicSource)
        harmonicList = harmonicSource();
    else
        listHarmonics();
    harmonicValues.clear();
    for (const Harmonic& h : harmonicList) {
        // Each harmonic's place in the unit is unitsPerRatioLog times the natural log of num /
        // den.
        double value = data.unitsPerRatioLog * std::log(h.num / h.den);
        // With adjustments followed, step 0 or below takes the tonic's adjustment and a step past
        // the list takes the last one, as the index is capped at the list's size.
        if (harmonicSettings.followAdjustments && !data.own.adjustments.empty())
            value += h.step <= 0
                         ? data.own.tonicAdjustment
                         : data.own.adjustments[size_t(std::min<int>(h.step, int(data.own.adjustments.size())) - 1)];
        harmonicValues.push_back(value);
    }
    harmonics = harmonicMarkers(harmonicList, harmonicValues, lineView());
}

void LineGraph::listHarmonics()
{
    // Step 0 is always listed, then every pinned step from 1; stepRatios must hold an entry for
    // each of them.
    std::vector<int> steps{0};
    for (size_t s = 1; s < data.harmonicSteps.size(); ++s)
        if (data.harmonicSteps[s]) steps.push_back(int(s));
    std::vector<double> ratios;
    for (int s : steps) ratios.push_back(data.stepRatios[size_t(s)]);
    // The period as a ratio, from its size in units; 2.0 stands in when unitsPerRatioLog is 0, to
    // avoid dividing by zero.
    const double period = data.unitsPerRatioLog == 0 ? 2.0 : std::exp(data.own.period / data.unitsPerRatioLog);
    harmonicList = rareri::harmonicList(steps, ratios, harmonicSettings.numbers, harmonicSettings.type,
                                        harmonicSettings.periodReduced, period);
}

// The reference markers are painted before the scale's own, so the own markers lie on top where
// they overlap.
void LineGraph::drawContent(CDrawContext* context)
{
    drawScrollBar(context);
    drawBands(context);
    if (showMeasureScale)
        drawMeasureScale(context);
    else
        drawHarmonics(context);
    if (data.reference) drawStepMarkers(context, referenceMarkers, true);
    drawStepMarkers(context, markers, false);
}

void LineGraph::drawScrollBar(CDrawContext* context)
{
    const float w = float(getWidth());
    const float track = std::floor(w - 8);
    // t is the visible fraction 1 / zoom, held at 0.05 or more so the thumb never vanishes; with
    // width 408 (track 400), zoom 2 and scroll 1 the thumb runs from 208 to 400.
    const float t = float(std::min(1.0, std::max(0.05, 1 / zoomNow)));
    const float x0 = 4 + (1 - t) * float(scrollNow) * track + 4;
    paintRect(context, CRect(x0, kBandE + 4, x0 + track * t - 8, kBandEBottom - 4), kDarkBlueGrey);
}

void LineGraph::drawBands(CDrawContext* context)
{
    const float w = float(getWidth());
    ShapeBatch shapes;
    for (float y : {kBandB, kBandC, kBandD, kBandDBottom}) shapes.line(0, y, w, y, kDarkBlueGrey);
    for (float x : {0.5f, w - 0.5f}) {
        shapes.line(x, kBandB, x, kBandC, kDarkBlueGrey);
        shapes.line(x, kBandD, x, kBandDBottom, kDarkBlueGrey);
    }
    shapes.flush(context);
}

void LineGraph::drawHarmonics(CDrawContext* context)
{
    const float w = float(getWidth());
    ShapeBatch shapes;
    for (const HarmonicMarker& m : harmonics) {
        // Harmonics outside the graph's width are skipped, and each line takes its marker's
        // brightness.
        if (m.x < 0 || m.x > w) continue;
        const uint32_t colour = harmonicList[size_t(m.entry)].sub ? kSubHarmonicRed : kHarmonicBlue;
        shapes.line(m.x, kBandC, m.x, kBandD, colour, 1.0f, float(m.brightness));
    }
    shapes.flush(context);
    // Triangles at the steps whose harmonics are shown (and, while pointing
    // at the band, at the others).
    for (const StepMarker& m : markers) {
        // The marker at index count, the period, gets no triangle; markers up to 5 pixels outside
        // are kept because their triangles can reach into view.
        if (m.step >= data.own.count() || m.x < -5 || m.x > w + 5) continue;
        const bool shown = highlighted(m.step);
        if (!shown && !overHarmonics) continue;
        std::vector<CPoint> corners;
        for (const ShapePoint& p : harmonicStepMark(m.x, kBandC, w)) corners.emplace_back(p.x, p.y);
        paintConvexShape(context, corners, shown ? kLightBlue : kDarkBlueGrey);
    }
}

void LineGraph::drawMeasureScale(CDrawContext* context)
{
    const LineView view = lineView();
    // No ticks without an axis or a tick spacing; the loop starts at the first multiple of step at
    // or right of the window's left edge and stops at the right edge or after kMostMeasureTicks
    // ticks.
    if (view.range == 0 || tickMarks.spacing <= 0) return;
    const double step = tickMarks.step;
    double value = std::ceil(view.windowLeft() / step) * step;
    const float w = float(getWidth());
    ShapeBatch minor;
    for (int guard = 0; guard < kMostMeasureTicks; ++guard, value += step) {
        const float x = float(view.x(value));
        if (x >= w) break;
        // The tick number is rounded from the value so rounding drift in the repeated additions
        // cannot spoil the every-tenth test; every tenth tick is labelled, the rest drawn faint.
        const long long n = std::llround(value / step);
        if (n % 10 != 0) {
            minor.line(x, kBandC, x, kBandD, kGrey, 1.0f, 0.3f);
            continue;
        }
        // The axis may start just below zero: its zero tick reads "0", not "-0".
        const std::string label = fixedText(value, 0);
        const char* text = label.c_str();
        const float tw = textWidth(font, text, float(smallFontSize));
        // The label is kept inside the graph, and starts at 0 when it is wider than the graph.
        const float left = std::clamp(x - tw / 2, 0.0f, std::max(0.0f, w - tw));
        paintText(context, font, text, CRect(left, kBandC, left + tw, kBandD), kGrey, float(smallFontSize));
        const float middle = (kBandC + kBandD) / 2;
        // The labelled tick is drawn above and below its label, leaving a pixel of gap on each
        // side.
        paintLine(context, x, kBandC, x, middle - labelHeight / 2 - 1, kLightGrey);
        paintLine(context, x, middle + labelHeight / 2 + 1, x, kBandD, kLightGrey);
    }
    minor.flush(context);
}

int32_t LineGraph::dragModifierMask() const { return fineModifier | altModifier; }

// Pixels become units over the zoomed width: with dragRange 1200, width 400 and zoom 2, an
// 80-pixel drag moves 120 units; a graph of no width gives 0.
double LineGraph::dragUnits(const CPoint& from, const CPoint& to) const
{
    const double width = double(getWidth()) * zoomNow;
    return width <= 0 ? 0 : double(to.x - from.x) * dragRange / width;
}

void LineGraph::drawAdjustment(ShapeBatch& shapes, const StepMarker& m, uint32_t colour)
{
    const float w = float(getWidth());
    // Skipped only when both ends lie off the same side; at zoom 1 the ends are clamped to the
    // edges, and zoomed in they are drawn where they fall.
    if ((m.x < 0 && m.adjustedX < 0) || (m.x > w && m.adjustedX > w)) return;
    const float y = (kBandA + kBandB) / 2;
    const float from = zoomNow == 1 ? std::clamp(m.x, 0.0f, w) : m.x;
    const float to = zoomNow == 1 ? std::clamp(m.adjustedX, 0.0f, w) : m.adjustedX;
    shapes.line(from, y, to, y, colour);
    shapes.line(from, y, from, kBandB, colour);
    shapes.dot(to, y, kMarkerSize - 1, colour);
}

// The nearest on-screen harmonic within 2 pixels; as ties pass the <= test, the last of equally
// near markers wins.
int LineGraph::harmonicAt(float x) const
{
    int best = -1;
    float distance = 2.0f;
    for (const HarmonicMarker& m : harmonics)
        if (m.x >= 0 && m.x <= float(getWidth()) && std::fabs(m.x - x) <= distance) {
            distance = std::fabs(m.x - x);
            best = m.entry;
        }
    return best;
}

int LineGraph::referenceMarkerAt(float x) const
{
    int best = -1;
    float distance = 1e30f;
    const int count = data.reference ? data.reference->count() : 0;
    for (const StepMarker& m : referenceMarkers) {
        const float half = markerHalfWidth(m, count);
        const float away = std::fabs(drawnCentre(m.x, half) - x);
        // The hit zone is the larger of 3 pixels and the marker's half width around where it is
        // drawn; the strict < keeps the first of equally near markers.
        if (away <= std::max(3.0f, std::floor(half)) && away < distance) {
            distance = away;
            best = m.step;
        }
    }
    return best;
}

CMouseEventResult LineGraph::onMouseDown(CPoint& where, int32_t buttons)
{
    // Each press starts a bar drag as a scroll; only a large vertical move turns it into a zoom.
    barZoom = false;
    CPoint local(where.x - size.left, where.y - size.top);
    const float y = float(local.y);
    if (y < kBandA) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (y >= kBandB && y < kBandC) return pressMarkers(local, buttons);
    if (y >= kBandC && y < kBandD) {
        const int scale = plug.activeIndex.load();
        // The left button with the reset modifier posts an entry for step -1 rather than for a
        // step under the pointer.
        if ((buttons & kLButton) && (buttons & resetModifier)) {
            plug.postEntry(std::make_unique<HarmonicStepEDLEntry>(scale, -1, false));
        } else if (y < kBandC + 5) {
            // The triangle hangs at the marker itself.
            const int step = stepAtX(float(local.x), false);
            if (step >= 0 && step < data.own.count()) {
                // The current state is read from the plug, so the entry posted asks for the
                // opposite.
                const bool shown = activeStepShowsHarmonics(plug, step);
                plug.postEntry(std::make_unique<HarmonicStepEDLEntry>(scale, step, !shown));
            }
        }
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (y >= kBandE && y < kBandEBottom) {
        if (buttons & kAlt) {
            resetView();
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        barDrag = true;
        barY = y;
        // The press itself moves the thumb, so a click on the bar jumps the scroll at once.
        return onMouseMoved(where, buttons);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult LineGraph::onMouseMoved(CPoint& where, int32_t buttons)
{
    const CPoint local(where.x - size.left, where.y - size.top);
    if (barDrag) {
        const float dy = float(local.y) - barY;
        // Once in zoom mode each pixel of vertical move changes the target by 0.1 (down zooms
        // out), kept in 1..zoomLimit; changes of 0.01 or less post no request.
        if (barZoom) {
            barY = float(local.y);
            const double d = 0.1 * dy;
            if (d != 0) {
                zoomTarget = std::min(zoomLimit, std::max(1.0, zoomTarget - d));
                if (std::fabs(zoomTarget - zoomNow) > 0.01) requestZoom(zoomTarget);
            }
        } else if (std::fabs(dy) > kBandEBottom - kBandE) {
            barZoom = true;
            barY = float(local.y);
        }
        // The scroll always follows the pointer's x over the width less the 4-pixel inset on each
        // side.
        requestScroll((local.x - 4) / (double(getWidth()) - 8));
        return kMouseEventHandled;
    }
    // A step being dragged goes to TuningLine's handling; otherwise the move only updates the
    // hover state.
    if (dragStep > 0) return TuningLine::onMouseMoved(where, buttons);
    pointerOver(local);
    return kMouseEventHandled;
}

CMouseEventResult LineGraph::onMouseUp(CPoint& where, int32_t buttons)
{
    if (barDrag) {
        barDrag = false;
        return kMouseEventHandled;
    }
    return TuningLine::onMouseUp(where, buttons);
}

void LineGraph::forgetPress()
{
    barDrag = false;
    TuningLine::forgetPress();
}

// Pointing is ignored only while a gestureOpen callback is set and returns true.
bool LineGraph::pointingIgnored() const { return gestureOpen && gestureOpen(); }

CMouseEventResult LineGraph::onMouseExited(CPoint& /*where*/, int32_t /*buttons*/)
{
    if (pointingIgnored()) return kMouseEventHandled;
    if (tooltip) tooltip->showRequestedStep();
    overHarmonics = false;
    setDirty(true);
    return kMouseEventHandled;
}

void LineGraph::pointerOver(const CPoint& local)
{
    if (pointingIgnored()) return;
    const float y = float(local.y), x = float(local.x);
    const bool wasOver = overHarmonics;
    // The harmonics band counts as hovered only while harmonics, not the measure scale, are shown;
    // the change redraws so the triangles of unshown steps appear or go.
    overHarmonics = !showMeasureScale && y >= kBandC && y < kBandD;
    if (overHarmonics != wasOver) setDirty(true);
    if (!tooltip) return;
    if (y < kBandA || y > kBandE) {
        tooltip->showRequestedStep();
    } else if (y < kBandC) {
        // Band A: the adjustment dot under the pointer; band B: the marker.
        const int step = y < kBandB ? adjustedMarkerAt(x) : markerAt(x, y);
        if (step >= 0)
            tooltip->showStep(step, data.own.count(), data.macrosExist, data.creatorMode);
        else
            tooltip->showRequestedStep();
    } else if (y < kBandD) {
        const int entry = showMeasureScale ? -1 : harmonicAt(x);
        if (entry >= 0)
            tooltip->showHarmonic(harmonicList[size_t(entry)], entry, int(harmonicList.size()));
        else
            tooltip->showRequestedStep();
    } else {
        const int step = referenceMarkerAt(x);
        if (step >= 0 && data.reference)
            tooltip->showReferenceStep(step, data.reference->count());
        else
            tooltip->showRequestedStep();
    }
}

bool LineGraph::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    // Always a scroll: vertical without the fine modifier, horizontal with it.
    return onWheel(where, (buttons & fineModifier) ? kMouseWheelAxisX : kMouseWheelAxisY, distance, buttons);
}

bool LineGraph::onWheel(const CPoint& where, CMouseWheelAxis wheelAxis, float distance, int32_t buttons)
{
    const float y = float(where.y - size.top);
    // Outside the bands the wheel is not handled, leaving it to other views.
    if (y < kBandA || y >= kBandEBottom) return false;
    if (wheelAxis == kMouseWheelAxisY && (buttons & fineModifier)) {
        zoomTarget = std::min(zoomLimit, std::max(1.0, zoomTarget - distance));
        if (std::fabs(zoomTarget - zoomNow) > 0.01) requestZoom(zoomTarget);
    } else {
        // Scrolls 0.1 per unit of distance from any still-pending request, so quick wheel events
        // add up before the next rebuild.
        requestScroll((scrollRequest ? *scrollRequest : scrollNow) - 0.1 * distance);
    }
    return true;
}

void LineGraph::writeViewState(cJSON* state) const
{
    cJSON* object = viewStateObject(state, "LineGraph", true);
    // Pending requests are written over the current values, so a state saved before the next
    // rebuild keeps them; the scroll is clamped first, the zoom is not.
    setNumber(object, "scroll", scrollRequest ? clampGraphScroll(*scrollRequest) : scrollNow);
    setNumber(object, "zoom", zoomRequest ? *zoomRequest : zoomNow);
}

void LineGraph::readViewState(const cJSON* state)
{
    const cJSON* object = viewStateObject(state, "LineGraph");
    // A saved state may hold anything: zoom is kept in [1, largest] (NaN 1)
    // and scroll in [0, 1] (NaN 0) before either reaches the drawing.
    const double scroll = boundedNumber(object, "scroll", 0, 1, 0).value_or(0);
    const double z = boundedNumber(object, "zoom", 1, 1e6, 1).value_or(1);
    // The target follows the saved zoom, so later wheel and bar zooms start from it; both values
    // wait as requests for the next rebuild.
    zoomTarget = z;
    requestScroll(scroll);
    requestZoom(z);
    invalidate(true);
}

}  // namespace rareri
