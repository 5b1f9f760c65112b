#pragma once
// A level meter of nbLed segments: the value (min..max) lights the share of
// them it reaches, from the bottom up (or, with kHorizontal in its style,
// from the left). Lit segments show the on bitmap, the others the off
// bitmap, each at the same place of its bitmap as on the meter; without
// bitmaps lit segments are green on black. It takes no input.

#include "Platform/kit/CControl.h"

class CVuMeter : public CControl {
public:
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style = 0);
    CVuMeter(const CVuMeter&) = delete;
    ~CVuMeter() override;

    int32_t getNbLed() const { return nbLed; }
    // The segments the value lights.
    int32_t litLeds() const;
    // The lit part of the meter.
    CRect litRect() const;
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CVuMeter" || CControl::isTypeOf(name); }

private:
    CBitmap* onBitmap;
    CBitmap* offBitmap;
    int32_t nbLed;
    int32_t style;
};
