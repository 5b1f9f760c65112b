/*
 * Scrolls its content by moving child views rather than by offsetting the drawing. setScrollX and
 * setScrollY only store a requested fraction and raise a flag; drawRect applies the request
 * through applyScrollX and applyScrollY, which shift every child's rect and mouseable area by a
 * clamped, rounded amount, and then draws the bars. drawScrollBars decides whether each bar shows,
 * and a change raises the flag again so the next pass works with the new range. Content size is
 * cached in contentWidth and contentHeight until resetScrollPosition clears it, and a positive
 * scrollStepY snaps vertical positions to whole steps. The box also hosts popup menus as children,
 * handles the wheel and bar drags, and cancels held presses.
 */
#include "Libraries/UI/Widgets/Tables/nScrollBox.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/TablePress.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CTextEdit.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps NaN, as from 0/0 on an empty range, to 0.
float clamp01(float f) { return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

// The add-row marker is not moved by horizontal scrolling.
bool isInsertMarker(const CView* view) { return view->isTypeOf("nTableInsert"); }

}  // namespace

nScrollBox::nScrollBox(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, bool horizontalScrolling,
                       bool verticalScrolling)
    : nPage(rect, frame, tag, 0), horizontalScrolling(horizontalScrolling), verticalScrolling(verticalScrolling),
      listener(listener)
{
    setTransparency(true);
}

bool nScrollBox::hasChild(const CView* view) const
{
    // A null view is never a child.
    return view && std::find(children.begin(), children.end(), view) != children.end();
}

nScrollBox::Bar nScrollBox::barAt(const CPoint& where) const
{
    const auto w = CCoord(scrollBarWidth);
    // Each bar claims a strip scrollBarWidth wide along the right or bottom edge, in the parent's
    // coordinates; in the corner the vertical bar wins.
    if (verticalBarShown && where.x > size.right - w) return Bar::vertical;
    if (horizontalBarShown && where.y > size.bottom - w) return Bar::horizontal;
    return Bar::none;
}

void nScrollBox::removeScrolledView(CView* view)
{
    // Removes every copy of the view from the list.
    scrolledViews.erase(std::remove(scrolledViews.begin(), scrolledViews.end(), view), scrolledViews.end());
}

bool nScrollBox::scrollToViewX(CView* view)
{
    if (!hasChild(view)) return false;
    updateContentWidth();
    const float range = contentWidth - float(getWidth()) + verticalBarWidth() - marginLeft;
    // The offset is measured from the first child's left edge, so a view at the content's start
    // scrolls to 0.
    setScrollX(clamp01(float(view->getViewSize().left - children.front()->getViewSize().left) / range));
    return true;
}

bool nScrollBox::scrollToViewY(CView* view)
{
    if (!hasChild(view)) return false;
    updateContentHeight();
    setScrollY(clamp01(float(view->getViewSize().top - children.front()->getViewSize().top) / scrollRangeY()));
    return true;
}

float nScrollBox::scrollRangeY() const
{
    // Without steps, the range is the content height minus the visible height, plus the bar width,
    // minus the top margin.
    if (scrollStepY <= 0) return contentHeight - float(getHeight()) + horizontalBarWidth() - marginTop;
    // With steps, the hidden height is rounded up to whole steps: content 530, height 400, no bar
    // and step 50 give 130, then 3 * 50 = 150.
    const float hidden = std::max(0.0f, contentHeight - (float(getHeight()) - horizontalBarWidth()));
    return std::ceil(hidden / scrollStepY) * scrollStepY;
}

float nScrollBox::scrollStepFractionY()
{
    if (scrollStepY <= 0) return 0;
    updateContentHeight();
    const float range = scrollRangeY();
    // With a range of 150 and a step of 50, one step is 1/3; the result is 0 when there are no
    // steps or no range.
    return range > 0 ? scrollStepY / range : 0.0f;
}

float nScrollBox::reachedFractionY(float requested) const
{
    const float fraction = clamp01(requested);
    if (scrollStepY <= 0) return fraction;
    const float range = scrollRangeY();
    // Snaps to the nearest step: 0.4 of 150 is 60, which is 1.2 steps, rounded to 1, giving 50 /
    // 150 = 0.333.
    return range > 0 ? std::round(fraction * range / scrollStepY) * scrollStepY / range : 0.0f;
}

void nScrollBox::setMargins(float left, float top, float right, float bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
}

void nScrollBox::setScrollX(float fraction)
{
    // A store from any thread; the flag tells the next drawing pass to apply it.
    requestedX.exchange(fraction);
    scrollXChanged.set();
}

