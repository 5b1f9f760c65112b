#pragma once
// The base of every container the framework builds. iCGinterface gives the
// editor the child list to walk; the hidden state switches the whole subtree
// off for drawing, the mouse and the wheel, so a click reaches what lies
// beneath.

#include "Platform/kit/CViewContainer.h"

class iCGinterface {
public:
    virtual ~iCGinterface() = default;
    virtual const std::vector<CView*>& getChildList() const = 0;
};

class CGViewContainer : public CViewContainer, public iCGinterface {
public:
    CGViewContainer(const CRect& rect, CFrame* frame, CBitmap* background = nullptr, bool hidden = false);

    const std::vector<CView*>& getChildList() const override { return children; }
    virtual void setHidden(bool state);
    bool isHidden() const { return hidden; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    bool hitTest(const CPoint& where, int32_t buttons = 0) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;

protected:
    bool hidden = false;
};
