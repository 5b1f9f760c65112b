/*
 * Draws the active scale's steps as markers along one axis and turns mouse gestures on them into
 * selection changes, retuning drags and insert or remove records posted to the plug. Each draw
 * runs rebuild, which reads the graph data again only when a rescan is pending and then lays out
 * markers and labels, and then readSelection before painting. invalidate sets the flags that
 * rebuild consumes, so repeated draws reuse the markers. A drag runs from pressMarkers through
 * onMouseMoved to endMarkerDrag; these share dragStep, the anchor, the anchor value and the
 * borrowed tag, and dragStep -1 means no drag.
 */
#include "master/editor/Graphs/TuningLine.h"

#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/Paint.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

using namespace graph;

TuningLine::TuningLine(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                       Plug& plug, const float* labelWidths, float labelHeight)
    : CControl(rect, listener, tag), plug(plug), font(font), labelWidths(labelWidths), labelHeight(labelHeight)
{
    setTransparency(true);
}

void TuningLine::invalidate(bool rescanScale)
{
    // The rescan request sticks until rebuild consumes it, so a later invalidate(false) cannot
    // cancel a pending one.
    rescan = rescan || rescanScale;
    dirty = true;
    setDirty(true);
}

void TuningLine::setShowMacroAdjustments(bool on)
{
    showAdjustments = on;
    // Rescans because readGraphData takes showAdjustments as an argument.
    invalidate(true);
}

LineView TuningLine::lineView() const { return {axis.min, axis.range(), double(getWidth()), 1, 0}; }

void TuningLine::rebuildNow()
{
    // Forces the rebuild even when nothing was invalidated; a pending rescan still happens.
    dirty = true;
    rebuild();
}

void TuningLine::rebuild()
{
    // Nothing changed since the last rebuild: the markers and the label layout stay as they are.
    if (!dirty) return;
    dirty = false;
    if (rescan) {
        rescan = false;
        // The axis is refitted only on a rescan, so a rebuild for geometry alone keeps the same
        // value range.
        data = readGraphData(plug, showAdjustments);
        axis = scaleAxis(data.own);
    }
    const LineView view = lineView();
    markers = stepMarkers(data.own, view, true);
    const int count = data.own.count();
    layoutLabels(markers, [this, count](int step) { return labelWidth(step, count); }, float(getWidth()), 0,
                 kMarkerSize);
}

float TuningLine::labelWidth(int step, int count) const
{
    if (!labelWidths) return 0;
    // The table holds 2049 widths, with "P" at index 2048, so the period always reads that entry.
    // Other steps clamp into 0..2047, so step 0 reads the "T" entry and a step of 3000 reads the
    // width stored for 2047.
    if (step == count) return labelWidths[2048];
    return labelWidths[std::clamp(step, 0, 2047)];
}

float TuningLine::labelHalfWidth(const std::string& text, float width) const
{
    // The text as drawn may be wider than its entry in the metrics (which
    // are measured at another size); two points keep its glyphs off the
    // view's edges, where they would be cut.
    return std::max(width, textWidth(font, text.c_str(), float(smallFontSize))) / 2 + kLabelEdgeMargin;
}

bool TuningLine::isSelected(int step) const
{
    // Steps outside the vector, negative ones included, read as unselected.
    return step >= 0 && size_t(step) < selectedSteps.size() && selectedSteps[size_t(step)];
}

void TuningLine::readSelection()
{
    // count + 1 slots cover the tonic (0) through the period (count); a negative count still gives
    // one slot. All slots are cleared first, so no earlier selection survives.
    selectedSteps.assign(size_t(std::max(0, data.own.count()) + 1), false);
    if (!selection) return;
    // Selected steps that fall outside 0..count are ignored.
    for (int step : selection->selectedSteps())
        if (step >= 0 && size_t(step) < selectedSteps.size()) selectedSteps[size_t(step)] = true;
}

