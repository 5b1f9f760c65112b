#pragma once
// What the widgets ask of a drawing context that scales its drawing (the
// editors' OpenGL context): its scales, text from baked font atlases, the
// pixel font and plain filled bars. The widgets look for it on the context
// they are given and fall back to plain kit drawing without it, so that they
// never depend on the drawing library that implements it.

#include <cstdint>
#include <memory>

#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/kit/CDrawContext.h"

class CDIB;

class DrawingHooks {
public:
    virtual ~DrawingHooks() = default;

    // Device pixels per frame unit; the editor's zoom; the scale the layout
    // was made for.
    virtual float getScale() const = 0;
    virtual float getZoom() const = 0;
    virtual float getBaseScale() const = 0;
    // Text whose top-left is point (view coordinates), colour 0xAARRGGBB.
    virtual void drawBakedString(const char* text, const CPoint& point, const stbtt_fontinfo* font, uint32_t colour,
                                 float haloWidth, float size) = 0;
    // A bitmap as one quad: dest in view coordinates, sourceOffset in bitmap
    // pixels, alpha 0-255; with both scales 1 the bitmap's own draw scale.
    virtual void drawScaledBitmap(CDIB* bitmap, const CRect& dest, const CPoint& sourceOffset, int alpha,
                                  float horizontalScale, float verticalFactor) = 0;
    // Text in the pixel font at (x, y), colour 0x00BBGGRR, from this strip.
    virtual void drawPixelFontString(const char* text, int x, int y, uint32_t colour) = 0;
    // The context keeps the strip: it bakes the font from it again after the
    // baked fonts were discarded, also once the widget that gave it is gone.
    virtual void setPixelFontStrip(std::shared_ptr<const CDIB> strip) = 0;
    // Deletes the texture a bitmap was drawn from (with the drawing context
    // current): a widget whose text bitmap is replaced gives it up first.
    virtual void releaseBitmapTexture(const CDIB* bitmap) = 0;
    // A filled rectangle (frame coordinates, offset already added), colour
    // 0xAARRGGBB.
    virtual void fillFrameRect(const CRect& rect, uint32_t colour) = 0;
};
