#pragma once
// A view with a value: tag, listener, value range, default and wheel
// increment, the edit gesture towards the host (beginEdit / endEdit through
// the frame), and the wheel gesture that turns a run of wheel steps into one
// host gesture.
//
// Wheel gestures: a wheel handler calls beginWheelEdit, reports the value to
// the listener, then endWheelEdit. The first step begins a host gesture;
// the frame's idle step (the UI timer) ends it once 250 ms passed without a
// step. One wheel gesture runs at a time in the process: a step on another
// control, or any other gesture beginning, ends the running one first. Everything happens on the UI thread,
// so no thread is started and nothing waits.

#include "Platform/kit/CView.h"

#include <cstdint>

class CControlListener;

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0, CBitmap* background = nullptr);
    // Copies listener, tag, values, range and wheel increment; the wheel
    // gesture state starts idle (an assignment first ends a running one).
    CControl(const CControl& other);
    CControl& operator=(const CControl& other);
    // Ends a running wheel gesture of this control with its endEdit.
    ~CControl() override;

    virtual void setValue(float value) { this->value = value; }
    virtual float getValue() const { return value; }
    virtual void setMin(float v) { vmin = v; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float v) { vmax = v; }
    virtual float getMax() const { return vmax; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setOldValue(float v) { oldValue = v; }
    virtual float getOldValue() const { return oldValue; }
    // Clamps the value into min..max.
    virtual void bounceValue();
    // With a Control click (kControl and the left button) the value returns to
    // its default, and the listener hears it when that changed the value;
    // true when the click was a reset.
    virtual bool checkDefaultValue(int32_t buttons);

    virtual void setTag(int32_t t) { tag = t; }
    // Views that only show another control's tag answer -1.
    virtual int32_t getTag() const { return tag; }
    virtual void setListener(CControlListener* l) { listener = l; }
    // Text fields keep their listener apart from the kit's and answer it here.
    virtual CControlListener* getListener() const { return listener; }
    void setWheelInc(float inc) { wheelInc = inc; }
    float getWheelInc() const { return wheelInc; }

    // Dirty when the value differs from the value last drawn, or marked.
    bool isDirty() const override;
    void setDirty(bool dirty = true) override;
    // Remembers the drawn value.
    void draw(CDrawContext* context) override;

    // The host edit gesture: listener, focus and frame.
    virtual void beginEdit();
    virtual void endEdit();
    // The wheel gesture pair (see above).
    virtual void beginWheelEdit();
    virtual void endWheelEdit();
    // The idle step: ends the running wheel gesture when its quiet time is
    // over.
    static void endQuietWheelGesture();
    // Ends the running wheel gesture of a control in the frame, quiet or
    // not: the frame's views are going.
    static void endWheelGestureIn(const CFrame* frame);
    // Ends this control's wheel gesture now, when it has one.
    void finishWheelGesture();
    bool isWheelGestureRunning() const;

    bool removed(CView* parent) override;
    bool isTypeOf(std::string_view name) const override { return name == "CControl" || CView::isTypeOf(name); }

    static constexpr int64_t kQuietMilliseconds = 250;

protected:
    // One wheel step of a value control: distance times the wheel increment
    // (a tenth of it with Shift), clamped, reported inside a wheel gesture.
    bool wheelStep(float distance, int32_t buttons);
    // Sets the value clamped into min..max; when it changed, the listener
    // hears it and the control is marked for redraw.
    void changeValue(float newValue);

    CControlListener* listener;
    int32_t tag;
    float oldValue = 1.0f;
    float defaultValue = 0.5f;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float wheelInc = 0.1f;
    long lastTicks = -1;
    long delta = 500;
};
