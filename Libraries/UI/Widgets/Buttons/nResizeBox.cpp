#include "Libraries/UI/Widgets/Buttons/nResizeBox.h"

#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

void nResizeBox::draw(CDrawContext* context)
{
    context->setFrameColor(CColor{128, 128, 128, 255});
    for (CCoord inset : {4.0, 8.0, 12.0})
        context->drawLine(CPoint{size.left + inset, size.bottom - 1}, CPoint{size.right - 1, size.top + inset});
    CControl::draw(context);
}

CMouseEventResult nResizeBox::onMouseDown(CPoint&, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    dragging = true;
    return kMouseEventHandled;
}

CMouseEventResult nResizeBox::onMouseMoved(CPoint&, int32_t buttons)
{
    if (!dragging || !(buttons & kLButton)) return kMouseEventNotHandled;
    if (listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult nResizeBox::onMouseUp(CPoint&, int32_t)
{
    if (!dragging) return kMouseEventNotHandled;
    dragging = false;
    if (listener) listener->valueChanged(this);
    return kMouseEventHandled;
}
