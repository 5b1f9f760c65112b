/*
 * Drives a value with the mouse: a left press opens an edit and records the drag's start point and
 * value, moves with the left button down set the value from dragValue, and the release or a
 * forgotten press ends the edit.
 */
#include "Platform/kit/CValueDragControl.h"

CMouseEventResult CValueDragControl::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // A default reset ends here without opening an edit, so no end is needed.
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    dragStart = where;
    dragStartValue = value;
    if (pressSetsValue(buttons)) changeValue(dragValue(where, buttons));
    // kMouseEventHandled asks for the moves and the release that end the edit.
    return kMouseEventHandled;
}

CMouseEventResult CValueDragControl::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (buttons & kLButton) changeValue(dragValue(where, buttons));
    return kMouseEventHandled;
}

CMouseEventResult CValueDragControl::onMouseUp(CPoint&, int32_t)
{
    endEdit();
    return kMouseEventHandled;
}

void CValueDragControl::forgetPress() { endEdit(); }

bool CValueDragControl::onWheel(const CPoint&, float distance, int32_t buttons) { return wheelStep(distance, buttons); }
