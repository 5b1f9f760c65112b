#include "Platform/kit/CControl.h"

#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/WheelGestureClock.h"

#include <algorithm>
#include <chrono>

namespace {

// The control whose wheel gesture runs (one in the process; UI thread), the
// tag the gesture began under and the time of its last step.
CControl* wheelGestureOwner = nullptr;
int32_t wheelGestureTag = 0;
int64_t lastWheelStep = 0;
WheelGestureClock wheelClock = nullptr;

int64_t wheelNow()
{
    if (wheelClock) return wheelClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void setWheelGestureClock(WheelGestureClock clock) { wheelClock = clock; }

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    if (background) setBackground(background);
}

CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), oldValue(other.oldValue),
      defaultValue(other.defaultValue), value(other.value), vmin(other.vmin), vmax(other.vmax),
      wheelInc(other.wheelInc), lastTicks(other.lastTicks), delta(other.delta)
{}

CControl& CControl::operator=(const CControl& other)
{
    if (this == &other) return *this;
    // A running wheel gesture ends under the tag it began with; the control
    // then starts idle, as a copy does.
    finishWheelGesture();
    listener = other.listener;
    tag = other.tag;
    oldValue = other.oldValue;
    defaultValue = other.defaultValue;
    value = other.value;
    vmin = other.vmin;
    vmax = other.vmax;
    wheelInc = other.wheelInc;
    lastTicks = other.lastTicks;
    delta = other.delta;
    return *this;
}

CControl::~CControl()
{
    // A running wheel gesture ends with its endEdit, as at a removal, and the
    // gesture slot is freed for other controls.
    finishWheelGesture();
}

void CControl::bounceValue()
{
    if (value > vmax) value = vmax;
    if (value < vmin) value = vmin;
}

bool CControl::checkDefaultValue(int32_t buttons)
{
    if (buttons != (kControl | kLButton)) return false;
    beginEdit();
    // The listener hears the reset only when it changed the value.
    const bool changed = value != defaultValue;
    value = defaultValue;
    if (changed && listener) listener->valueChanged(this);
    endEdit();
    return true;
}

bool CControl::wheelStep(float distance, int32_t buttons)
{
    float step = distance * wheelInc;
    if (buttons & kShift) step /= 10;
    beginWheelEdit();
    value += step;
    bounceValue();
    if (listener) listener->valueChanged(this);
    endWheelEdit();
    setDirty(true);
    return true;
}

void CControl::changeValue(float newValue)
{
    newValue = std::clamp(newValue, vmin, vmax);
    if (newValue == value) return;
    value = newValue;
    if (listener) listener->valueChanged(this);
    setDirty(true);
}

bool CControl::isDirty() const { return dirty || oldValue != value; }

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (state) {
        if (value != -1.0f)
            oldValue = -1.0f;
        else
            oldValue = 0.0f;
    } else {
        oldValue = value;
    }
}

void CControl::draw(CDrawContext* context)
{
    CView::draw(context);
    setDirty(false);
}

void CControl::beginEdit()
{
    // A running wheel gesture, of this control or another, ends first: each
    // gesture is an undo step of its own.
    if (wheelGestureOwner) wheelGestureOwner->finishWheelGesture();
    if (listener) listener->controlBeginEdit(this);
    if (frame) {
        frame->setFocusView(this);
        frame->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    if (frame) frame->endEdit(tag);
    if (listener) listener->controlEndEdit(this);
}

void CControl::beginWheelEdit()
{
    // A control that reports its wheel under another tag for a while (a
    // field's free tag) goes on in its gesture only under the same tag.
    if (wheelGestureOwner == this && wheelGestureTag == tag) return;
    if (wheelGestureOwner) wheelGestureOwner->finishWheelGesture();
    beginEdit();
    wheelGestureOwner = this;
    wheelGestureTag = tag;
}

void CControl::endWheelEdit() { lastWheelStep = wheelNow(); }

bool CControl::isWheelGestureRunning() const { return wheelGestureOwner == this; }

void CControl::endQuietWheelGesture()
{
    if (wheelGestureOwner && wheelNow() - lastWheelStep >= kQuietMilliseconds) wheelGestureOwner->finishWheelGesture();
}

void CControl::endWheelGestureIn(const CFrame* owner)
{
    if (wheelGestureOwner && owner && wheelGestureOwner->getFrame() == owner) wheelGestureOwner->finishWheelGesture();
}

void CControl::finishWheelGesture()
{
    if (wheelGestureOwner != this) return;
    wheelGestureOwner = nullptr;
    // The gesture ends under the tag it began with, whatever the control's
    // tag is by now.
    const int32_t ownTag = tag;
    tag = wheelGestureTag;
    endEdit();
    tag = ownTag;
}

bool CControl::removed(CView* parent)
{
    finishWheelGesture();
    return CView::removed(parent);
}
