#pragma once
// The stock buttons. Their background is a strip of two images one above
// the other (off, then on), heightOfOneImage apart; without a bitmap they
// draw a filled rectangle whose colour shows the state.
// - CKickButton: on (max) while pressed and the pointer is inside, off (min)
//   after the release. The listener hears nothing until the release, then
//   max when the button was released over itself, then min, inside one edit.
// - COnOffButton and CMovieButton: each press toggles between min and max.

#include "Platform/kit/CControl.h"

class CStripButton : public CControl {
public:
    CStripButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset);

    void draw(CDrawContext* context) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;

protected:
    CCoord heightOfOneImage;
    CPoint offset;
};

class CKickButton : public CStripButton {
public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = {});
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = {});

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come: the button lets go without a
    // click, its gesture ended.
    void forgetPress() override;
    bool isTypeOf(std::string_view name) const override { return name == "CKickButton" || CControl::isTypeOf(name); }
};

class CToggleButton : public CStripButton {
public:
    using CStripButton::CStripButton;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
};

class COnOffButton : public CToggleButton {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, int32_t style = 0);
    int32_t getStyle() const { return style; }
    bool isTypeOf(std::string_view name) const override { return name == "COnOffButton" || CControl::isTypeOf(name); }

private:
    int32_t style;
};

class CMovieButton : public CToggleButton {
public:
    CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 const CPoint& offset = {});
    CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset = {});
    bool isTypeOf(std::string_view name) const override { return name == "CMovieButton" || CControl::isTypeOf(name); }
};
