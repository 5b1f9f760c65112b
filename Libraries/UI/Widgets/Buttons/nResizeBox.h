#pragma once
// The editor's resize handle: while it is dragged with the left button,
// every move is reported to the listener (the editor then reads the pointer
// and resizes); it draws three diagonal grip lines.

#include "Platform/kit/CControl.h"

class nResizeBox : public CControl {
public:
    nResizeBox(const CRect& rect, CControlListener* listener, int32_t tag) : CControl(rect, listener, tag) {}

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nResizeBox" || CControl::isTypeOf(name); }

private:
    bool dragging = false;
};
