#pragma once
// The preference page's vertical scroll container: its children move up
// and down as a whole to show content taller than the box; the wheel
// scrolls by rows, dragging the thumb at the right edge scrolls with the
// pointer. A requested position is applied by the next drawing pass.
// It keeps to the calls the page makes, so the page can stand on the table
// family's scroll box instead once that is in the framework.

#include "Libraries/UI/Widgets/Base/CGViewContainer.h"

#include <algorithm>
#include <atomic>

class CControlListener;

class PreferenceScrollBox : public CGViewContainer {
public:
    static constexpr float kWheelStep = 22, kBarWidth = 8;

    PreferenceScrollBox(const CRect& rect, CFrame* frame, long tag, CControlListener* listener);

    void setMargins(float left, float top, float right, float bottom);
    // Any thread: the fraction 0..1 is applied by the next drawing pass.
    void setScrollY(float fraction) { requestedY = std::clamp(fraction, 0.0f, 1.0f); }
    float getScrollY() const { return scrollY; }
    // Moves the children to the requested fraction.
    virtual void applyScrollY();
    float updateContentHeight();
    // How far the content reaches beyond the box (0 when it fits).
    float scrollRange() const { return std::max(0.0f, contentHeight - float(size.height())); }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    // The frame's form: the vertical wheel goes to the form above.
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "PreferenceScrollBox" || CGViewContainer::isTypeOf(name);
    }
    bool isDraggingThumb() const { return draggingThumb; }

protected:
    CRect thumbRect() const;
    // The wheel to the child under the pointer.
    bool wheelToChildren(const CPoint& where, float distance, int32_t buttons);
    // The vertical shift applied by the last applyScrollY.
    float lastShift = 0;

private:
    float contentHeight = 0;
    float scrollY = 0;
    std::atomic<float> requestedY{0};
    float marginTop = 0, marginBottom = 0;
    float shifted = 0;
    bool draggingThumb = false;
    CCoord dragOffset = 0;
};
