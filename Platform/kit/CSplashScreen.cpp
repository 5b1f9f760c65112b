/*
 * A left press toggles the value between max and min. It moves the view and its mouse area between
 * the display rectangle and the control's own place, so the next press must land on the newly
 * placed area. draw paints the bitmap only while shown.
 */
#include "Platform/kit/CSplashScreen.h"

#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), ownPlace(size), offset(offset)
{}

void CSplashScreen::draw(CDrawContext* context)
{
    if (isShown() && background) background->draw(context, size, offset);
    setDirty(false);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // isShown is read before the value changes, so a shown screen goes to vmin and back to
    // ownPlace.
    value = isShown() ? vmin : vmax;
    const CRect place = isShown() ? toDisplay : ownPlace;
    setViewSize(place);
    setMouseableArea(place);
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
