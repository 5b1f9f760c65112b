/*
 * Keeps a software-drawn control's two bitmaps. The constructor copies the region under the
 * control from the source bitmap into the background once. clear copies that background into the
 * canvas before each drawing, text is drawn straight into the canvas pixels, and show hands the
 * canvas to the draw context. The destructor gives both bitmaps up through forget.
 */
#include "Libraries/UI/Bitmaps/ControlCanvas.h"

#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Libraries/UI/Bitmaps/CDIB.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void copySourceRegion(CDIB& background, const CDIB& source, const CRect& rect)
{
    // rect's corner is truncated to whole pixels.
    const int64_t left = int64_t(rect.left), top = int64_t(rect.top);
    for (int64_t row = 0; row < background.height; ++row) {
        const int64_t sourceRow = top + row;
        if (sourceRow < 0 || sourceRow >= source.height) continue;
        const int64_t from = std::max<int64_t>(0, -left);
        // Columns are clipped to both bitmaps. A left of -3 skips the first 3 background columns,
        // and a left of 90 with a source 100 wide copies 10 columns.
        const int64_t to = std::min<int64_t>(background.width, source.width - left);
        if (from >= to) continue;
        std::memcpy(background.pixels + row * background.rowBytes + from * 4,
                    source.pixels + sourceRow * source.rowBytes + (left + from) * 4, size_t(to - from) * 4);
    }
}

}  // namespace

// clear copies rowBytes * height bytes, treating the rows of both bitmaps as width * 4 bytes.
ControlCanvas::ControlCanvas(const CRect& rect, CBitmap* source)
    : width(int(rect.width())), height(int(rect.height())), rowBytes(int64_t(width) * 4),
      background(new CDIB(width, height, false)), canvas(new CDIB(width, height, false))
{
    auto* dib = dynamic_cast<CDIB*>(source);
    if (dib && dib->pixels && background->pixels) copySourceRegion(*background, *dib, rect);
}

ControlCanvas::~ControlCanvas()
{
    // Both bitmaps are given up through forget rather than delete.
    background->forget();
    canvas->forget();
}

void ControlCanvas::clear()
{
    if (canvas->pixels && background->pixels)
        std::memcpy(canvas->pixels, background->pixels, size_t(rowBytes) * size_t(height));
    canvas->markChanged();
}

void fitTextToWidth(const BitmapStripFont& font, char* text, int width)
{
    size_t length = std::strlen(text);
    bool cut = false;
    // Drops one character at a time from the end until the measured width fits or the text is
    // empty.
    while (length > 0 && pixelFontTextWidth(font, text) > width) {
        text[--length] = '\0';
        cut = true;
    }
    // A period left at the end after a cut is dropped too.
    if (cut && length > 0 && text[length - 1] == '.') text[--length] = '\0';
}

void ControlCanvas::drawCentredText(const BitmapStripFont& font, const char* text)
{
    char shown[272];
    // Copies the text into a 272-byte buffer, where snprintf cuts it to 271 characters, so that
    // fitTextToWidth can shorten it in place.
    std::snprintf(shown, sizeof shown, "%s", text);
    fitTextToWidth(font, shown, width);
    const int x = (width - pixelFontTextWidth(font, shown)) / 2;
    // Centres a line taken as 10 pixels high.
    const int y = (height - 10) / 2;
    // 0xffffff draws the text in white.
    if (canvas->pixels) drawPixelFontText(font, canvas->pixels, rowBytes, height, x, y, shown, 1.0f, 0xffffff, false);
}

void ControlCanvas::show(CDrawContext* context, const CRect& rect) { canvas->draw(context, rect); }