void nScrollBox::setScrollY(float fraction)
{
    requestedY.exchange(fraction);
    scrollYChanged.set();
}

float nScrollBox::updateContentWidth()
{
    // A non-zero cached width is reused. Only children whose hitTest accepts their own top-left
    // point are counted; with no counted child and no margin the width stays 0 and is measured
    // again on each call.
    if (contentWidth != 0) return contentWidth;
    CCoord right = 0;
    for (CView* child : children) {
        const CRect& r = child->getViewSize();
        if (child->hitTest(CPoint(r.left, r.top))) right = std::max(right, r.right);
    }
    contentWidth = float(right) + marginRight;
    return contentWidth;
}

float nScrollBox::updateContentHeight()
{
    if (contentHeight != 0) return contentHeight;
    CCoord bottom = 0;
    for (CView* child : children) {
        const CRect& r = child->getViewSize();
        if (child->hitTest(CPoint(r.left, r.top))) bottom = std::max(bottom, r.bottom);
    }
    contentHeight = float(bottom) + marginBottom;
    return contentHeight;
}

const CView* nScrollBox::lastContentChild() const
{
    // An open popup menu is not content; it is returned only when no other child comes before it.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (*child != openMenu) return *child;
    return children.back();
}

void nScrollBox::moveChild(CView* child, CCoord dx, CCoord dy)
{
    // The mouseable area moves with the rect so that hits follow the view.
    CRect r = child->getViewSize();
    r.offset(dx, dy);
    child->setViewSize(r, false);
    CRect m = child->getMouseableArea();
    m.offset(dx, dy);
    child->setMouseableArea(m);
}

void nScrollBox::applyScrollX()
{
    if (!scrollXChanged.take()) return;
    updateContentWidth();
    // The flag is already taken, so a request made while the bar is hidden is dropped.
    if (!horizontalBarShown || children.empty()) return;
    const float requested = requestedX.load();
    const float range = contentWidth - float(getWidth()) + verticalBarWidth() - marginLeft;
    float dx = (scrollX - requested) * range;
    const CRect& first = children.front()->getViewSize();
    const CRect& last = lastContentChild()->getViewSize();
    const float visibleRight = float(getWidth()) - verticalBarWidth();
    // The content's right edge plus marginRight stops at the visible right: if dx would leave that
    // edge 30 short, dx is raised by 30.
    if (dx < 0 && visibleRight > float(last.right) + dx + marginRight)
        dx += visibleRight - (float(last.right) + dx + marginRight);
    // The first child's left edge stops at marginLeft.
    if (dx > 0 && float(first.left) + dx - marginLeft > 0) dx -= float(first.left) + dx - marginLeft;
    dx = std::round(dx);
    if (dx == 0) return;
    for (CView* child : children)
        if (!isInsertMarker(child)) moveChild(child, dx, 0);
    for (CView* view : scrolledViews) moveChild(view, dx, 0);
    scrolledOffsetX += dx;
    // scrollX takes the request even when the clamps shortened the move.
    scrollX = clamp01(requested);
    invalid();
    setDirty(true);
}

float nScrollBox::shiftToY(float requested)
{
    updateContentHeight();
    if (!verticalBarShown || children.empty()) return 0;
    const float range = scrollRangeY();
    const CRect& first = children.front()->getViewSize();
    // Stepped: from where the content's top stands to the step asked for.
    if (scrollStepY > 0) return std::round(marginTop - float(first.top) - reachedFractionY(requested) * range);
    float dy = (scrollY - requested) * range;
    const CRect& last = lastContentChild()->getViewSize();
    const float visibleBottom = float(getHeight()) - horizontalBarWidth();
    if (dy < 0 && visibleBottom > float(last.bottom) + dy + marginBottom)
        dy += visibleBottom - (float(last.bottom) + dy + marginBottom);
    if (dy > 0 && float(first.top) + dy - marginTop > 0) dy -= float(first.top) + dy - marginTop;
    return std::round(dy);
}

// Previews the next shift without taking the flag.
float nScrollBox::pendingShiftY() { return scrollYChanged.isSet() ? shiftToY(requestedY.load()) : 0.0f; }

void nScrollBox::applyScrollY()
{
    if (!scrollYChanged.take()) return;
    lastDeltaY = 0;
    const float requested = requestedY.load();
    const float dy = shiftToY(requested);
    // A zero shift leaves scrollY and lastDeltaY as they were reset above.
    if (dy == 0) return;
    lastDeltaY = dy;
    for (CView* child : children) moveChild(child, 0, dy);
    // In steps, scrollY keeps the snapped fraction, so the thumb and the wheel continue from a
    // whole step.
    scrollY = reachedFractionY(requested);
    invalid();
    setDirty(true);
}

