#pragma once
// The steps of one period of the active scale as markers on an axis in the
// editor's interval unit. A click selects a step, dragging a marker retunes
// it (reported as the tuning table's ratio row 2000 + step, so the editor's
// value handling makes the edit), a double click inserts a step there and a
// right click removes the selected steps, both as records for the engine.
// The line graph and the circle graph derive from it and replace its
// geometry. UI thread only: events and drawing share it.

#include "master/editor/Graphs/GraphData.h"
#include "master/editor/Graphs/GraphGeometry.h"
#include "master/editor/Graphs/Paint.h"
#include "master/editor/Graphs/StepSelection.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CControl.h"

#include <functional>
#include <string>
#include <vector>

namespace rareri {

class Plug;

class TuningLine : public CControl, public nControlMouse {
public:
    // labelWidths: the widths of "T", "1".."2047" and "P" at the small size.
    TuningLine(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font, Plug& plug,
               const float* labelWidths, float labelHeight);

    // The scale, the measure or the geometry changed; rescan: read the scale again.
    void invalidate(bool rescanScale);
    void setShowMacroAdjustments(bool on);
    void setFineByDefault(bool on) { fineByDefault = on; }
    // The tuning table's selection (table steps: 0 tonic .. N period); null:
    // there is no table, and clicks select nothing.
    void setSelection(StepSelection* table) { selection = table; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come (a modal view took the events): a
    // marker drag ends as at its release, without the release's click.
    void forgetPress() override;
    bool isTypeOf(std::string_view name) const override { return name == "TuningLine" || CControl::isTypeOf(name); }

    // The tag its help text is under: its own, also while a drag lends it
    // the dragged step's RATIO tag.
    int32_t helpTag() const { return dragStep > 0 ? savedTag : getTag(); }

    // For tests and the benchmark.
    void rebuildNow();
    const std::vector<StepMarker>& stepMarkerList() const { return markers; }
    const GraphData& graphData() const { return data; }
    int draggedStep() const { return dragStep; }
    // The buttons and modifiers of the drag's last move.
    int32_t dragButtons() const { return lastDragButtons; }

protected:
    virtual LineView lineView() const;
    virtual void rebuild();
    virtual void drawContent(CDrawContext* context);
    // The band the step markers and labels use (view coordinates).
    virtual float markerTop() const { return 1; }
    virtual float markerBottom() const { return float(getHeight()) - 1; }
    // The band of the reference scale's markers.
    virtual float referenceTop() const { return markerTop(); }
    virtual float referenceBottom() const { return markerBottom(); }
    // The step under a point (view-local coordinates), -1 for none: over
    // its label or dot as drawn.
    virtual int markerAt(float x, float /*y*/) const { return stepAtX(x, true); }
    // The step whose label or dot box holds x: as drawn (asDrawn), or centred
    // on the marker itself.
    int stepAtX(float x, bool asDrawn) const;
    // Where a label or dot half wide is drawn for a marker at x: kept inside
    // the view.
    virtual float drawnCentre(float x, float half) const;
    // The text a step's label shows: "T", "P" or its number.
    static std::string labelText(int step, int count);
    // The step whose macro-adjustment dot lies under x, -1 for none (or
    // without macros).
    int adjustedMarkerAt(float x) const;
    // The modifiers whose change re-anchors a marker drag: the fine one
    // here; the graphs add the alternate one, which restarts the drag from
    // the step's stored ratio.
    virtual int32_t dragModifierMask() const;
    // A drag started again from the pointer's place (a modifier changed).
    virtual void dragReanchored() {}
    // The axis value at a local x, for inserting steps.
    virtual double valueAtX(float x, float y) const;
    // Units a pointer movement of dx points (and dy) is worth.
    virtual double dragUnits(const CPoint& from, const CPoint& to) const;
    void drawStepMarkers(CDrawContext* context, const std::vector<StepMarker>& list, bool reference);
    // A step's macro adjustment: a line from the step to its adjusted place
    // and a dot there.
    virtual void drawAdjustment(ShapeBatch& shapes, const StepMarker& marker, uint32_t colour);
    float labelWidth(int step, int count) const;
    // Half the box a marker's label or dot is drawn in.
    float markerHalfWidth(const StepMarker& marker, int count) const;
    // Half the box a label's text is drawn in: its width or its drawn text's,
    // whichever is wider, plus the margin that keeps it inside the view.
    float labelHalfWidth(const std::string& text, float width) const;
    static constexpr float kLabelEdgeMargin = 2;
    bool isSelected(int step) const;
    // Reads the table's selection once for a drawing or a press.
    void readSelection();
    // The steps of the markers in their order along the view.
    virtual std::vector<int> markerOrder() const;
    // Alt with the reset modifier on a marker: a typed value (the circle graph's).
    virtual bool openValueEntry(int /*step*/) { return false; }
    // Press on the markers: selection, insert, remove, drag start.
    CMouseEventResult pressMarkers(CPoint& local, int32_t buttons);
    // Ends a marker drag: gesture ended, the view's own tag back, pointer shown.
    void endMarkerDrag();
    // A new step of the value at index position (after step `position`).
    void postInsert(double value, int position);
    // The step's position on the ±20-octave axis as the scale holds it.
    double storedStepValue(int step) const;
    void postRemoveSelected();

    Plug& plug;
    const stbtt_fontinfo* font;
    const float* labelWidths;
    float labelHeight;
    GraphData data;
    Axis axis;
    std::vector<StepMarker> markers;
    bool dirty = true;
    bool rescan = true;
    bool showAdjustments = true;
    bool fineByDefault = false;
    StepSelection* selection = nullptr;
    std::vector<bool> selectedSteps;
    SelectionClicks clicks;

    // Drag of a step marker.
    int dragStep = -1;
    int32_t lastDragButtons = 0;
    CPoint anchor;
    double anchorValue = 0.5;
    double dragRange = 0;
    int32_t dragModifiers = 0;
    int32_t savedTag = 0;
    bool gestureBegun = false;
};

}  // namespace rareri
