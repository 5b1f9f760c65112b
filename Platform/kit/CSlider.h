#pragma once
// Sliders: a handle that travels along the control. The handle's top-left
// corner moves over rangeHandle pixels less the handle's own size, starting
// at minPos (relative to the control); kLeft/kTop put the minimum at the
// start, kRight/kBottom at the end (vertical sliders default to kBottom).
// A press puts the handle under the pointer and drags it; with Shift the
// drag is ten times finer and relative. The wheel steps the value.

#include "Platform/kit/CValueDragControl.h"

class CSlider : public CValueDragControl {
public:
    // minPos and maxPos in the parent's coordinates (both 0: the whole
    // control).
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos, CBitmap* handle,
            CBitmap* background, const CPoint& offset = {}, int32_t style = 0);
    // offsetHandle relative to the control.
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle, int32_t rangeHandle,
            CBitmap* handle, CBitmap* background, const CPoint& offset = {}, int32_t style = 0);
    CSlider(const CSlider&) = delete;
    ~CSlider() override;

    // The handle's rectangle for the current value (parent coordinates).
    CRect getHandleRect() const;
    // The value whose handle centre lies at where.
    float valueAt(const CPoint& where) const;

    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CSlider" || CControl::isTypeOf(name); }

protected:
    // The handle under the pointer; with Shift ten times finer, relative.
    float dragValue(const CPoint& where, int32_t buttons) const override;
    bool pressSetsValue(int32_t buttons) const override { return !(buttons & kShift); }
    void setup(int32_t style);
    bool horizontal() const;
    bool reversed() const;
    CCoord handleLength() const;
    CCoord travel() const;

    CBitmap* handle;
    CPoint offset;
    CPoint offsetHandle;
    CCoord minPos = 0;
    CCoord rangeHandle = 0;
    int32_t style = 0;
};

class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                    CBitmap* handle, CBitmap* background, const CPoint& offset = {}, int32_t style = 0);
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                    int32_t rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset = {},
                    int32_t style = 0);
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                      CBitmap* handle, CBitmap* background, const CPoint& offset = {}, int32_t style = 0);
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                      int32_t rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset = {},
                      int32_t style = 0);
};
