#pragma once
// The mouse and wheel handling that sliders and knobs share: a press begins
// an edit (a Control click resets to the default instead), dragging moves
// the value to what the pointer's place gives, the release ends the edit,
// and the wheel steps the value.

#include "Platform/kit/CControl.h"

class CValueDragControl : public CControl {
public:
    using CControl::CControl;

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A drag whose release will not come ends as at its release.
    void forgetPress() override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;

protected:
    // The value of a drag to where (before clamping).
    virtual float dragValue(const CPoint& where, int32_t buttons) const = 0;
    // Whether the press itself moves the value to the pointer.
    virtual bool pressSetsValue(int32_t) const { return false; }

    CPoint dragStart;
    float dragStartValue = 0;
};
