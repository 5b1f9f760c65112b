#pragma once
// One period of the active scale as a ring: the tonic at 12 o'clock and the
// steps clockwise by their size, compared inside the ring with the shown
// harmonics, a measure scale or the reference scale. Steps are dragged
// around the ring; the chooser line along the bottom picks the comparison.
// The ring is centred in the view; its ticks end above the chooser line.
// Pointing at it reveals labels; it leaves the graph tooltip to the table's
// selected step.

#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Graphs/Paint.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"

#include <array>
#include <functional>
#include <memory>

namespace rareri {

class CircleGraph : public LineGraph, public nCanMouseoverTooltip {
public:
    static constexpr float kChooserHeight = 15;

    CircleGraph(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font, Plug& plug,
                const float* labelWidths, float labelHeight);

    // 0 harmonics, 1 measure scale, 2 reference scale.
    void setInnerCircleMode(int mode);
    int innerCircleMode() const { return innerMode; }
    void setCircumferenceIsPeriod(bool on);
    bool circumferenceIsPeriod() const { return periodCircle; }
    // 0 step numbers, 1 values (or ratios with valueDisplay 0), 2 the
    // difference from the nearest item of the inner circle.
    void setLabelModes(int labels, int referenceLabels, bool values);

    // Opens a typed entry over a step's label: its box (in the parent's
    // coordinates), the table row's tag, the step's value and its saved one.
    using ValueEntry = std::function<bool(const CRect& box, int tag, double value, double saved)>;
    void setValueEntry(ValueEntry entry) { valueEntry = std::move(entry); }

    // "CircleGraph": {"circumferenceIsPeriod"}.
    void writeViewState(cJSON* state) const override;
    void readViewState(const cJSON* state) override;

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    // Nothing stays pointed at: no hovered step, reference step or
    // harmonic, and the inner disc's triangles go.
    CMouseEventResult onMouseExited(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint&, CMouseWheelAxis, float, int32_t) override { return false; }
    bool onWheel(const CPoint&, float, int32_t) override { return false; }
    bool isTypeOf(std::string_view name) const override { return name == "CircleGraph" || LineGraph::isTypeOf(name); }

    // The whole reference name, while the chooser line shows it shortened
    // and the pointer is over it.
    bool wantsMouseoverTooltip() override;
    long getMouseoverTooltipTag() override;

    // Arc lengths of the markers (0 .. 2 pi R), for tests.
    struct RingMarker {
        double arc = 0;
        int step = 0;
        std::string label;
        // How far the macros move the step along the ring (0: not at all).
        double adjustmentArc = 0;
        // The label's text width, measured once per rebuild.
        float labelWidth = 0;
    };
    const std::vector<RingMarker>& ringMarkers() const { return ring; }
    const std::vector<RingMarker>& referenceRingMarkers() const { return referenceRing; }

protected:
    void rebuild() override;
    void drawContent(CDrawContext* context) override;
    void pointerOver(const CPoint& local) override;
    double dragUnits(const CPoint& from, const CPoint& to) const override;
    void dragReanchored() override;
    // The step whose dot lies under the point; at 12 o'clock the period
    // (it is dragged there), see ringStepAt.
    int markerAt(float x, float y) const override { return ringStepAt(x, y, true); }
    double valueAtX(float x, float y) const override;
    std::vector<int> markerOrder() const override;
    // Alt with the reset modifier on a step while values label the steps.
    bool openValueEntry(int step) override;

private:
    // The axis the ring is drawn on: widened by the reference scale while
    // the inner circle shows it.
    const Axis& usedAxis() const;
    double arcOf(double value) const;
    // The step whose dot on the ring lies under the point, -1 for none;
    // where the tonic and the period share a place, the period when asked.
    int ringStepAt(float x, float y, bool periodOverTonic) const;
    double angleAt(float x, float y) const;
    // The arc (0 .. 2 pi R) of the direction of the point from the centre.
    double arcAt(float x, float y) const;
    std::string stepLabel(int step) const;
    std::string referenceLabel(int step) const;
    // The measure scale's tick step in units (ticks at least 5 points apart).
    double measureStep() const;
    // The scale has a step at the value (equal ratios within a millionth).
    bool scaleHasValue(double value) const;
    void drawChooser(CDrawContext* context);
    // The ring around the centre (cx, cy): an anti-aliased outline from a
    // cached image of the ring's square, made again when that square or the
    // display's density changes.
    void drawRing(CDrawContext* context, double cx, double cy);
    void hoverHarmonic(const CPoint& local);
    // A press inside the inner disc in harmonics mode: the reset modifier
    // hides every step's harmonics, a press at the disc's edge toggles the
    // harmonics of the step on the ring beyond it. True when it was inside.
    bool pressInnerDisc(const CPoint& local, int32_t buttons);
    void drawHarmonicStepMarks(CDrawContext* context);
    void spoke(ShapeBatch& shapes, double arc, float inner, float outer, uint32_t colour, float opacity = 1);
    // A step's macro adjustment: an arc inside the ring from the step to its
    // adjusted place (the whole ring at most), a line out to the ring there
    // and a dot.
    void adjustmentArc(ShapeBatch& shapes, const RingMarker& marker, uint32_t colour);
    // Arc length per unit of the ring.
    double arcPerUnit() const;

    ValueEntry valueEntry;
    std::unique_ptr<CDIB> ringImage;
    float ringImageSide = 0;
    int innerMode = 0;
    bool periodCircle = true;
    int labelMode = 0, referenceLabelMode = 0;
    bool valueLabels = true;
    std::vector<RingMarker> ring;
    std::vector<RingMarker> referenceRing;
    std::vector<double> harmonicArc;
    std::array<CRect, 3> chooser{};
    int hoveredStep = -1, hoveredReference = -1;
    // The entry of the harmonic list pointed at (its number shows), -1 none.
    int hoveredHarmonic = -1;
    bool nameShortened = false;
    bool overInnerDisc = false;
    // Angular drag: the angle the drag is at and the turns past 12 o'clock.
    double dragAngle = 0, anchorAngle = 0;
    int turns = 0;
};

}  // namespace rareri
