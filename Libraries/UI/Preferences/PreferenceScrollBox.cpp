#include "Libraries/UI/Preferences/PreferenceScrollBox.h"

#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>

PreferenceScrollBox::PreferenceScrollBox(const CRect& rect, CFrame* frame, long, CControlListener*)
    : CGViewContainer(rect, frame)
{
    setTransparency(true);
}

void PreferenceScrollBox::setMargins(float, float top, float, float bottom)
{
    marginTop = top;
    marginBottom = bottom;
}

float PreferenceScrollBox::updateContentHeight()
{
    CCoord bottom = 0;
    for (CView* child : children) bottom = std::max(bottom, child->getViewSize().bottom - shifted);
    contentHeight = float(bottom) + marginBottom;
    return contentHeight;
}

void PreferenceScrollBox::applyScrollY()
{
    updateContentHeight();
    scrollY = requestedY.load();
    const float target = -std::round(scrollY * scrollRange());
    lastShift = target - shifted;
    if (lastShift == 0) return;
    for (CView* child : children) {
        CRect r = child->getViewSize();
        r.offset(0, lastShift);
        child->setViewSize(r);
        CRect m = child->getMouseableArea();
        m.offset(0, lastShift);
        child->setMouseableArea(m);
    }
    shifted = target;
    setDirty();
}

CRect PreferenceScrollBox::thumbRect() const
{
    const float range = scrollRange();
    if (range <= 0) return {};
    const float h = float(size.height());
    const float thumb = std::max(20.0f, h * h / contentHeight);
    const float top = (h - thumb) * scrollY;
    return CRect(size.right - kBarWidth, size.top + top, size.right, size.top + top + thumb);
}

void PreferenceScrollBox::drawRect(CDrawContext* context, const CRect& updateRect)
{
    applyScrollY();
    CGViewContainer::drawRect(context, updateRect);
    const CRect thumb = thumbRect();
    if (!hidden && thumb.height() > 0) {
        context->setFillColor(CColor{22, 46, 64, 255});
        context->fillRect(thumb);
    }
}

CMouseEventResult PreferenceScrollBox::onMouseDown(CPoint& where, int32_t buttons)
{
    const CRect thumb = thumbRect();
    if ((buttons & kLButton) && where.x >= size.right - kBarWidth && thumb.height() > 0) {
        draggingThumb = true;
        dragOffset = thumb.pointInside(where) ? where.y - thumb.top : thumb.height() / 2;
        return onMouseMoved(where, buttons);
    }
    return CGViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult PreferenceScrollBox::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (!draggingThumb) return CGViewContainer::onMouseMoved(where, buttons);
    const CRect thumb = thumbRect();
    const float travel = float(size.height() - thumb.height());
    if (travel > 0) setScrollY(float(where.y - dragOffset - size.top) / travel);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult PreferenceScrollBox::onMouseUp(CPoint& where, int32_t buttons)
{
    if (!draggingThumb) return CGViewContainer::onMouseUp(where, buttons);
    draggingThumb = false;
    return kMouseEventHandled;
}

bool PreferenceScrollBox::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    if (hidden) return false;
    // A child that takes the wheel (a value field, a menu) keeps it.
    if (wheelToChildren(where, distance, buttons)) return true;
    updateContentHeight();
    const float range = scrollRange();
    if (range <= 0) return false;
    // From the position asked for last, so that steps between two drawing
    // passes add up.
    setScrollY(requestedY.load() - distance * kWheelStep / range);
    invalid();
    return true;
}

bool PreferenceScrollBox::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    return axis == kMouseWheelAxisY && onWheel(where, distance, buttons);
}

bool PreferenceScrollBox::wheelToChildren(const CPoint& where, float distance, int32_t buttons)
{
    return CGViewContainer::onWheel(where, kMouseWheelAxisY, distance, buttons);
}
