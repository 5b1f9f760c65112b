/*
 * Draws one tab from two bitmaps made at the first draw from the current size and the context's
 * scale. It shows the one matching the value, with the caption at the left and the glyph at the
 * right on top. A click toggles the value and reports it. The header's setValue only stores the
 * value and does not mark the tab dirty.
 */
#include "Libraries/UI/Widgets/Toggles/selectorTab.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/RoundedRectBitmaps.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControlListener.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kFrame = 0x1f1f1f, kOnFill = 0x0d0d0d;
constexpr uint32_t kSelectedText = 0xff848484, kOtherText = 0xff4a4a4a, kArrowColour = 0xff1d3950;
constexpr const char* kArrow = "\xe2\x86\x92";
}  // namespace

selectorTab::selectorTab(const CRect& rect, CControlListener* listener, int32_t tag, int side, const char* text,
                         const stbtt_fontinfo* font)
    : CControl(rect, listener, tag), side(side), text(text ? text : ""), font(font)
{}

selectorTab::~selectorTab() = default;

const char* selectorTab::glyph() const { return value != 0 ? "X" : kArrow; }

void selectorTab::makeBitmaps(CDrawContext* context)
{
    // The size is read only when a bitmap is missing; a later resize keeps the old bitmaps.
    const auto w = float(size.width()), h = float(size.height());
    if (!onBitmap) {
        onBitmap.reset(createRoundedRectBitmap(context, w, h, 3, kOnFill, kFrame, 2));
        if (onBitmap && onBitmap->pixels) {
            // drawScale turns view units into bitmap pixels, so the coordinates below are view
            // positions times s.
            const float s = onBitmap->drawScale;
            // The fill hides the frame's top line and the strip's line
            // continues into the tab at its joining corner.
            onBitmap->drawSmoothHorizontalLine(13, 13, 13, s, w * s - s, s / 2, s, 1);
            // The on tab's joining stroke runs 3 units down from the top: at the right edge for
            // side 0, the left edge for side 1.
            onBitmap->drawSmoothLine(13, 13, 13, side == 0 ? (w - 0.5f) * s : s / 2, 0, 3 * s, s, 1);
            onBitmap->markChanged();
        }
    }
    if (!offBitmap) {
        offBitmap.reset(createRoundedRectBitmap(context, w, h, 3, 0, kFrame, 2));
        if (offBitmap && offBitmap->pixels) {
            const float s = offBitmap->drawScale;
            // Clears the top 4 units of rows, capped at the bitmap's height, by zeroing every byte
            // in them, so the off tab loses its top frame line.
            const int64_t rows = std::min<int64_t>(offBitmap->height, int64_t(4 * s));
            std::memset(offBitmap->pixels, 0, size_t(rows * offBitmap->rowBytes));
            // The off tab's stroke sits at the edge opposite the on tab's (left for side 0, right
            // for side 1) and runs 4 units down.
            offBitmap->drawSmoothLine(31, 31, 31, side == 0 ? s / 2 : (w - 0.5f) * s, 0, 4 * s, s, 1);
            offBitmap->markChanged();
        }
    }
}

void selectorTab::draw(CDrawContext* context)
{
    if (size.width() <= 0 || size.height() <= 0) return;
    makeBitmaps(context);
    const bool selected = value != 0;
    if (CDIB* tab = selected ? onBitmap.get() : offBitmap.get()) tab->draw(context, size);
    CRect box = size;
    // The caption is inset 14 from the left and 2 from the top; the glyph keeps that vertical
    // offset but is right-aligned (alignment 2) 14 in from the right edge.
    box.offset(14, 2);
    drawTTString(context, box, font, text.c_str(), 0, true, 12, 0, selected ? kSelectedText : kOtherText,
                 textCache.get(), 0, kNoOutline);
    box.right = size.right - 14;
    // The selected tab's "X" is size 12 in the accent colour; the others' arrow is size 11.
    drawTTString(context, box, font, glyph(), 2, true, selected ? 12 : 11, 0,
                 selected ? accentTextColour : kArrowColour, glyphCache.get(), 0, kNoOutline);
    setDirty(false);
}

CMouseEventResult selectorTab::onMouseDown(CPoint&, int32_t)
{
    // 1 - value swaps 0 and 1, and the report comes before the redraw request.
    value = 1 - value;
    if (listener) listener->valueChanged(this);
    setDirty();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