void nScrollBox::resetScrollPosition()
{
    // Clearing the caches makes the next call measure the content again; scrolledViews are moved
    // back by their horizontal offset.
    contentWidth = contentHeight = 0;
    scrollX = scrollY = 0;
    for (CView* view : scrolledViews) moveChild(view, -scrolledOffsetX, 0);
    scrolledOffsetX = 0;
}

void nScrollBox::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // The closed menu leaves first so it is not moved or drawn; scrolls apply before the children
    // draw, and the bars draw last, over them.
    dropClosedMenu();
    applyScrollX();
    applyScrollY();
    if (!hidden) CViewContainer::drawRect(context, updateRect);
    const CPoint saved = context->offset;
    context->offset.offset(size.left, size.top);
    drawScrollBars(context);
    context->offset = saved;
}

void nScrollBox::drawScrollBars(CDrawContext* context)
{
    updateContentWidth();
    updateContentHeight();
    const bool wasHorizontal = horizontalBarShown, wasVertical = verticalBarShown;
    // The horizontal test uses the vertical bar's width from the previous pass; a change in either
    // bar raises its flag so the next pass applies a range that counts the new bar.
    horizontalBarShown = horizontalScrolling && contentWidth > float(getWidth()) - verticalBarWidth();
    if (horizontalBarShown) drawHorizontalBar(context);
    verticalBarShown = verticalScrolling && contentHeight > float(getHeight()) - horizontalBarWidth();
    if (verticalBarShown) drawVerticalBar(context);
    if (horizontalBarShown != wasHorizontal) scrollXChanged.set();
    if (verticalBarShown != wasVertical) scrollYChanged.set();
}

// The thumbs are drawn in the box's own coordinates (the caller moved the
// context's offset to the box's corner).
void nScrollBox::drawHorizontalBar(CDrawContext* context)
{
    const float vb = verticalBarWidth();
    const float w = float(getWidth()), h = float(getHeight());
    // Example: width 300, no vertical bar and content 600 give f = 0.5 and track 292; at scrollX 1
    // the thumb spans 150 to 296 and is filled inset by 4, from 154 to 292.
    const float track = std::floor(w - 8 - vb);
    const float f = std::min(1.0f, std::max(minimumThumb, (w - vb) / contentWidth));
    const float x0 = 4 + (1 - f) * scrollX * track;
    const float x1 = x0 + f * track;
    context->setFillColor(colorFromWord(kThumbColour));
    context->fillRect(CRect(x0 + 4, h - float(scrollBarWidth) + 4, x1 - 4, h - 4));
}

void nScrollBox::drawVerticalBar(CDrawContext* context)
{
    const float hb = horizontalBarWidth();
    const float w = float(getWidth()), h = float(getHeight());
    // Unlike the horizontal track, the vertical track does not leave room for the other bar.
    const float track = std::floor(h - 8);
    const float f = std::min(1.0f, std::max(minimumThumb, (h - hb) / contentHeight));
    const float y0 = 4 + (1 - f) * scrollY * track;
    const float y1 = y0 + f * track;
    context->setFillColor(colorFromWord(kThumbColour));
    context->fillRect(CRect(w - float(scrollBarWidth) + 4, y0 + 4, w - 4, y1 - 4));
}

CView* nScrollBox::getViewAt(const CPoint& where, bool deep) const
{
    // Points on a bar return the box itself, so the box gets the press instead of a child below.
    if (barAt(where) != Bar::none) return const_cast<nScrollBox*>(this);
    return CViewContainer::getViewAt(where, deep);
}

void nScrollBox::setViewSize(const CRect& rect, bool invalidate)
{
    // A resize asks for the top-left position, applied at the next drawing pass.
    setScrollX(0);
    setScrollY(0);
    nPage::setViewSize(rect, invalidate);
}

CMouseEventResult nScrollBox::onMouseDown(CPoint& where, int32_t buttons)
{
    dropClosedMenu();
    const Bar bar = barAt(where);
    draggingVertical = bar == Bar::vertical;
    draggingHorizontal = bar == Bar::horizontal;
    // A press on a bar jumps the thumb to the pointer at once.
    if (draggingHorizontal || draggingVertical) return onMouseMoved(where, buttons);
    return nPage::onMouseDown(where, buttons);
}

