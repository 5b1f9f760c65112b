#pragma once
// A one-row piano keyboard of the 128 MIDI notes across the control's width
// (75 white keys), drawn into a bitmap. A second bitmap of the same size is
// kept beside it for a drawing that needs a scratch copy. A left press
// selects the note under
// the pointer (the value; -1 for none) and dragging moves the selection; the
// hovered note gets its own mark. The listener is not told: whoever holds
// the control reads its value. Size changes wait for the next draw.

#include "Platform/kit/CControl.h"

#include <memory>

class CDIB;

class nKeyboard : public CControl {
public:
    nKeyboard(const CRect& rect, CControlListener* listener, int32_t tag);
    ~nKeyboard() override;

    // The note under a point (frame coordinates), always within 0..127.
    int keyAt(const CPoint& where) const;
    int getHoverKey() const { return hoverKey; }

    void draw(CDrawContext* context) override;
    bool checkUpdate(const CRect& updateRect) const override
    {
        return resizePending || CControl::checkUpdate(updateRect);
    }
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come: later moves only hover.
    void forgetPress() override { pressed = false; }
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, int32_t buttons) override;
    // Moves without a button reach the keyboard too: they carry the hover
    // mark.
    bool wantsHoverMoves() const override { return true; }
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    const CRect& getViewSize() const override { return pendingSize; }
    bool isTypeOf(std::string_view name) const override { return name == "nKeyboard" || CControl::isTypeOf(name); }

    // Moves the hover mark (and, while pressed, the selection) to the point.
    CMouseEventResult trackPointer(const CPoint& where);

private:
    void makeBitmap();
    void markKey(int note, uint32_t colour);

    float whiteKeyWidth = 0;
    float blackKeyWidth = 0;
    float keyHeight = 0;
    int hoverKey = -1;
    uint32_t hoverColour = 0xff8bafc6;  // 0xAARRGGBB
    uint32_t valueColour = 0xffbe8f57;
    bool pressed = false;
    std::unique_ptr<CDIB> keyBitmap;
    std::unique_ptr<CDIB> spareBitmap;
    bool resizePending = false;
    CRect pendingSize;
};