std::vector<int> TuningLine::markerOrder() const
{
    std::vector<int> steps;
    steps.reserve(markers.size());
    for (const StepMarker& m : markers) steps.push_back(m.step);
    return steps;
}

void TuningLine::draw(CDrawContext* context)
{
    // An empty view draws nothing and stays dirty.
    if (!context || getWidth() <= 0 || getHeight() <= 0) return;
    rebuild();
    readSelection();
    // Shifting the offset lets drawContent work in view-local coordinates; restoring it keeps
    // later drawing in the context unaffected.
    const CPoint saved = context->offset;
    context->offset.offset(size.left, size.top);
    drawContent(context);
    context->offset = saved;
    setDirty(false);
}

void TuningLine::drawContent(CDrawContext* context) { drawStepMarkers(context, markers, false); }

std::string TuningLine::labelText(int step, int count)
{
    // With count 12: step 0 gives "T", step 12 gives "P" and step 5 gives "5".
    return step == 0 ? "T" : step == count ? "P" : std::to_string(step);
}

float TuningLine::drawnCentre(float x, float half) const
{
    // Keeps the box [x - half, x + half] inside [0, width]. With width 100 and half 10, x 3 gives
    // 10 and x 97 gives 90. When the view is narrower than the box, the max keeps the upper bound
    // at least half, so the centre becomes half.
    return std::clamp(x, half, std::max(half, float(getWidth()) - half));
}

float TuningLine::markerHalfWidth(const StepMarker& m, int count) const
{
    // A marker without a label is a dot, half of kMarkerSize wide.
    return m.label ? labelHalfWidth(labelText(m.step, count), labelWidth(m.step, count)) : kMarkerSize / 2;
}

void TuningLine::drawStepMarkers(CDrawContext* context, const std::vector<StepMarker>& list, bool reference)
{
    const float top = reference ? referenceTop() : markerTop();
    const float bottom = reference ? referenceBottom() : markerBottom(), width = float(getWidth());
    const float middle = (top + bottom) / 2;
    // Reference markers are numbered against the reference scale, so its period gets the "P" label
    // and its colour.
    const int count = reference && data.reference ? data.reference->count() : data.own.count();
    const bool grey = reference || data.creatorMode;
    // The macro key offset shifts which own steps count as sounding; reference markers are never
    // sounding.
    const int shift = reference ? 0 : plug.macroKeyOffset(false, true, nullptr);
    // Every line and dot goes into one batch; the labels follow over them.
    ShapeBatch shapes;
    // The sounding steps' lines after the others, so that they lie on top.
    std::vector<bool> sounding(list.size(), false);
    if (!reference)
        for (size_t i = 0; i < list.size(); ++i) sounding[i] = plug.isStepSounding(list[i].step, shift, count);
    // Non-sounding lines are drawn first and sounding ones second, so the light blue lines lie
    // over the dark ones.
    for (bool pass : {false, true})
        for (size_t i = 0; i < list.size(); ++i) {
            const StepMarker& m = list[i];
            if (sounding[i] != pass || m.x < 0 || m.x > width) continue;
            const uint32_t colour = pass ? kLightBlue : kDarkBlueGrey;
            // The tonic and the period sit on the edges: their lines stay inside.
            const float x = std::clamp(m.x, 0.5f, std::max(0.5f, width - 0.5f));
            if (m.label) {
                // A labelled marker's line leaves a gap of the label's height plus one point above
                // and below, so the line does not cross the text.
                shapes.line(x, top, x, middle - labelHeight / 2 - 1, colour);
                shapes.line(x, middle + labelHeight / 2 + 1, x, bottom, colour);
            } else {
                shapes.line(x, top, x, bottom, colour);
            }
        }
    // The adjustments of the steps selected in the table last, over the others.
    if (!reference && showAdjustments)
        for (bool selected : {false, true})
            for (const StepMarker& m : list)
                if (m.step != 0 && m.adjustedX != m.x && isSelected(m.step) == selected)
                    drawAdjustment(shapes, m, selected ? kMidGrey : kDarkGrey);
    // Labels are collected here and painted after shapes.flush, so text lies over every line and
    // dot.
    struct Label {
        std::string text;
        CRect box;
        uint32_t colour;
    };
    std::vector<Label> labels;
    // Unselected labels are drawn first and selected ones second, so selected ones end up on top.
    // Reference markers never count as selected.
    for (int pass = 0; pass < 2; ++pass)
        for (const StepMarker& m : list) {
            const bool selected = !reference && isSelected(m.step);
            if (selected != (pass == 1)) continue;
            const bool tonic = m.step == 0, period = m.step == count;
            // Later assignments win. An own-scale period is orange, but light grey once it is
            // selected. In creator mode or on the reference, every label is grey unless it is
            // selected.
            uint32_t colour = grey ? kGrey : kLightBlue;
            if (tonic) colour = kGrey;
            if (period && !grey) colour = kOrange;
            if (selected) colour = kLightGrey;
            const float half = markerHalfWidth(m, count);
            // Beyond the view by more than its half width: not drawn.
            if (m.x < -half || m.x > width + half) continue;
            const float centre = drawnCentre(m.x, half);
            if (m.label)
                labels.push_back({labelText(m.step, count),
                                  CRect(centre - half, middle - labelHeight / 2, centre + half, middle + labelHeight / 2),
                                  colour});
            else
                shapes.dot(centre, middle, kMarkerSize, colour);
        }
    shapes.flush(context);
    for (const Label& label : labels)
        paintText(context, font, label.text.c_str(), label.box, label.colour, float(smallFontSize));
}

