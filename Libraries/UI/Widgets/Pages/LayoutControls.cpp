/*
 * Implements the small layout controls: separator and marker drawing, the darkening overlay and
 * the page selector. nDarken ties its visibility to its value through setValue and, when
 * closeOnClick is set, is hit only while shown. nPageSelect remembers the value at the press,
 * follows the pointer while the press lasts, and tells its listener only on release.
 */
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"

#include "Libraries/UI/Bitmaps/DrawFilledRect.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

nSeparator::nSeparator(const CRect& rect, uint32_t rgb)
    : CControl(rect, nullptr, -1), colour{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}
{}

void nSeparator::draw(CDrawContext* context)
{
    context->setFrameColor(colour);
    context->drawLine({size.left, size.top + 1}, {size.right, size.top + 1});
    setDirty(false);
}

nVerticalMarker::nVerticalMarker(const CRect& rect, uint32_t word)
    : CControl(rect, nullptr, 0), colour(colorFromWord(word))
{
    setMouseEnabled(false);
}

void nVerticalMarker::draw(CDrawContext* context)
{
    // At backing scale 2 the line moves half a pixel right onto the middle of a device pixel; at
    // scale 1 it stays on size.left.
    CCoord x = size.left + (context->getBackingScale() - 1) * 0.5;
    context->setFrameColor(colour);
    context->drawLine({x, size.top}, {x, size.bottom});
    setDirty(false);
}

nDarken::nDarken(const CRect& rect, int32_t tag, CControlListener* listener, int alpha, int grey, bool closeOnClick)
    : CControl(rect, listener, tag), alpha(alpha), grey(uint8_t(grey)), closeOnClick(closeOnClick)
{
    setTransparency(true);
    setVisible(false);
    // Without closeOnClick the mouseable area is emptied, so the overlay takes no clicks.
    if (!closeOnClick) setMouseableArea({});
}

void nDarken::setValue(float v)
{
    CControl::setValue(v);
    // The overlay is visible exactly while the value is non-zero.
    setVisible(v != 0);
}

void nDarken::draw(CDrawContext* context)
{
    if (value != 0) {
        context->setFillColor({grey, grey, grey, uint8_t(alpha)});
        drawFilledRect(context, size, kDrawFilled);
    }
    setDirty(false);
}

// Inside includes the right and bottom edges.
bool nDarken::hitTest(const CPoint& where, int32_t)
{
    // The overlay is hit only while it is shown and set to close on click.
    return closeOnClick && value != 0 && where.x >= size.left && where.x <= size.right && where.y >= size.top &&
           where.y <= size.bottom;
}

CMouseEventResult nDarken::onMouseDown(CPoint&, int32_t)
{
    // The value drops to 0 before the listener is told, so the listener reads 0.
    value = 0;
    if (listener) listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

nPageSelect::nPageSelect(const CRect& rect, CControlListener* listener, int32_t tag, int pageNumber)
    : CControl(rect, listener, tag), pageNumber(pageNumber)
{}

void nPageSelect::draw(CDrawContext*) { setDirty(false); }

CMouseEventResult nPageSelect::onMouseDown(CPoint& where, int32_t buttons)
{
    // Kept so that dragging out of the hotspot can restore the earlier value.
    valueAtPress = value;
    return onMouseMoved(where, buttons);
}

CMouseEventResult nPageSelect::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Example: pageNumber 3 with value 1 at the press gives 3 while inside and 1 while outside.
    value = size.pointInside(where) ? float(pageNumber) : valueAtPress;
    return kMouseEventHandled;
}

CMouseEventResult nPageSelect::onMouseUp(CPoint&, int32_t)
{
    // Every release notifies, even one outside that leaves the value unchanged.
    if (listener) listener->valueChanged(this);
    return kMouseEventHandled;
}
