/*
 * Wraps the kit container with a hidden flag that each drawing, mouse, hit-test and wheel entry
 * point checks before the kit runs. setVisible is kept opposite to the flag, so the kit sees the
 * same state.
 */
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"

CGViewContainer::CGViewContainer(const CRect& rect, CFrame* frame, CBitmap* background, bool hidden)
    : CViewContainer(rect, frame, background), hidden(hidden)
{
    setVisible(!hidden);
}

void CGViewContainer::setHidden(bool state)
{
    // A press held inside gets no release once hidden (the mouse no longer
    // reaches the views here): it ends now, as its release would end it.
    if (state && !hidden) forgetPress();
    // Hiding an already hidden container only repeats the stores; forgetPress runs only on the
    // change from shown to hidden.
    hidden = state;
    setVisible(!state);
    // Asks for a redraw of the area either way, so showing and hiding both repaint.
    setDirty(true);
}

void CGViewContainer::draw(CDrawContext* context)
{
    if (!hidden) CViewContainer::draw(context);
}

void CGViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!hidden) CViewContainer::drawRect(context, updateRect);
}

CMouseEventResult CGViewContainer::onMouseDown(CPoint& where, int32_t buttons)
{
    // Not handled lets the press pass on instead of being swallowed by an invisible subtree; the
    // release and move handlers do the same.
    return hidden ? kMouseEventNotHandled : CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseUp(CPoint& where, int32_t buttons)
{
    return hidden ? kMouseEventNotHandled : CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CGViewContainer::onMouseMoved(CPoint& where, int32_t buttons)
{
    return hidden ? kMouseEventNotHandled : CViewContainer::onMouseMoved(where, buttons);
}

bool CGViewContainer::hitTest(const CPoint& where, int32_t buttons)
{
    // Short-circuits, so the kit's own test never runs while the container is hidden.
    return !hidden && CViewContainer::hitTest(where, buttons);
}

bool CGViewContainer::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    return !hidden && CViewContainer::onWheel(where, distance, buttons);
}

bool CGViewContainer::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    return !hidden && CViewContainer::onWheel(where, axis, distance, buttons);
}