void TuningLine::drawAdjustment(ShapeBatch& shapes, const StepMarker& m, uint32_t colour)
{
    // At mid height, from beside the step's label (or its dot) to the dot of
    // the adjusted place.
    const float y = (markerTop() + markerBottom()) / 2;
    const int count = data.own.count();
    const float half = markerHalfWidth(m, count);
    // The line starts at the edge of the drawn box that faces the adjusted place.
    const float from = drawnCentre(m.x, half) + (m.adjustedX > m.x ? half : -half);
    // The line is drawn only when the adjusted place lies beyond that edge. With x 50, half 10 and
    // adjustedX 55, from is 60 and 55 < 60, so only the dot is drawn.
    if ((m.adjustedX > m.x) == (m.adjustedX > from)) shapes.line(from, y, m.adjustedX, y, colour);
    shapes.dot(m.adjustedX, y, kMarkerSize - 1, colour);
}

int TuningLine::stepAtX(float x, bool asDrawn) const
{
    int best = -1;
    float bestDistance = 1e30f;
    const int count = data.own.count();
    for (const StepMarker& m : markers) {
        const float half = markerHalfWidth(m, count);
        const float centre = asDrawn ? drawnCentre(m.x, half) : m.x;
        const float distance = std::fabs(centre - x);
        // Each hit box reaches at least 3 points either side, so small dots stay easy to hit.
        // Where boxes overlap, the nearest centre wins, and a tie keeps the earlier marker.
        if (distance <= std::max(half, 3.0f) && distance < bestDistance) {
            bestDistance = distance;
            best = m.step;
        }
    }
    return best;
}

int TuningLine::adjustedMarkerAt(float x) const
{
    if (!data.macrosExist || markers.empty()) return -1;
    const float width = float(getWidth());
    const StepMarker* best = nullptr;
    for (const StepMarker& m : markers) {
        // Adjusted places outside the view, or equal to the marker's own place, are no candidates.
        if (m.adjustedX < 0 || m.adjustedX > width || m.adjustedX == m.x) continue;
        if (!best || std::fabs(m.adjustedX - x) < std::fabs(best->adjustedX - x)) best = &m;
    }
    if (!best) return -1;
    // Only the nearest candidate is tested. Its dot is clamped into the view by reach, and the
    // pointer must be within reach of it.
    const float reach = std::floor((kMarkerSize - 1) / 2);
    const float dot = std::clamp(best->adjustedX, reach, std::max(reach, width - reach));
    return std::fabs(dot - x) <= reach ? best->step : -1;
}

