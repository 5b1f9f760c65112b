#pragma once
// A splash screen: a press on the control shows its bitmap over the display
// rectangle (in the parent's coordinates), where the next press anywhere on
// it hides it again and gives the control back its own place. The value is
// max while shown, min while hidden; the listener hears both, inside one
// edit.

#include "Platform/kit/CControl.h"

class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = {});

    bool isShown() const { return value == vmax; }
    const CRect& getDisplayRect() const { return toDisplay; }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "CSplashScreen" || CControl::isTypeOf(name); }

private:
    CRect toDisplay;
    CRect ownPlace;
    CPoint offset;
};
