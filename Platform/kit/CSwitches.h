#pragma once
// Switches drawn from a strip of images, one per state.
// - CVerticalSwitch and CHorizontalSwitch: the switch is cut into
//   maxPositions equal parts (top or left first); pressing or dragging picks
//   the part under the pointer, and the value goes evenly from min at the
//   first part to max at the last. The strip image shown follows the value.
// - CRockerSwitch: three images (min, middle, max). Pressing the left half
//   (with kVertical in its style: the lower half) sets min, the other half
//   max; the release returns it to the middle. The listener hears each
//   change, inside one edit.
// The first constructor of each takes the image height from the view's
// height and counts the images in the bitmap. Without a bitmap they fill the
// chosen part white on black.

#include "Platform/kit/CControl.h"

// The switch along one axis; CVerticalSwitch and CHorizontalSwitch name
// its two forms.
template <bool Vertical>
class CPositionSwitch : public CControl {
public:
    CPositionSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                    const CPoint& offset = {});
    CPositionSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                    CCoord heightOfOneImage, int32_t maxPositions, CBitmap* background, const CPoint& offset = {});

    int32_t getSubPixmaps() const { return subPixmaps; }
    int32_t getMaxPositions() const { return maxPositions; }
    // The position the value stands at.
    int32_t currentPosition() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come ends as at its release.
    void forgetPress() override;

private:
    void pick(const CPoint& where);
    // The part of the view that position covers.
    CRect partOf(int32_t position) const;

    int32_t subPixmaps;
    CCoord heightOfOneImage;
    int32_t maxPositions;
    CPoint offset;
    bool editing = false;
};

class CVerticalSwitch : public CPositionSwitch<true> {
public:
    using CPositionSwitch::CPositionSwitch;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CVerticalSwitch" || CControl::isTypeOf(name);
    }
};

class CHorizontalSwitch : public CPositionSwitch<false> {
public:
    using CPositionSwitch::CPositionSwitch;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CHorizontalSwitch" || CControl::isTypeOf(name);
    }
};

class CRockerSwitch : public CControl {
public:
    CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CPoint& offset = {}, int32_t style = 0);
    CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                  CBitmap* background, const CPoint& offset = {}, int32_t style = 0);

    float middle() const { return (vmin + vmax) / 2; }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come ends as at its release: the
    // switch springs back to the middle.
    void forgetPress() override;
    bool isTypeOf(std::string_view name) const override { return name == "CRockerSwitch" || CControl::isTypeOf(name); }

private:
    CCoord heightOfOneImage;
    CPoint offset;
    int32_t style;
    bool editing = false;
};