int32_t TuningLine::dragModifierMask() const { return fineModifier; }

double TuningLine::valueAtX(float x, float /*y*/) const { return lineView().valueAt(x); }

double TuningLine::dragUnits(const CPoint& from, const CPoint& to) const
{
    const double width = double(getWidth());
    // The full view width is worth the axis range taken at the press. With width 400, range 2400
    // and dx 10, the result is 60 units. A zero width yields 0, so nothing moves.
    return width <= 0 ? 0 : double(to.x - from.x) * dragRange / width;
}

void TuningLine::postInsert(double value, int position)
{
    // Converts axis units to a ratio. If unitsPerRatioLog were 1200 / ln 2, a value of 1200 would
    // give ratio 2. Zero units per ratio log give ratio 1.
    const double ratio = data.unitsPerRatioLog == 0 ? 1.0 : std::exp(value / data.unitsPerRatioLog);
    const int scale = plug.activeIndex.load();
    // The adjuster update request is posted ahead of the table record, in the same order as in
    // postRemoveSelected.
    plug.postEntry(std::make_unique<EDLEntry>(kEDLAdjusterUpdateRequest, false));
    auto insert = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleLine, scale, true);
    insert->ratios.push_back({position, ratio, 1.0});
    // The new line is selected by its step number, one past its index.
    insert->selection.push_back(position + 1);
    insert->refKey = -1;
    plug.postEntry(std::move(insert));
}

void TuningLine::postRemoveSelected()
{
    const int count = data.own.count();
    auto remove = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kRemove, plug.activeIndex.load(), true);
    for (const StepMarker& m : markers)
        if (m.step > 0 && m.step < count && isSelected(m.step)) remove->ratios.push_back({m.step - 1, 1.0, 1.0});
    // Nothing to remove makes no record (and no empty undo step).
    if (remove->ratios.empty()) return;
    plug.postEntry(std::make_unique<EDLEntry>(kEDLAdjusterUpdateRequest, false));
    plug.postEntry(std::move(remove));
}

