/*
 * Lays a tile bitmap across a control and draws a label over it. tilePieces cuts the control's
 * width into a left cap, middle runs and a right cap. nTiledButton either takes the active and
 * normal tiles from its caller, or cuts one stacked bitmap into two halves that it owns and
 * deletes. drawTiles draws the pieces through the zooming OpenGL hooks when the context has them,
 * and plainly otherwise. drawLabel draws the text in the colour that labelColour picks.
 */
#include "Libraries/UI/Widgets/Tiles/TileFace.h"

#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kGLCapPixels = 4, kSoftwareCapPixels = 3;

// Returns a new tile that the caller owns, holding rows [firstRow, firstRow + rows) of tile at 4
// bytes a pixel; when either buffer is null, the rows are left uncopied.
CDIB* halfOf(const CDIB& tile, int64_t firstRow, int64_t rows)
{
    auto* half = new CDIB(tile.width, rows, true);
    if (half->pixels && tile.pixels)
        for (int64_t y = 0; y < rows; ++y)
            std::memcpy(half->pixels + y * half->rowBytes, tile.pixels + (firstRow + y) * tile.rowBytes,
                        size_t(4 * tile.width));
    half->markChanged();
    return half;
}

}  // namespace

std::vector<TilePiece> tilePieces(float width, int bitmapWidth, int capPixels, float zoom)
{
    std::vector<TilePiece> pieces;
    if (bitmapWidth <= 0 || !(width > 0) || !(zoom > 0) || !std::isfinite(width) || !std::isfinite(zoom))
        return pieces;
    // Caps keep a fixed pixel width, so in layout units they shrink as zoom grows; at zoom 2, a
    // 4-pixel cap is 2 units wide.
    const float cap = float(capPixels) / zoom;
    const int middlePixels = bitmapWidth - 2 * capPixels;
    pieces.push_back({0, 0, cap});
    float x = cap;
    if (middlePixels > 0) {
        const float onePixel = 1 / zoom;
        // Counted: on a very wide face a float remainder could stop shrinking.
        const double most = std::ceil(double(zoom) * double(width) / middlePixels) + 1;
        float remaining = width - 2 * cap;
        // Trace with width 100, bitmapWidth 20, capPixels 4 and zoom 1: the cap is 4 and the
        // middle is 12 pixels, so 92 units remain. That gives seven pieces of 12 and one of 8,
        // ending at x 96, and the right cap then spans 96 to 100.
        for (double n = 0; remaining > 0 && n < most; ++n) {
            const float piece = std::max(std::min(zoom * remaining, float(middlePixels)) / zoom, onePixel);
            pieces.push_back({float(capPixels), x, piece});
            x += piece;
            remaining -= piece;
        }
    } else {
        // With no middle pixels, the right cap sits against the far edge, or just after the left
        // cap when the face is narrower than two caps.
        x = std::max(cap, width - cap);
    }
    pieces.push_back({float(std::max(0, bitmapWidth - capPixels)), x, cap});
    return pieces;
}

nTiledButton::nTiledButton(CBitmap* tile, const stbtt_fontinfo* font, CBitmap* second) : font(font)
{
    auto* dib = dynamic_cast<CDIB*>(tile);
    if (second) {
        activeTile = dib;
        normalTile = dynamic_cast<CDIB*>(second);
    } else if (dib) {
        // The bitmap holds the normal tile over the active one. A height of 41 gives 20 rows each,
        // and the last row is dropped.
        const int64_t rows = int64_t(double(dib->height) * 0.5);
        normalTile = halfOf(*dib, 0, rows);
        activeTile = halfOf(*dib, rows, rows);
        ownsTiles = true;
    }
    // A tile that is not a CDIB leaves both pointers null, and drawTiles then draws nothing.
    for (CDIB* t : {activeTile, normalTile})
        if (t) t->snapHorizontally = t->snapVertically = 1;
}

nTiledButton::~nTiledButton()
{
    // Tiles given by the caller are never deleted here; only the halves cut in the constructor
    // are.
    if (!ownsTiles) return;
    delete activeTile;
    delete normalTile;
}

uint32_t nTiledButton::labelColour(bool on) const
{
    // Disabled takes precedence over MIDI learn, and MIDI learn over the on/off colours.
    if (disabled) return textColour(0x8b, 0x3a, 0x0f);
    if (midiLearn) return midiLearnColour;
    return on ? textColour(0xcc, 0xcc, 0xcc) : textColour(0x87, 0xa7, 0xbf);
}

float nTiledButton::labelSize(const char* text) { return text && (text[0] & 0x80) ? 16 : 9; }

void nTiledButton::drawTiles(CDrawContext* context, const CRect& rect, CDIB* tile)
{
    if (!tile || !tile->pixels) return;
    auto* gl = dynamic_cast<DrawingHooks*>(context);
    const float zoom = gl ? gl->getZoom() : 1;
    const auto pieces = tilePieces(float(rect.width()), int(tile->width), gl ? kGLCapPixels : kSoftwareCapPixels, zoom);
    for (const TilePiece& piece : pieces) {
        const CRect dest(rect.left + piece.destX, rect.top, rect.left + piece.destX + piece.width, rect.bottom);
        // On the OpenGL path the bitmap is drawn scaled by 1/zoom, so source pixels map to device
        // pixels and the caps stay sharp.
        if (gl)
            gl->drawScaledBitmap(tile, dest, CPoint{piece.sourceX, 0}, 255, 1.0f, 1 / zoom);
        else
            tile->draw(context, dest, CPoint{piece.sourceX, 0});
    }
}

void nTiledButton::drawLabel(CDrawContext* context, const CRect& rect, const char* text, bool on)
{
    if (!font || !text) return;
    // The label is inset 2 units from the left and raised 2 units from the bottom.
    const CRect label(rect.left + 2, rect.top, rect.right, rect.bottom + 1 - 3);
    drawTTString(context, label, font, text, 1, true, labelSize(text), 0, labelColour(on), labelCache.get(), 0,
                 kNoOutline);
}
