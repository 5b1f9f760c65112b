#include "Platform/kit/CSwitches.h"

#include "Platform/kit/BitmapStrips.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/ControlStyles.h"

#include <algorithm>
#include <cmath>

CPositionSwitch::CPositionSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                                 CCoord heightOfOneImage, int32_t maxPositions, CBitmap* background,
                                 const CPoint& offset, bool vertical)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps), heightOfOneImage(heightOfOneImage),
      maxPositions(std::max(maxPositions, 1)), offset(offset), vertical(vertical)
{}

int32_t CPositionSwitch::currentPosition() const { return stripImageOf(value, vmin, vmax, maxPositions); }

CRect CPositionSwitch::partOf(int32_t position) const
{
    CRect part = size;
    if (vertical) {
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

void CPositionSwitch::draw(CDrawContext* context)
{
    if (background && subPixmaps > 0) {
        const int32_t image = stripImageOf(value, vmin, vmax, subPixmaps);
        background->draw(context, size, {offset.x, offset.y + image * heightOfOneImage});
    } else {
        context->setFillColor(kBlackCColor);
        context->fillRect(size);
        context->setFillColor(kWhiteCColor);
        context->fillRect(partOf(currentPosition()));
    }
    setDirty(false);
}

void CPositionSwitch::pick(const CPoint& where)
{
    const CCoord along = vertical ? where.y - size.top : where.x - size.left;
    const CCoord length = vertical ? size.height() : size.width();
    if (length <= 0) return;
    const int32_t position = std::clamp(int32_t(std::floor(along * maxPositions / length)), 0, maxPositions - 1);
    changeValue(valueOfStripImage(position, vmin, vmax, maxPositions));
}

CMouseEventResult CPositionSwitch::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    editing = true;
    pick(where);
    return kMouseEventHandled;
}

CMouseEventResult CPositionSwitch::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (editing && (buttons & kLButton)) pick(where);
    return kMouseEventHandled;
}

CMouseEventResult CPositionSwitch::onMouseUp(CPoint&, int32_t)
{
    if (editing) endEdit();
    editing = false;
    return kMouseEventHandled;
}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                                 const CPoint& offset)
    : CVerticalSwitch(size, listener, tag, imagesInStrip(background, size.height()), size.height(),
                      imagesInStrip(background, size.height()), background, offset)
{}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                                 CCoord heightOfOneImage, int32_t maxPositions, CBitmap* background,
                                 const CPoint& offset)
    : CPositionSwitch(size, listener, tag, subPixmaps, heightOfOneImage, maxPositions, background, offset, true)
{}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                                     const CPoint& offset)
    : CHorizontalSwitch(size, listener, tag, imagesInStrip(background, size.height()), size.height(),
                        imagesInStrip(background, size.height()), background, offset)
{}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                                     CCoord heightOfOneImage, int32_t maxPositions, CBitmap* background,
                                     const CPoint& offset)
    : CPositionSwitch(size, listener, tag, subPixmaps, heightOfOneImage, maxPositions, background, offset, false)
{}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CPoint& offset, int32_t style)
    : CRockerSwitch(size, listener, tag, size.height(), background, offset, style)
{}

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                             CBitmap* background, const CPoint& offset, int32_t style)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset), style(style)
{
    value = middle();
}

void CRockerSwitch::draw(CDrawContext* context)
{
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
    const bool towardsMin = style & kVertical ? where.y >= size.top + size.height() / 2
                                              : where.x < size.left + size.width() / 2;
    beginEdit();
    editing = true;
    changeValue(towardsMin ? vmin : vmax);
    return kMouseEventHandled;
}

CMouseEventResult CRockerSwitch::onMouseUp(CPoint&, int32_t)
{
    if (!editing) return kMouseEventHandled;
    changeValue(middle());
    endEdit();
    editing = false;
    return kMouseEventHandled;
}
