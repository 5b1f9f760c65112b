/*
 * Fills a rectangle in the context's fill colour. Contexts that blend rectangles draw it
 * themselves; otherwise a temporary bitmap of that colour is drawn. The stroke, when asked for, is
 * drawn afterwards by the context.
 */
#include "Libraries/UI/Bitmaps/DrawFilledRect.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/kit/CDrawContext.h"

void drawFilledRect(CDrawContext* context, const CRect& rect, CDrawStyle style)
{
    if (context->blendsFilledRects()) return context->drawRect(rect, style);
    if (rect.width() > 0 && rect.height() > 0) {
        CColor c = context->getFillColor();
        CDIB fill(int64_t(rect.width()), int64_t(rect.height()), true);
        if (fill.pixels) {
            // Premultiplied bytes in blue, green, red, alpha order: red 255 at alpha 128 is stored
            // as 128.
            unsigned char pixel[4] = {uint8_t(c.blue * c.alpha / 255), uint8_t(c.green * c.alpha / 255),
                                      uint8_t(c.red * c.alpha / 255), c.alpha};
            for (int64_t y = 0; y < fill.height; ++y) {
                unsigned char* row = fill.pixels + y * fill.rowBytes;
                for (int64_t x = 0; x < fill.width; ++x)
                    for (int b = 0; b < 4; ++b) row[x * 4 + b] = pixel[b];
            }
            fill.markChanged();
            context->drawBitmap(&fill, rect);
        }
    }
    // The outline is drawn in both branches, over the fill.
    if (style == kDrawFilledAndStroked) context->drawRect(rect, kDrawStroked);
}
