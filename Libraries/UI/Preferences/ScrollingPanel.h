#pragma once
// The base of the preference panels: a control whose rows may be taller
// than itself. Its value is the scroll position (0 top .. 1 bottom); the
// wheel moves it, and when the content is taller than the control a scroll
// bar 13 wide on the right (black, framed 0xFF3A3A3A, thumb in the accent
// colour) shows it; a press in the bar scrolls to the point and a drag
// follows the pointer.

#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/kit/CControl.h"

#include <string>

class ScrollingPanel : public CControl {
public:
    static constexpr CCoord kScrollBarWidth = 13;

    ScrollingPanel(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font);

    // The vertical axis moves the scroll position by a tenth per notch.
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come: the bar no longer follows the
    // pointer.
    void forgetPress() override;

    // The scroll position that puts the bar's thumb at the point's height.
    void scrollToPoint(const CPoint& where);
    // The panel's rows, all of them, in units.
    virtual CCoord contentHeight() const = 0;
    bool scrollBarShown() const { return contentHeight() > size.height(); }
    // How far the rows are moved up now.
    CCoord scrollShift() const;

protected:
    // A press in the scroll bar: scrolls there and starts following the
    // pointer; false when the point is elsewhere.
    bool pressScrollBar(const CPoint& where);
    void drawScrollBar(CDrawContext* context);
    // The width rows may use (the scroll bar's taken off).
    CCoord rowsRight() const { return size.right - (scrollBarShown() ? kScrollBarWidth : 0); }
    // Text in a box relative to the panel's top-left, clipped to nothing:
    // callers draw only rows that lie inside the panel.
    void drawText(CDrawContext* context, const CRect& box, const std::string& text, int align, float fontSize,
                  uint32_t colour);
    void fillBox(CDrawContext* context, const CRect& box, uint32_t argb);
    bool rowVisible(CCoord top, CCoord height) const;

    const stbtt_fontinfo* font;
    bool scrollDragging = false;
};
