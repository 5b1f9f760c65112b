/*
 * Draws four diagonal grip lines and turns drags into per-move deltas. onMouseDown stores the
 * press point. Each onMouseMoved with a button held reports the change since the last stored point
 * twice, switching tags for the second report, then stores the new point. Enter and exit set the
 * frame's cursor.
 */
#include "Libraries/UI/Widgets/Toggles/nResizeBoxXY.h"

#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

void nResizeBoxXY::draw(CDrawContext* context)
{
    context->setLineWidth(1);
    context->setFrameColor(CColor{0x7f, 0x7f, 0x7f, 0xff});
    // Each line runs from the bottom edge, o right of the left corner, to the right edge, o below
    // the top.
    for (CCoord o : {0.0, 3.0, 6.0, 9.0})
        context->drawLine(CPoint{size.left + o, size.bottom}, CPoint{size.right, size.top + o});
    setDirty(false);
}

CMouseEventResult nResizeBoxXY::onMouseDown(CPoint& where, int32_t)
{
    // Positions are truncated to whole pixels, so each delta is measured from a whole-pixel point.
    lastX = int(where.x);
    lastY = int(where.y);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBoxXY::onMouseMoved(CPoint& where, int32_t buttons)
{
    // Moves with no button held are taken but report nothing.
    if (!(buttons & (kLButton | kMButton | kRButton))) return kMouseEventHandled;
    const int32_t ownTag = tag;
    // For example, a press at (100, 50) and a move to (104, 47) reports 4 under the box's tag,
    // then -3 under the y tag.
    value = float(where.x - lastX);
    if (listener) listener->valueChanged(this);
    tag = yTag;
    value = float(where.y - lastY);
    if (listener) listener->valueChanged(this);
    // The own tag is restored only after both reports.
    tag = ownTag;
    lastX = int(where.x);
    lastY = int(where.y);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBoxXY::onMouseEntered(CPoint&, int32_t)
{
    if (frame) frame->setCursor(kCursorSizeAll);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBoxXY::onMouseExited(CPoint&, int32_t)
{
    if (frame) frame->setCursor(kCursorDefault);
    return kMouseEventHandled;
}
