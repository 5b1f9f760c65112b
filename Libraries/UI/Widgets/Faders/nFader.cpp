/*
 * Implements a CSlider fader with snapping markers, an optional centre detent, fine dragging and
 * stepping of the wheel between markers. A press anchors the drag so that the current value sits
 * under the pointer and then hides the pointer. Each move computes a target from the pointer's
 * distance right and up from the anchor, applies detent and marker snapping, and scales the change
 * down in fine mode. Changing the mode mid-drag re-anchors the drag so that the value does not
 * jump. dragMode is 0 when no drag is in progress, and endDrag() clears it, which makes later
 * moves do nothing.
 */
#include "Libraries/UI/Widgets/Faders/nFader.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Markers are comma separated, and a run of commas counts as one. A null text gives no markers.
// "0.25, +0.5,,1" gives {0.25, 0.5, 1}, while an empty text or a trailing comma adds a marker at
// 0.
std::vector<float> parseMarkers(const char* text)
{
    std::vector<float> positions;
    if (!text) return positions;
    const char* at = text;
    const char* const end = text + std::strlen(text);
    for (;;) {
        while (*at == ',') ++at;
        // Layout numbers have a point whatever the host's locale; blanks
        // before a number and its plus sign are read over; a marker that is
        // no number is 0.
        while (std::isspace(static_cast<unsigned char>(*at))) ++at;
        // from_chars does not accept a leading '+', hence the skip. "++" and "+-" are left in
        // place, so from_chars fails on them and the marker is 0.
        if (*at == '+' && at[1] != '+' && at[1] != '-') ++at;
        float position = 0.0f;
        std::from_chars(at, end, position);
        positions.push_back(position);
        // strchr stops at the terminator, so text after the last comma ends the loop.
        at = std::strchr(at, ',');
        if (!at) break;
    }
    return positions;
}

