#pragma once
// The editor's resize corner: while a button is held, each move reports the
// horizontal movement in pixels since the last one under the box's tag (the
// editor then reads the pointer and resizes); the release reports the last
// piece. Over it the pointer shows horizontal resizing. It draws a grip of
// four diagonal strokes; disabled, it draws nothing and takes presses
// without reporting.

#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CControl.h"

class nResizeBox : public CControl, public nCanDisable {
public:
    nResizeBox(const CRect& rect, CControlListener* listener, int32_t tag) : CControl(rect, listener, tag) {}

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come, or a box disabled under its
    // press: the drag ends without a last report.
    void forgetPress() override { dragging = false; }
    void setDisabled(bool on) override;
    CMouseEventResult onMouseEntered(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nResizeBox" || CControl::isTypeOf(name); }

private:
    // Reports the horizontal movement from lastX to x.
    void reportMoveTo(CCoord x);

    int lastX = 0;
    bool dragging = false;
};
