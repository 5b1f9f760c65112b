#pragma once
// The face of the bitmap-tile buttons and menus: a tile stretched across the
// control (a left cap, a repeated middle, a right cap) under a short centred
// label. A tile bitmap holds the normal tile over the active one, unless the
// active and normal tiles are given apart.

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"

#include <vector>

class CBitmap;
class CDIB;
class CDrawContext;

// One piece of a stretched tile: from sourceX in the bitmap (pixels), drawn
// at destX from the control's left edge, width wide (layout units).
struct TilePiece {
    float sourceX;
    float destX;
    float width;
};

// The pieces that stretch a tile bitmapWidth pixels wide over width units:
// caps of capPixels (drawn capPixels / zoom wide), middle pieces of at most
// bitmapWidth - 2 capPixels pixels. A bitmap with no middle (at most two
// caps wide) gives the two caps only; a piece never advances less than one
// pixel.
std::vector<TilePiece> tilePieces(float width, int bitmapWidth, int capPixels, float zoom);

class nTiledButton : public nCanDisable, public nCanMIDILearn {
public:
    // With second, tile is the active tile and second the normal one (both
    // the caller's); without, tile is split in two halves kept here.
    nTiledButton(CBitmap* tile, const stbtt_fontinfo* font, CBitmap* second);
    virtual ~nTiledButton();
    nTiledButton(const nTiledButton&) = delete;
    nTiledButton& operator=(const nTiledButton&) = delete;

    CDIB* getActiveTile() const { return activeTile; }
    CDIB* getNormalTile() const { return normalTile; }

    // Label colour, 0xAARRGGBB: disabled, MIDI learn, on, else plain.
    uint32_t labelColour(bool on) const;
    // Label size: 16 for a glyph (first byte not ASCII), else 9.
    static float labelSize(const char* text);

protected:
    // The tile stretched over rect: caps of 4 device pixels on the OpenGL
    // context, 3 pixels elsewhere.
    void drawTiles(CDrawContext* context, const CRect& rect, CDIB* tile);
    void drawLabel(CDrawContext* context, const CRect& rect, const char* text, bool on);

    const stbtt_fontinfo* font;
    CDIB* activeTile = nullptr;
    CDIB* normalTile = nullptr;
    TextLabelSlot labelCache;
    bool ownsTiles = false;
};
