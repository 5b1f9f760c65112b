/*
 * CPositionSwitch cuts one axis into maxPositions equal parts and maps each part to an evenly
 * spaced value through the strip helpers. A press opens an edit, drags keep picking, and the
 * release or forgetPress closes the edit. CRockerSwitch opens an edit on press and jumps to min or
 * max depending on the half pressed; on release or forgetPress it springs back to the middle
 * before closing the edit. Both draw a strip image chosen from the value, or plain fills when
 * there is no bitmap.
 */
#include "Platform/kit/CSwitches.h"

#include "Platform/kit/BitmapStrips.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/ControlStyles.h"

#include <algorithm>
#include <cmath>

// The view height serves as the image height, and the strip's image count serves as both the
// number of images and the number of positions.
template <bool Vertical>
CPositionSwitch<Vertical>::CPositionSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                           CBitmap* background, const CPoint& offset)
    : CPositionSwitch(size, listener, tag, imagesInStrip(background, size.height()), size.height(),
                      imagesInStrip(background, size.height()), background, offset)
{}

// A maxPositions below 1 becomes 1, which keeps the divisions in partOf and pick off zero.
// subPixmaps is kept as given, and draw falls back to fills when it is not positive.
template <bool Vertical>
CPositionSwitch<Vertical>::CPositionSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                           int32_t subPixmaps, CCoord heightOfOneImage, int32_t maxPositions,
                                           CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps), heightOfOneImage(heightOfOneImage),
      maxPositions(std::max(maxPositions, 1)), offset(offset)
{}

template <bool Vertical>
int32_t CPositionSwitch<Vertical>::currentPosition() const
{
    return stripImageOf(value, vmin, vmax, maxPositions);
}

template <bool Vertical>
CRect CPositionSwitch<Vertical>::partOf(int32_t position) const
{
    CRect part = size;
    if constexpr (Vertical) {
        // A 100-pixel-tall switch with 4 positions gives 25-pixel parts, so position 2 spans
        // top+50 to top+75.
        const CCoord step = size.height() / maxPositions;
        part.top = size.top + step * position;
        part.bottom = part.top + step;
    } else {
        const CCoord step = size.width() / maxPositions;
        part.left = size.left + step * position;
        part.right = part.left + step;
    }
    return part;
}

template <bool Vertical>
void CPositionSwitch<Vertical>::draw(CDrawContext* context)
{
    if (background && subPixmaps > 0) {
        const int32_t image = stripImageOf(value, vmin, vmax, subPixmaps);
        // Both forms read the strip stacked vertically: image n lies n·heightOfOneImage pixels
        // below offset.
        background->draw(context, size, {offset.x, offset.y + image * heightOfOneImage});
    } else {
        context->setFillColor(kBlackCColor);
        context->fillRect(size);
        context->setFillColor(kWhiteCColor);
        context->fillRect(partOf(currentPosition()));
    }
    setDirty(false);
}

template <bool Vertical>
void CPositionSwitch<Vertical>::pick(const CPoint& where)
{
    const CCoord along = Vertical ? where.y - size.top : where.x - size.left;
    const CCoord length = Vertical ? size.height() : size.width();
    // A view of zero length cannot be divided, so the pointer is ignored.
    if (length <= 0) return;
    // For example, with width 100, 4 positions and the pointer 60 pixels in, floor(2.4) gives part
    // 2. Points outside the view clamp to the first or last part.
    const int32_t position = std::clamp(int32_t(std::floor(along * maxPositions / length)), 0, maxPositions - 1);
    changeValue(valueOfStripImage(position, vmin, vmax, maxPositions));
}

template <bool Vertical>
CMouseEventResult CPositionSwitch<Vertical>::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    // Marks that this press opened an edit, so the release or forgetPress knows there is one to
    // end.
    editing = true;
    pick(where);
    return kMouseEventHandled;
}

template <bool Vertical>
CMouseEventResult CPositionSwitch<Vertical>::onMouseMoved(CPoint& where, int32_t buttons)
{
    // A move picks only while this switch's own press is open and the left button is still held.
    if (editing && (buttons & kLButton)) pick(where);
    return kMouseEventHandled;
}

template <bool Vertical>
CMouseEventResult CPositionSwitch<Vertical>::onMouseUp(CPoint&, int32_t)
{
    forgetPress();
    return kMouseEventHandled;
}

template <bool Vertical>
void CPositionSwitch<Vertical>::forgetPress()
{
    // endEdit is called only when a press opened an edit, so a stray release or a second call does
    // not end one that was never begun.
    if (editing) endEdit();
    editing = false;
}

template class CPositionSwitch<true>;
template class CPositionSwitch<false>;

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CPoint& offset, int32_t style)
    : CRockerSwitch(size, listener, tag, size.height(), background, offset, style)
{}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                             CBitmap* background, const CPoint& offset, int32_t style)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset), style(style)
{
    // The rocker starts at rest in the middle, which shows the middle strip image.
    value = middle();
}

void CRockerSwitch::draw(CDrawContext* context)
{
    // Image 0, 1 or 2 stands for min, middle or max. Without a bitmap these give grey levels 0,
    // 127 and 254.
    const int32_t image = stripImageOf(value, vmin, vmax, 3);
    if (background) {
        background->draw(context, size, {offset.x, offset.y + image * heightOfOneImage});
    } else {
        const auto level = uint8_t(image * 127);
        context->setFillColor({level, level, level, 255});
        context->fillRect(size);
    }
    setDirty(false);
}

CMouseEventResult CRockerSwitch::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // With kVertical the lower half, at or below the midline, gives min; otherwise the left half
    // does. On a 40-pixel-wide rocker at left 0, x 19 gives min and x 20 gives max.
    const bool towardsMin =
        style & kVertical ? where.y >= size.top + size.height() / 2 : where.x < size.left + size.width() / 2;
    beginEdit();
    editing = true;
    changeValue(towardsMin ? vmin : vmax);
    return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, int32_t)
{
    forgetPress();
    return kMouseEventHandled;
}

void CRockerSwitch::forgetPress()
{
    // The spring-back to the middle is reported inside the same edit, before that edit closes.
    if (!editing) return;
    changeValue(middle());
    endEdit();
    editing = false;
}
