#pragma once
// The framework's value sliders.
// - nFader: a slider whose drag is relative to where it was pressed (the
//   pointer is hidden and comes back where the drag began), finer with the
//   fine modifier, snapping to markers with the alternate modifier (or
//   without it, as chosen), with an optional centre detent that holds the
//   value at the middle over a fifth of the travel. The handle shows the
//   value the editor sets back, not the one being dragged.
// - nFaderH: the horizontal fader with the centre detent.
// Values run from 0 to 1.

#include "Libraries/UI/Widgets/Base/CHighlightControl.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CSlider.h"
#include "Platform/kit/ControlStyles.h"

#include <vector>

// The positions of a markers text: decimal numbers separated by ',';
// repeated separators count as one, a trailing ',' adds a 0, an empty text
// gives one 0 and no text none. Text that is no number reads as 0.
std::vector<float> parseMarkers(const char* text);
// The index of the marker nearest to q (ties to the first); 0 when none is
// nearer than 1.
size_t nearestMarker(const std::vector<float>& markers, float q);

class nFader : public CSlider, public CHighlightControl, public nControlMouse, public nCanMIDILearn {
public:
    // Drag mode bits: a drag, fine, alternate, and a drag begun with the
    // right button or the Apple key.
    static constexpr int kDragBit = 2, kFineBit = 0x10, kAltBit = 0x40, kRightBit = 0x80;
    static constexpr float kZoomFactor = 10;

    // vertical: the value rises upwards; otherwise to the right.
    nFader(const CRect& rect, CControlListener* listener, int32_t tag, const char* markersText, CBitmap* handle,
           bool vertical, bool centreDetent, bool markersNeedAlt, CBitmap* learnHandle);
    ~nFader() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    // A drag whose release will not come (a modal view took the events)
    // ends as at its release: gesture ended, pointer shown back where the
    // drag began.
    void forgetPress() override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using CSlider::onWheel;
    // Stores the value and the value shown.
    void setValue(float v) override;
    bool isTypeOf(std::string_view name) const override { return name == "nFader" || CSlider::isTypeOf(name); }

    // During a drag: outside the frame the pointer goes back to the press
    // point and the drag continues from the current value; true then.
    virtual bool keepPointerInside(const CPoint& where);
    void scaleTravel(float factor) { travelPixels *= factor; }

    float getShownValue() const { return shownValue; }
    bool isVertical() const { return (style & kVertical) != 0; }
    // The buttons of the drag in progress (0 when none).
    int getDragMode() const { return dragMode; }

protected:
    int dragModeOf(int32_t buttons) const;
    // Where the handle stands along the travel (0..1): what a press and the
    // return from the frame's edge anchor the drag on. The kit value here.
    virtual float handleAlongTravel() const { return value; }
    // The value the pointer's position gives in the current drag.
    float dragTarget(const CPoint& where) const;
    // Ends the drag in progress, if any: the release's work.
    void endDrag();

    float startValue = 0;
    float anchorX = 0;
    float anchorY = 0;
    float shownValue = 0;
    int dragMode = 0;
    bool centreDetent;
    bool markersNeedAlt;
    bool dragging = false;
    std::vector<float> markers;
    CPoint downPoint;
    CBitmap* handleBitmap;
    CBitmap* learnHandleBitmap;
    float travelPixels;
};

class nFaderH : public nFader {
public:
    nFaderH(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* handle)
        : nFader(rect, listener, tag, nullptr, handle, false, true, true, nullptr)
    {}
    bool isTypeOf(std::string_view name) const override { return name == "nFaderH" || nFader::isTypeOf(name); }
};