// Only markers closer than 1 count, and ties keep the earlier one. When there are no markers, or
// none is close enough, the result is 0, so callers must check for an empty list. For {0.25, 0.75}
// and q=0.5 the result is 0.
size_t nearestMarker(const std::vector<float>& markers, float q)
{
    size_t best = 0;
    float bestDistance = 1;
    for (size_t i = 0; i < markers.size(); ++i) {
        const float distance = std::fabs(markers[i] - q);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

nFader::nFader(const CRect& rect, CControlListener* listener, int32_t tag, const char* markersText, CBitmap* handle,
               bool vertical, bool centreDetent, bool markersNeedAlt, CBitmap* learnHandle)
    : CSlider(rect, listener, tag, CPoint{}, int32_t(vertical ? rect.height() : rect.width()), handle, nullptr, {},
              vertical ? (kVertical | kBottom) : (kHorizontal | kLeft)),
      centreDetent(centreDetent), markersNeedAlt(markersNeedAlt), markers(parseMarkers(markersText)),
      handleBitmap(handle), learnHandleBitmap(learnHandle),
      travelPixels(float(vertical ? rect.height() : rect.width()))
{
    setFrameHighlight(false, kBlackCColor);
    // Each handle bitmap is held with remember() and released by the destructor.
    if (handleBitmap) handleBitmap->remember();
    if (learnHandleBitmap) learnHandleBitmap->remember();
}

nFader::~nFader()
{
    if (handleBitmap) handleBitmap->forget();
    if (learnHandleBitmap) learnHandleBitmap->forget();
}

void nFader::draw(CDrawContext* context)
{
    // The slider is drawn at shownValue, which setValue() keeps.
    value = shownValue;
    // While learning the learn handle shows, or none when there is none.
    CBitmap* wanted = midiLearn ? learnHandleBitmap : handleBitmap;
    if (wanted != handle) {
        // The new handle is remembered before the old one is forgotten, so the fader holds exactly
        // one reference to its current handle.
        if (wanted) wanted->remember();
        if (handle) handle->forget();
        handle = wanted;
    }
    CSlider::draw(context);
    drawHighlight(context, size);
}

void nFader::setValue(float v)
{
    CSlider::setValue(v);
    shownValue = v;
}

int nFader::dragModeOf(int32_t buttons) const
{
    int mode = 0;
    if (buttons & kLButton) mode |= kDragBit;
    // Right button or kApple drags as well, and marks the right bit. Fine and alt only add flags,
    // so without a button the mode has no drag bit.
    if (buttons & (kRButton | kApple)) mode |= kDragBit | kRightBit;
    if (buttons & fineModifier) mode |= kFineBit;
    if (buttons & altModifier) mode |= kAltBit;
    return mode;
}

CMouseEventResult nFader::onMouseDown(CPoint& where, int32_t buttons)
{
    if (buttons & kDoubleClick) {
        setPointerVisible(true, true);
        // A double click jumps to the pointer; on a vertical fader of height 100, a point 25 above
        // the bottom gives 0.25.
        value = isVertical() ? float((size.bottom - where.y) / (size.bottom - size.top))
                             : float((where.x - size.left) / (size.right - size.left));
        beginEdit();
        if (listener) listener->valueChanged(this);
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kLButton) && (buttons & resetModifier)) {
        setPointerVisible(true, true);
        checkDefaultValue(kLButton | kControl);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const int mode = dragModeOf(buttons);
    if (!(mode & kDragBit)) return kMouseEventNotHandled;
    downPoint = where;
    startValue = handleAlongTravel();
    dragMode = mode;
    dragging = true;
    setPointerVisible(false, true);
    // The anchor is placed so that dragTarget() gives back startValue at the press point.
    anchorX = float(where.x) - startValue * travelPixels;
    anchorY = float(where.y);
    beginEdit();
    // A fine drag does not jump on press; other modes apply the press point at once.
    if (mode & kFineBit) return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

float nFader::dragTarget(const CPoint& where) const
{
    const float t = centreDetent ? travelPixels / 1.2f : travelPixels;
    // Moving right or up raises the value. With zero travel the current value is kept.
    const float p = t > 0 ? ((float(where.x) - anchorX) - (float(where.y) - anchorY)) / t : value;
    float q = p;
    // Travel is stretched by 1.2 so that the detent fits. p below 0.5 passes through, p from 0.5
    // to 0.7 holds at 0.5, and p above 0.7 gives p-0.2, so p=1.2 reaches 1.
    if (centreDetent) {
        q = p - 0.1f;
        if (q < 0.5f) q = std::min(q + 0.1f, 0.5f);
        if (q > 0.5f) q = std::max(q - 0.1f, 0.5f);
    }
    const bool alternate = (dragMode & kAltBit) != 0;
    // Snapping applies when the alt state matches markersNeedAlt. With markers {0.25, 0.75}, q=0.6
    // snaps to 0.75.
    if (alternate == markersNeedAlt && !markers.empty()) {
        const size_t i = nearestMarker(markers, q);
        q = std::fabs(markers[i] - q) < 1 ? markers[i] : 0;
    }
    return q;
}

CMouseEventResult nFader::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) {
        // A move without the left button clears only the dragging flag; dragMode and the edit stay
        // open until endDrag().
        dragging = false;
        setDirty();
        return kMouseEventHandled;
    }
    // A drag that ended under the held button (the fader was disabled)
    // takes no more moves.
    if (dragMode == 0 || keepPointerInside(where)) return kMouseEventHandled;
    const int mode = dragModeOf(buttons);
    const bool changed = mode != dragMode;
    // Re-anchoring at the current point and value keeps the value from jumping when a modifier
    // changes.
    if (changed) {
        anchorY = float(where.y);
        anchorX = float(where.x) - value * travelPixels;
    }
    // During a fine drag, startValue stays where fine mode began, and each move's change is
    // divided by kZoomFactor.
    if (!((mode & kFineBit) && !changed)) startValue = value;
    dragMode = mode;
    const float q = dragTarget(where);
    value = (mode & kFineBit) ? startValue + (q - startValue) / kZoomFactor : q;
    bounceValue();
    // The listener hears only moves that changed something.
    if (isDirty() && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

CMouseEventResult nFader::onMouseUp(CPoint&, int32_t)
{
    endDrag();
    return kMouseEventHandled;
}

void nFader::endDrag()
{
    // With no drag in progress this does nothing, so repeated calls (release, disable,
    // forgetPress) end the edit once.
    if (dragMode == 0) return;
    dragging = false;
    dragMode = 0;
    setDirty();
    setPointerVisible(true, true);
    endEdit();
}

void nFader::forgetPress() { endDrag(); }

bool nFader::keepPointerInside(const CPoint& where)
{
    if (!enabled || !frame) return false;
    const CPoint p = localToFrame(where);
    const CRect& frameSize = frame->getViewSize();
    // While the pointer is inside the frame, nothing changes.
    if (CRect(0, 0, frameSize.width(), frameSize.height()).pointInside(p)) return false;
    // When the pointer has left the frame, it is put back and the drag is re-anchored at the press
    // point from the handle's current position.
    restorePointerPosition();
    startValue = handleAlongTravel();
    anchorX = float(downPoint.x) - float(int(travelPixels * startValue));
    anchorY = float(downPoint.y);
    return true;
}

bool nFader::onWheel(const CPoint&, float distance, int32_t buttons)
{
    if (!getMouseEnabled()) return false;
    const bool alternate = (buttons & kAlt) != 0;
    // With markers, each wheel step moves to the next marker. With {0, 0.5, 1}: from 0.4 upward
    // gives 0.5, from 0.5 upward gives 1, and from 1 upward stays at 1.
    if (alternate == markersNeedAlt && !markers.empty()) {
        const size_t i = nearestMarker(markers, value);
        const size_t last = markers.size() - 1;
        if (distance > 0)
            value = (i == last || markers[i] > value) ? markers[i] : markers[i + 1];
        else
            value = (i == 0 || markers[i] < value) ? markers[i] : markers[i - 1];
    } else {
        // Without markers the step is wheelInc per unit of distance, or a tenth of that with shift
        // held.
        value += distance * ((buttons & kShift) ? 0.1f : 1.0f) * wheelInc;
    }
    bounceValue();
    if (isDirty() && listener) {
        // The report is wrapped in its own wheel edit.
        beginWheelEdit();
        listener->valueChanged(this);
        endWheelEdit();
    }
    return true;
}
