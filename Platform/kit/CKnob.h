#pragma once
// Knobs. In linear mode (the editors' mode) a vertical drag turns the knob:
// 200 pixels up go from minimum to maximum, ten times finer with Shift. In
// the circular modes the pointer's angle around the centre sets the value
// over 270 degrees, from the lower left to the lower right. The wheel steps
// the value.
// - CKnob draws its background and a handle (bitmap, or a line) on the
//   circle at the value's angle.
// - CAnimKnob draws one frame of a strip of subPixmaps images, each
//   heightOfOneImage high, chosen by the value.

#include "Platform/kit/CValueDragControl.h"

class CKnob : public CValueDragControl {
public:
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = {});
    CKnob(const CKnob&) = delete;
    ~CKnob() override;

    // The angle of a value in radians (counter-clockwise from 3 o'clock).
    float angleOf(float value) const;
    // The value for a point's angle around the centre (circular modes).
    float valueAtAngle(const CPoint& where) const;

    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CKnob" || CControl::isTypeOf(name); }

    static constexpr CCoord kLinearRange = 200;

protected:
    // Linear mode: the vertical distance from the press; circular: the angle.
    float dragValue(const CPoint& where, int32_t buttons) const override;
    void drawHandle(CDrawContext* context);

    CBitmap* handle;
    CPoint offset;
};

class CAnimKnob : public CKnob {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& offset = {});
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = {});

    // The strip image shown for the current value.
    int32_t currentImage() const;
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CAnimKnob" || CKnob::isTypeOf(name); }

private:
    int32_t subPixmaps;
    CCoord heightOfOneImage;
};