CMouseEventResult nScrollBox::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (draggingHorizontal) {
        // The pointer is mapped across the track without clamping: 150 pixels into a 300-wide box
        // with no bar gives 146 / 292 = 0.5.
        setScrollX(float(where.x - size.left - 4) / (float(getWidth()) - verticalBarWidth() - 8));
        setDirty(true);
        return kMouseEventHandled;
    }
    if (draggingVertical) {
        setScrollY(float(where.y - size.top - 4) / (float(getHeight()) - 8));
        setDirty(true);
        return kMouseEventHandled;
    }
    return nPage::onMouseMoved(where, buttons);
}

CMouseEventResult nScrollBox::onMouseUp(CPoint& where, int32_t buttons)
{
    // Any release ends a bar drag.
    draggingHorizontal = draggingVertical = false;
    return nPage::onMouseUp(where, buttons);
}

void nScrollBox::forgetPress()
{
    // A cancelled press also ends a bar drag.
    draggingHorizontal = draggingVertical = false;
    nPage::forgetPress();
}

bool nScrollBox::forwardWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    if (hidden) return false;
    // forwardingWheel is set only while the base passes the wheel to the children.
    forwardingWheel = true;
    const bool handled = CViewContainer::onWheel(where, axis, distance, buttons);
    forwardingWheel = false;
    return handled;
}

bool nScrollBox::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool nScrollBox::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    // A box that scrolls neither way passes the wheel to its children.
    if (!horizontalScrolling && !verticalScrolling) return forwardWheel(where, axis, distance, buttons);
    // Only the X and Y axes scroll; any other axis is not handled.
    if (axis != kMouseWheelAxisX && axis != kMouseWheelAxisY) return false;
    // Scrolling ends a text entry in a cell: the field would move away
    // under the typing. The typed text is taken, as at any loss of focus.
    if (frame) {
        // The walk up from the focus view finds whether the focused view sits inside a direct
        // child of this box; entry ends only then.
        for (CView* focus = frame->getFocusView(); focus; focus = focus->getParentView()) {
            if (focus->getParentView() == this) {
                if (auto* field = dynamic_cast<CTextEdit*>(frame->getFocusView()))
                    field->confirm();
                else
                    frame->getFocusView()->looseFocus();
                break;
            }
        }
    }
    // Steps add up from a request still waiting for the drawing pass: wheel
    // events may come faster than frames.
    const float step = std::min((buttons & fineModifier) ? 0.001f : 0.1f, longestWheelStep(axis));
    // In steps, a notch moves one step, with or without the fine modifier.
    const float stepY = scrollStepY > 0 ? scrollStepFractionY() : step;
    // From scrollY 0.3, one notch down (distance 1) with a step of 0.1 asks for 0.2.
    if (axis == kMouseWheelAxisY)
        setScrollY(clamp01(scrollYChanged.isSet() ? requestedY.load() : scrollY) - distance * stepY);
    else
        setScrollX(clamp01(scrollXChanged.isSet() ? requestedX.load() : scrollX) - distance * step);
    setDirty(true);
    // The wheel counts as handled even when the position is already at an end.
    return true;
}

void nScrollBox::abandonPress()
{
    // The box forgets the holder before the cancel, so no later move or release is routed to it.
    if (!mouseDownView) return;
    CView* holder = mouseDownView;
    mouseDownView = nullptr;
    cancelHeldPress(holder);
}

CMouseEventResult nScrollBox::popupMenu(COptionMenu* menu, const CPoint& where)
{
    // Without a menu, nothing opens.
    if (!menu) return kMouseEventNotHandled;
    dropClosedMenu();
    // The menu is given a one-pixel rect at the press point, in the box's child coordinates.
    const CPoint local = toChild(where);
    const CRect at(local.x, local.y, local.x + 1, local.y + 1);
    menu->setViewSize(at, false);
    menu->setMouseableArea(at);
    // A menu that is already a child is reused rather than added twice.
    if (!hasChild(menu)) {
        menu->remember();
        addView(menu);
    }
    openMenu = menu;
    CPoint p = local;
    // A simulated left press opens the menu.
    const CMouseEventResult result = menu->onMouseDown(p, kLButton);
    // A menu that is already closed leaves now; one that is still open leaves at the next draw or
    // press after it closes.
    if (!menu->isOpen()) dropClosedMenu();
    return result;
}

void nScrollBox::dropClosedMenu()
{
    // An open menu stays a child until it closes.
    if (!openMenu || openMenu->isOpen()) return;
    COptionMenu* menu = openMenu;
    openMenu = nullptr;
    removeView(menu, true);
}

int nScrollBox::tagAt(const CPoint& where) const
{
    // -1 when no control lies under the point.
    CView* view = getViewAt(where, true);
    auto* control = dynamic_cast<CControl*>(view);
    return control ? int(control->getTag()) : -1;
}
