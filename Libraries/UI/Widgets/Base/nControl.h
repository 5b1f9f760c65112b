#pragma once
// The framework's base of software-drawn controls: a kit control that draws
// into its own canvas (see ControlCanvas) rather than with the kit.

#include "Libraries/UI/Bitmaps/ControlCanvas.h"
#include "Platform/kit/CControl.h"

class nControl : public CControl {
public:
    // background: the bitmap the control's background is taken from, or null
    // for a black background.
    nControl(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background);

    CDIB* getCanvas() const { return pixels.canvas; }

protected:
    ControlCanvas pixels;
};
