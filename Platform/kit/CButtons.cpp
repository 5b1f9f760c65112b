/*
 * Draws and drives the stock two-image buttons. CStripButton draws the upper image, or the lower
 * one when the value is exactly max, and ignores the wheel. CKickButton follows the pointer during
 * a press and reports only at the release. The toggle buttons flip the value on each left press
 * inside a single edit.
 */
#include "Platform/kit/CButtons.h"

#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

CStripButton::CStripButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                           CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset)
{}

void CStripButton::draw(CDrawContext* context)
{
    bool on = value == vmax;
    if (background) {
        // The offset's y moves down one image height for the on state: with heightOfOneImage 20
        // and offset (0, 5), on draws from bitmap row 25.
        CPoint where{offset.x, offset.y + (on ? heightOfOneImage : 0)};
        background->draw(context, size, where);
    } else {
        context->setFillColor(on ? kWhiteCColor : kBlackCColor);
        context->fillRect(size);
    }
    // Records the drawn value, so the control stays clean until its value changes again.
    setDirty(false);
}

// Declines every wheel step, so a button's value never changes by scrolling.
bool CStripButton::onWheel(const CPoint&, float, int32_t) { return false; }

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         const CPoint& offset)
    : CStripButton(size, listener, tag, size.height(), background, offset)
{}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CStripButton(size, listener, tag, heightOfOneImage, background, offset)
{}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, int32_t buttons)
{
    // Other buttons are refused; the edit begun here ends in onMouseUp or forgetPress.
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    return onMouseMoved(where, buttons);
}

// The pressed look follows the pointer without a report: whether the press
// was a click is known only at the release.
CMouseEventResult CKickButton::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (buttons & kLButton) {
        const float pressed = size.pointInside(where) ? vmax : vmin;
        if (pressed != value) setDirty(true);
        // Changing the value directly reports nothing to the listener.
        value = pressed;
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, int32_t)
{
    // Max is reported only when the last move left the pointer inside; the release point itself is
    // not tested.
    if (value != vmin && listener) listener->valueChanged(this);
    value = vmin;
    if (listener) listener->valueChanged(this);
    setDirty(true);
    endEdit();
    return kMouseEventHandled;
}

void CKickButton::forgetPress()
{
    // The listener hears nothing, but the edit opened at the press still ends.
    value = vmin;
    setDirty(true);
    endEdit();
}

CMouseEventResult CToggleButton::onMouseDown(CPoint&, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    // changeValue clamps and reports, so the listener hears the new value between begin and end.
    changeValue(value == vmax ? vmin : vmax);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           int32_t style)
    : CToggleButton(size, listener, tag, size.height(), background, {}), style(style)
{}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           const CPoint& offset)
    : CToggleButton(size, listener, tag, size.height(), background, offset)
{}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                           CBitmap* background, const CPoint& offset)
    : CToggleButton(size, listener, tag, heightOfOneImage, background, offset)
{}