CMouseEventResult TuningLine::pressMarkers(CPoint& local, int32_t buttons)
{
    // A right click, or a left click with kApple, counts as a context click.
    const bool contextClick = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    const bool doubleClick = (buttons & kDoubleClick) && (buttons & kLButton);
    dragStep = -1;
    if (data.creatorMode) {
        // Read-only: a click only selects.
        if (!contextClick && !doubleClick && selection)
            clicks.pressReadOnly(*selection, markerAt(float(local.x), float(local.y)));
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (doubleClick) {
        // Before the first marker at or right of the click, in the order they lie.
        const int position = insertionIndex(markers, double(local.x), data.own.count(),
                                            [](const StepMarker& m) { return m.x; });
        postInsert(valueAtX(float(local.x), float(local.y)), position);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const int step = markerAt(float(local.x), float(local.y));
    const bool alt = (buttons & kAlt) != 0;
    if (selection)
        clicks.press(*selection, markerOrder(),
                     {step, (buttons & fineModifier) != 0, (buttons & resetModifier) != 0, alt});
    // Reads the selection again, so the removal and the checks below see what this press selected.
    readSelection();
    if (contextClick) {
        if (step >= 0) postRemoveSelected();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (step >= 0 && alt && (buttons & resetModifier) && openValueEntry(step))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (step < 0) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The tonic press is handled, but dragStep stays -1, so onMouseMoved ignores the moves that
    // follow.
    if (step == 0) return kMouseEventHandled;  // the tonic stays where it is
    // Any step but the tonic drags, the period too.
    dragStep = step;
    anchor = local;
    // The drag starts from the ratio the scale stores, not from the drawn marker.
    anchorValue = storedStepValue(step);
    dragModifiers = buttons & dragModifierMask();
    dragRange = axis.range();
    savedTag = getTag();
    // Step 3 borrows tag 2003 for the drag; endMarkerDrag restores savedTag.
    setTag(kTonicRatioTag + step);
    setValue(float(anchorValue));
    gestureBegun = false;
    // The pointer hides while it drags and comes back where it was pressed.
    setPointerVisible(false, true);
    return kMouseEventHandled;
}

double TuningLine::storedStepValue(int step) const
{
    ScaleHandle& active = plug.activeScale();
    std::lock_guard<Scale> lock(*active);
    // The scale is locked while it is read. Steps outside 1..octsize read as 0.5, and the stored
    // value's index is step - 1.
    return step >= 1 && step <= active->definition.octsize ? active->stepSliderValue(step - 1) : 0.5;
}

CMouseEventResult TuningLine::onMouseDown(CPoint& where, int32_t buttons)
{
    CPoint local(where.x - size.left, where.y - size.top);
    return pressMarkers(local, buttons);
}

CMouseEventResult TuningLine::onMouseMoved(CPoint& where, int32_t buttons)
{
    // Moves with no drag, a tonic press or the left button up change nothing.
    if (dragStep <= 0 || !(buttons & kLButton)) return kMouseEventHandled;
    lastDragButtons = buttons;
    const CPoint local(where.x - size.left, where.y - size.top);
    const int32_t modifiers = buttons & dragModifierMask();
    if (modifiers != dragModifiers) {
        // A modifier changed: start again from here so the marker does not
        // jump; the alternate one starts over from the stored ratio.
        anchor = local;
        // The XOR gives the modifier bits that changed. If the alternate modifier is among them,
        // the drag restarts from the stored ratio; otherwise it continues from the current value,
        // so the marker does not jump.
        anchorValue = ((modifiers ^ dragModifiers) & altModifier) ? storedStepValue(dragStep) : getValue();
        dragModifiers = modifiers;
        dragReanchored();
    }
    double units = dragUnits(anchor, local);
    // Without movement no gesture begins, so a plain click never calls beginEdit.
    if (units == 0) return kMouseEventHandled;
    if (!gestureBegun) {
        beginEdit();
        gestureBegun = true;
        clicks.moved();  // a drag keeps the selection as it is
    }
    const bool fine = (buttons & fineModifier) != 0;
    // The fine modifier flips the default, so with fineByDefault on, holding it gives full-speed
    // moves. A fine move counts a tenth as much.
    if (fine != fineByDefault) units *= 0.1;
    const double factor = data.unitsPerRatioLog == 0 ? 1.0 : std::exp(units / data.unitsPerRatioLog);
    // The new ratio is the anchor's ratio times the factor, normalised again and clamped into 0..1
    // before setValue.
    const double value = normalisedRatio(ratioOfNormalised(anchorValue) * factor);
    setValue(float(std::clamp(value, 0.0, 1.0)));
    if (listener) listener->valueChanged(this);
    // Rescans, so the next draw reads the scale after the listener's change.
    invalidate(true);
    return kMouseEventHandled;
}

CMouseEventResult TuningLine::onMouseUp(CPoint& /*where*/, int32_t /*buttons*/)
{
    // The drag ends before the release reaches the click logic.
    endMarkerDrag();
    if (selection) clicks.release(*selection);
    return kMouseEventHandled;
}

void TuningLine::forgetPress()
{
    endMarkerDrag();
    // The choice a click defers to its release is dropped with the press.
    clicks.moved();
}

void TuningLine::endMarkerDrag()
{
    if (dragStep > 0) {
        // endEdit runs only after a beginEdit, so the two always pair up.
        if (gestureBegun) endEdit();
        setTag(savedTag);
        setPointerVisible(true, true);
        setDirty(true);
    }
    dragStep = -1;
    gestureBegun = false;
}

}  // namespace rareri
