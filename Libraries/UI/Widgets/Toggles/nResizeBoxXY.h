#pragma once
// The editor's corner for resizing in both directions: while a button is
// held, each move reports the horizontal movement in pixels under the box's
// tag, then the vertical movement under the y tag.

#include "Platform/kit/CControl.h"

class nResizeBoxXY : public CControl {
public:
    nResizeBoxXY(const CRect& rect, CControlListener* listener, int32_t tag, int32_t yTag)
        : CControl(rect, listener, tag), yTag(yTag)
    {}

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nResizeBoxXY" || CControl::isTypeOf(name); }

private:
    int lastX = 0;
    int lastY = 0;
    int32_t yTag;
};
