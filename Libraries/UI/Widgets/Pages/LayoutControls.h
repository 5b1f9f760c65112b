#pragma once
// Small controls used in layouts beside the pages.
// - nSeparator: a one-pixel horizontal line one pixel below its top.
// - nVerticalMarker: a vertical line, centred on a device pixel.
// - nDarken: a translucent grey overlay shown while its value is not 0;
//   with closeOnClick a click hides it (value 0) and tells the listener.
// - nPageSelect: an invisible hotspot whose value becomes its page number
//   while the pressed pointer is inside; the listener hears the release.
// - CTagUpdate: an invisible control with only a value, a tag and a listener.

#include "Platform/kit/CControl.h"

class nSeparator : public CControl {
public:
    // colour as 0xRRGGBB.
    nSeparator(const CRect& rect, uint32_t colour);
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "nSeparator" || CControl::isTypeOf(name); }

private:
    CColor colour;
};

class nVerticalMarker : public CControl {
public:
    // colour as a kit colour word (red in the low byte).
    nVerticalMarker(const CRect& rect, uint32_t colour);
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nVerticalMarker" || CControl::isTypeOf(name);
    }

private:
    CColor colour;
};

class nDarken : public CControl {
public:
    nDarken(const CRect& rect, int32_t tag, CControlListener* listener, int alpha, int grey, bool closeOnClick);

    void setValue(float v) override;
    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint& where, int32_t buttons = 0) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nDarken" || CControl::isTypeOf(name); }

private:
    int alpha;
    uint8_t grey;
    bool closeOnClick;
};

class nPageSelect : public CControl {
public:
    nPageSelect(const CRect& rect, CControlListener* listener, int32_t tag, int pageNumber);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    // A press whose release will not come: the value goes back to what it
    // was at the press, unheard, as a press released outside.
    void forgetPress() override { value = valueAtPress; }
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nPageSelect" || CControl::isTypeOf(name); }

private:
    int pageNumber;
    float valueAtPress = 0;
};

class CTagUpdate : public CControl {
public:
    using CControl::CControl;
    void draw(CDrawContext*) override {}
    bool isTypeOf(std::string_view name) const override { return name == "CTagUpdate" || CControl::isTypeOf(name); }
};
