#pragma once
// The base of what the frame shows over the editor while it waits for the
// user (pop-up menus, alerts): a view over the whole frame that is made the
// frame's modal view and so takes every event; wheel turns, key releases,
// releases and moves it does not use are swallowed, so nothing reaches the
// views under it. Their shared look and the text measure of the kit, which
// has no font metrics, live here too.

#include "Platform/kit/CView.h"

#include <string>

class ModalOverlay : public CView {
public:
    static constexpr CColor kPanelColour{240, 240, 240, 255};
    static constexpr CColor kBorderColour{90, 90, 90, 255};
    static constexpr CColor kTextColour{0, 0, 0, 255};
    static constexpr CCoord kFontSize = 12;

    explicit ModalOverlay(const CRect& frameSize) : CView(frameSize) {}

    // A generous estimate: the average character is 0.6 of the font size.
    static CCoord textWidth(const std::string& text) { return CCoord(text.size()) * kFontSize * 0.6; }

    CMouseEventResult onMouseUp(CPoint&, int32_t) override { return kMouseEventHandled; }
    CMouseEventResult onMouseMoved(CPoint&, int32_t) override { return kMouseEventHandled; }
    bool onWheel(const CPoint&, CMouseWheelAxis, float, int32_t) override { return true; }
    using CView::onWheel;
    int32_t onKeyUp(VstKeyCode&) override { return 1; }
    bool hitTest(const CPoint&, int32_t = 0) override { return true; }

protected:
    // Runs action, which may take this overlay out of its frame (and so drop
    // the frame's reference), with the overlay kept alive until it returns.
    template <class Action>
    void keepAliveWhile(Action action)
    {
        remember();
        action();
        forget();
    }
};
