/*
 * Turns a drag on the resize corner into horizontal pixel deltas. A press records the start x, and
 * each held-button move and the release go through reportMoveTo, which stores the change as the
 * control value and notifies the listener. Disabling ends the drag through forgetPress, so no
 * release report follows.
 */
#include "Libraries/UI/Widgets/Buttons/nResizeBox.h"

#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

void nResizeBox::draw(CDrawContext* context)
{
    setDirty(false);
    if (isDisabled()) return;
    context->setLineWidth(1);
    context->setFrameColor(CColor{0x7f, 0x7f, 0x7f, 0xff});
    // Each stroke runs from the bottom edge to the right edge, offset by o; for example, o = 3
    // draws from (left+3, bottom) to (right, top+3).
    for (CCoord o : {0.0, 3.0, 6.0, 9.0})
        context->drawLine(CPoint{size.left + o, size.bottom}, CPoint{size.right, size.top + o});
}

CMouseEventResult nResizeBox::onMouseDown(CPoint& where, int32_t)
{
    if (isDisabled()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    lastX = int(where.x);
    dragging = true;
    return kMouseEventHandled;
}

void nResizeBox::reportMoveTo(CCoord x)
{
    // The value is a delta, not a position: with lastX 100 and x 104.7, value becomes 4.7 and
    // lastX becomes 104, because the cast to int truncates.
    value = float(x - lastX);
    lastX = int(x);
    if (listener) listener->valueChanged(this);
}

CMouseEventResult nResizeBox::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (dragging && (buttons & (kLButton | kMButton | kRButton))) reportMoveTo(where.x);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBox::onMouseUp(CPoint& where, int32_t)
{
    if (!dragging) return kMouseEventHandled;
    dragging = false;
    reportMoveTo(where.x);
    return kMouseEventHandled;
}

void nResizeBox::setDisabled(bool on)
{
    nCanDisable::setDisabled(on);
    if (on) forgetPress();
}

CMouseEventResult nResizeBox::onMouseEntered(CPoint&, int32_t)
{
    if (frame) frame->setCursor(kCursorHSize);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBox::onMouseExited(CPoint&, int32_t)
{
    if (frame) frame->setCursor(kCursorDefault);
    return kMouseEventHandled;
}
