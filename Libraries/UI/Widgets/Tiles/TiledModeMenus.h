#pragma once
// Two tile menus of processing modes: the oversampling factor with its
// "Offline" submenu (the factor used while rendering), and what the output
// listens to, whose right click reports a tag of its own instead.

#include "Libraries/UI/Widgets/Tiles/TiledControls.h"

class tiledOSMenu : public tiledMenuBase {
public:
    tiledOSMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                const stbtt_fontinfo* font, int32_t offlineTag);
    ~tiledOSMenu() override;
    std::string currentLabel() const override;
    COptionMenu* offlineMenu() const { return offline; }
    // The Offline submenu joins the same container, which then owns it. A
    // choice in it reaches the listener as the submenu: its own tag, the
    // chosen entry as its value.
    bool attached(CView* parent) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;

private:
    COptionMenu* offline;
    bool offlineInContainer = false;
};

class tiledListenMenu : public tiledMenuBase {
public:
    tiledListenMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                    const stbtt_fontinfo* font, int32_t rightClickTag);
    std::string currentLabel() const override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;

private:
    int32_t rightClickTag;
};
