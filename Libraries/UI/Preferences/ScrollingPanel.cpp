#include "Libraries/UI/Preferences/ScrollingPanel.h"

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>

namespace {

CColor kitColour(uint32_t argb)
{
    return CColor{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

}  // namespace

ScrollingPanel::ScrollingPanel(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font)
    : CControl(rect, listener, tag), font(font)
{}

bool ScrollingPanel::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool ScrollingPanel::onWheel(const CPoint&, CMouseWheelAxis axis, float distance, int32_t)
{
    if (axis == kMouseWheelAxisY) {
        value += distance * -0.1f;
        bounceValue();
        setDirty();
    }
    return true;
}

CCoord ScrollingPanel::scrollShift() const
{
    return CCoord(value) * std::max<CCoord>(0, contentHeight() - size.height());
}

void ScrollingPanel::scrollToPoint(const CPoint& where)
{
    const CCoord height = size.height();
    value = height > 0 ? float((where.y - size.top) / height) : 0.0f;
    bounceValue();
    setDirty();
}

bool ScrollingPanel::pressScrollBar(const CPoint& where)
{
    if (!scrollBarShown() || where.x < size.right - kScrollBarWidth) return false;
    scrollDragging = true;
    scrollToPoint(where);
    return true;
}

CMouseEventResult ScrollingPanel::onMouseMoved(CPoint& where, int32_t)
{
    if (scrollDragging) scrollToPoint(where);
    return kMouseEventHandled;
}

CMouseEventResult ScrollingPanel::onMouseUp(CPoint&, int32_t)
{
    scrollDragging = false;
    return kMouseEventHandled;
}

void ScrollingPanel::forgetPress() { scrollDragging = false; }

bool ScrollingPanel::rowVisible(CCoord top, CCoord height) const
{
    const CCoord y = top - scrollShift();
    return y >= 0 && y + height <= size.height();
}

void ScrollingPanel::fillBox(CDrawContext* context, const CRect& box, uint32_t argb)
{
    context->setFillColor(kitColour(argb));
    context->fillRect(CRect(box).offset(size.left, size.top));
}

void ScrollingPanel::drawText(CDrawContext* context, const CRect& box, const std::string& text, int align,
                              float fontSize, uint32_t colour)
{
    drawTTString(context, CRect(box).offset(size.left, size.top), font, text.c_str(), align, true, fontSize, 0, colour,
                 nullptr, 0, kNoOutline);
}

void ScrollingPanel::drawScrollBar(CDrawContext* context)
{
    if (!scrollBarShown()) return;
    const CCoord width = size.width(), height = size.height();
    const CRect bar(width - kScrollBarWidth, 0, width, height);
    fillBox(context, bar, 0xff000000);
    context->setFrameColor(kitColour(0xff3a3a3a));
    context->drawRect(CRect(bar).offset(size.left, size.top));
    // The thumb is as tall as the visible share of the rows.
    const CCoord thumb = std::max<CCoord>(8, height * height / contentHeight());
    const CCoord top = CCoord(value) * (height - thumb);
    fillBox(context, CRect(bar.left + 2, top + 1, bar.right - 2, top + thumb - 1), accentTextColour);
}
