#pragma once
// The large graph of the active scale: the tuning line stretched into bands
// (macro adjustments, steps, harmonics or a measure scale, the reference
// scale, a scroll and zoom bar), zoomable down to 10 units across and
// scrollable. Pointing at a band fills the graph tooltip. The circle graph
// derives from it.

#include "master/editor/Graphs/TuningLine.h"

#include <cJSON.h>

namespace rareri {

class GraphTooltip;

// Which harmonics the editor shows.
struct HarmonicSettings {
    std::vector<bool> numbers = std::vector<bool>(99, false);  // harmonic n + 1
    int type = 0;                                              // 0 harmonics, 1 sub-harmonics, 2 both
    bool periodReduced = true;
    bool followAdjustments = true;
};

class LineGraph : public TuningLine {
public:
    // Band tops from the view's top.
    static constexpr float kBandA = 16, kBandB = 41, kBandC = 66, kBandD = 91, kBandDBottom = 116, kBandE = 122,
                           kBandEBottom = 135;

    LineGraph(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font, Plug& plug,
              const float* labelWidths, float labelHeight);

    void setHarmonics(const HarmonicSettings& settings);
    // The editor's harmonic list (the steps it shows harmonics for, pinned,
    // played or selected); without one the graph lists the harmonics of the
    // tonic and the pinned steps itself.
    void setHarmonicSource(std::function<std::vector<Harmonic>()> source) { harmonicSource = std::move(source); }
    void setShowMeasureScale(bool on);
    // The steps whose harmonics the editor shows (pinned, played or
    // selected): their triangles light. Steps outside 0..2047 are ignored.
    void setHighlightedSteps(const std::vector<int>& steps);
    void setTooltip(GraphTooltip* tip) { tooltip = tip; }
    // Whether the editor has an edit gesture open (a value being typed or
    // dragged): pointing then changes nothing, so the read-out keeps the
    // step the gesture edits.
    void setGestureOpen(std::function<bool()> open) { gestureOpen = std::move(open); }
    // Zoom 1, scroll 0.
    void resetView();
    // Any thread may ask; the values are clamped and applied in the next rebuild.
    void requestZoom(double zoom);
    void requestScroll(double scroll);

    // View state "LineGraph": {"scroll", "zoom"}; stored values are bounded.
    virtual void writeViewState(cJSON* state) const;
    virtual void readViewState(const cJSON* state);

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    void forgetPress() override;
    CMouseEventResult onMouseExited(CPoint& where, int32_t buttons) override;
    // The pointer's moves fill the graph tooltip.
    bool wantsHoverMoves() const override { return true; }
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "LineGraph" || TuningLine::isTypeOf(name); }

    double zoom() const { return zoomNow; }
    double scroll() const { return scrollNow; }
    double maximumZoom() const { return zoomLimit; }
    const std::vector<HarmonicMarker>& harmonicMarkerList() const { return harmonics; }
    const std::vector<Harmonic>& harmonicEntries() const { return harmonicList; }
    Ticks ticks() const { return tickMarks; }
    // Whether a step's triangle lights (its harmonics show).
    bool highlighted(int step) const;

protected:
    LineView lineView() const override;
    void rebuild() override;
    void drawContent(CDrawContext* context) override;
    float markerTop() const override { return kBandB; }
    float markerBottom() const override { return kBandC; }
    float referenceTop() const override { return kBandD; }
    float referenceBottom() const override { return kBandDBottom; }
    // Held inside the view at zoom 1, and while zoomed only at the end the
    // view is scrolled to; otherwise moving with the content.
    float drawnCentre(float x, float half) const override;
    double dragUnits(const CPoint& from, const CPoint& to) const override;
    int32_t dragModifierMask() const override;
    // In band A: across from the step to its adjusted place, down to band B.
    void drawAdjustment(ShapeBatch& shapes, const StepMarker& marker, uint32_t colour) override;
    void rebuildHarmonics();
    // The harmonics of the tonic and the pinned steps, by the settings.
    void listHarmonics();
    void keepDraggedStepVisible();
    void drawBands(CDrawContext* context);
    void drawHarmonics(CDrawContext* context);
    void drawMeasureScale(CDrawContext* context);
    void drawScrollBar(CDrawContext* context);
    int harmonicAt(float x) const;
    int referenceMarkerAt(float x) const;
    std::optional<std::vector<bool>> highlightedSteps;
    // The steps they were last made from: the editor hands the same ones on
    // every idle step, and those make nothing anew.
    std::vector<int> highlightedFrom;
    virtual void pointerOver(const CPoint& local);
    // True while an edit gesture is open: the pointer then shows nothing new.
    bool pointingIgnored() const;

    HarmonicSettings harmonicSettings;
    std::function<std::vector<Harmonic>()> harmonicSource;
    std::vector<Harmonic> harmonicList;
    std::vector<double> harmonicValues;
    std::vector<HarmonicMarker> harmonics;
    std::vector<StepMarker> referenceMarkers;
    Axis ownAxis;
    double zoomNow = 1, zoomLimit = 1, scrollNow = 0;
    double zoomTarget = 1;
    std::optional<double> zoomRequest, scrollRequest;
    Ticks tickMarks;
    bool showMeasureScale = false;
    bool overHarmonics = false;
    bool barDrag = false, barZoom = false;
    float barY = 0;
    GraphTooltip* tooltip = nullptr;
    std::function<bool()> gestureOpen;
};

}  // namespace rareri
