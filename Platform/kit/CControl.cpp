#include "Platform/kit/CControl.h"

#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/WheelGestureTicker.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Held from the first step of a wheel gesture until its end was sent.
std::atomic<bool> wheelGestureLock{false};
// The control whose gesture thread ended and whose endEdit the main thread
// still has to send.
std::atomic<CControl*> endedGesture{nullptr};
std::atomic<WheelGestureTicker*> gestureTicker{nullptr};

bool tryLock(std::atomic<bool>& lock) { return !lock.exchange(true, std::memory_order_acquire); }

void spinLock(std::atomic<bool>& lock)
{
    while (!tryLock(lock)) std::this_thread::yield();
}

}  // namespace

void setWheelGestureTicker(WheelGestureTicker* ticker) { gestureTicker.store(ticker); }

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
    lockEdit();
    // No frame is left to tell; the gesture slot is freed for other controls.
    CControl* self = this;
    if (endedGesture.compare_exchange_strong(self, nullptr)) wheelGestureLock.store(false, std::memory_order_release);
    unlockEdit();
}

void CControl::lockEdit() { spinLock(editLock); }

void CControl::bounceValue()
{
    if (value > vmax) value = vmax;
    if (value < vmin) value = vmin;
}

bool CControl::checkDefaultValue(int32_t buttons)
{
    if (buttons != (kControl | kLButton)) return false;
    beginEdit();
    value = defaultValue;
    if (listener) listener->valueChanged(this);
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
    // A running gesture thread of this control ends first.
    lockEdit();
    unlockEdit();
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
    if (quietTicks.load() < kQuietTicks) {
        stepInProgress.store(true);
        return;
    }
    // Another control's gesture must have ended and its end been sent; the
    // end is sent from here when its quiet time is over.
    while (!tryLock(wheelGestureLock)) {
        sendEndedWheelGesture();
        std::this_thread::yield();
    }
    beginEdit();
}

void CControl::endWheelEdit()
{
    if (quietTicks.load() < kQuietTicks) {
        wheelActivity.store(true);
    } else if (!stepInProgress.load()) {
        quietTicks.store(0);
        lockEdit();
        std::thread([this] { wheelGestureLoop(); }).detach();
    }
    stepInProgress.store(false);
}

void CControl::wheelGestureLoop()
{
    WheelGestureTicker* ticker = gestureTicker.load();
    while (quietTicks.load() < kQuietTicks) {
        if (ticker)
            ticker->tick();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (wheelActivity.exchange(false))
            quietTicks.store(1);
        else
            quietTicks.fetch_add(1);
    }
    // A step reported at the very edge still belongs to this gesture.
    while (stepInProgress.load()) std::this_thread::yield();
    endedGesture.store(this);
    unlockEdit();
    if (ticker) ticker->finished();
}

void CControl::sendEndedWheelGesture()
{
    CControl* ended = endedGesture.exchange(nullptr);
    if (!ended) return;
    ended->endEdit();
    wheelGestureLock.store(false, std::memory_order_release);
}

void CControl::finishWheelGesture()
{
    lockEdit();
    unlockEdit();
    if (endedGesture.load() == this) sendEndedWheelGesture();
}

bool CControl::removed(CView* parent)
{
    finishWheelGesture();
    return CView::removed(parent);
}
