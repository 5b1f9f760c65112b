#pragma once
// The draw context of an OpenGL-drawn editor: the kit's drawing operations
// become immediate OpenGL calls into the context the render view holds
// current. Positions arrive in unzoomed frame units (plus the drawing
// offset) and are multiplied by the coordinate scale (frame scale x zoom)
// before they reach OpenGL. Colours and textures are premultiplied. The
// clip is kept by the scissor, never by cutting what is drawn: a text, a
// bitmap or a frame cut by an area redrawn alone would draw other pixels
// than the same view drawn whole. The
// context lives across frames so that bitmap textures and baked font atlases
// are made once; it has no lock of its own (the render view's context lock
// covers it).

#include <functional>
#include <memory>
#include <vector>

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/GLDraw/BakedFont.h"
#include "Libraries/GLDraw/GLTextureCache.h"
#include "Libraries/UI/Bitmaps/DIBDrawingContext.h"
#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Platform/kit/CDrawContext.h"

class CDIB;
class CFrame;

class CGLContext : public CDrawContext, public DIBDrawingContext, public DrawingHooks {
public:
    CGLContext(CFrame* frame, const stbtt_fontinfo* font);
    // Needs the OpenGL context current: deletes every texture and atlas.
    ~CGLContext() override;

    float getBackingScale() const override { return backingScale; }
    bool blendsFilledRects() const override { return true; }
    // A pixel bitmap is one textured quad, fully opaque, unscaled.
    void drawDIB(CDIB& bitmap, const CRect& dest, const CPoint& offset) override;

    // A change of any of the three scales discards the baked atlases.
    void setBackingScale(float s);
    void setScale(float s);
    void setZoom(float z);
    void setBaseScale(float s) { baseScale = s; }
    float getScale() const override { return scale; }
    float getZoom() const override { return zoom; }
    float getBaseScale() const override { return baseScale; }
    CFrame* getFrame() const { return frame; }

    // The viewport's size in OpenGL units when it is the whole surface (0 x 0
    // when not known): an opaque fill that covers it becomes a clear.
    void setSurfaceSize(float width, float height)
    {
        surfaceWidth = width;
        surfaceHeight = height;
    }

    // Readies OpenGL and the context for a frame drawn into a viewport of
    // viewportWidth x viewportHeight device pixels: one unit a point of the
    // zoomed view (exactly backingScale pixels, as the clip and the frames
    // count them, also where a fractional zoom leaves the window a part of a
    // pixel short), y growing downwards, premultiplied blending, texturing
    // on, a black clear colour; the clip is the frame's whole rectangle, the
    // offset none. Set the scales first.
    void beginFrame(int viewportWidth, int viewportHeight);
    // The frame areas to draw again in whole device pixels (rows from the
    // top), cut to deviceWidth x deviceHeight: each grows by a point (lines
    // and text may reach past a view's edge by a fraction) and then to whole
    // pixels, so that what is cleared is exactly what the views in it draw
    // again.
    std::vector<CRect> deviceAreas(const std::vector<CRect>& areas, double deviceWidth, double deviceHeight) const;
    // Clears one such area and draws it alone under its scissor: draw gets
    // the frame area a device pixel beyond it (frame units), so that each
    // view that may touch the area draws there as in a whole frame (the
    // scissor keeps the pixels outside it). viewportRows: the viewport's
    // height in device pixels.
    void redrawArea(const CRect& deviceArea, int viewportRows, const std::function<void(const CRect&)>& draw);

    // The device pixels a pass may touch (rows from the viewport's top) and
    // the viewport (its lower edge in window rows, its height in rows): from
    // here on each draw is cut by the scissor to the clip (for lines one
    // pixel further left and down, where the rasteriser puts lines on a
    // view's left and bottom edges). endClipping turns the scissor off.
    void beginClipping(const CRect& deviceArea, int viewportBottom, int viewportRows);
    void endClipping();

    GLTextureCache& textures() { return textureCache; }
    void deleteAllTextures()
    {
        textureCache.deleteAll();
        forgetBoundTexture();
    }
    void releaseBitmapTexture(const CDIB* bitmap) override;
    void discardBakedFonts();
    size_t bakedFontCount() const { return bakedFonts.size(); }

    using CDrawContext::drawBitmap;
    // A bitmap through the texture cache, alpha 255, at its own draw scale.
    void drawBitmap(CDIB* bitmap, const CRect& dest, const CPoint& sourceOffset = {});
    // count independent segments from count pairs of points, used as given:
    // no offset, no clipping.
    void drawLines(const CPoint* points, int count);
    // A closed polygon; nothing at all when a vertex lies outside the clip.
    void drawPolygon(const CPoint* points, int count, CDrawStyle style);
    // The width of a text in the context's font at its font size.
    float getStringWidth(const char* text) const;
    // Text whose top-left is point (view coordinates), colour 0xAARRGGBB
    // (premultiplied here). Plain ASCII draws from a baked atlas; other text
    // goes through a bitmap made, drawn and deleted for this call, which
    // carries the halo (colour 0x202020) when haloWidth is above 0.
    void drawBakedString(const char* text, const CPoint& point, const stbtt_fontinfo* font, uint32_t colour,
                         float haloWidth, float size) override;
    void drawScaledBitmap(CDIB* bitmap, const CRect& dest, const CPoint& sourceOffset, int alpha,
                          float horizontalScale, float verticalFactor) override;
    // Text in the pixel font at (x, y), colour 0x00BBGGRR.
    void drawPixelFontString(const char* text, int x, int y, uint32_t colour) override;
    // The strip the pixel font is made from (on first use).
    void setPixelFontStrip(std::shared_ptr<const CDIB> strip) override { pixelFontStrip = std::move(strip); }
    void fillFrameRect(const CRect& rect, uint32_t colour) override;
    // The corners (OpenGL units) of a one-pixel frame around r, on the
    // centres of the pixels such a frame takes at zoom 1 scaled: the row at
    // a top or bottom edge, the column before a left or right edge. At a
    // fractional zoom a frame on a view's edges then keeps every side, which
    // neither the clip nor a neighbour's fill takes away.
    void frameCorners(const CRect& r, float out[8]) const;

    // Every draw has the same shape: texturing on, and vertex, texture
    // coordinate and colour arrays. Mesa's software renderer flushes its
    // tiles whenever the bound texture, the vertex layout or the current
    // colour changes between draws, which made each fill between two texts
    // cost half a millisecond. Untextured shapes sample a white texel.
    // The colour of the next draws (premultiplied where the caller wants).
    void setDrawColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        drawColour[0] = r;
        drawColour[1] = g;
        drawColour[2] = b;
        drawColour[3] = a;
    }
    // xy: x, y pairs in OpenGL units, with the white texel of the bound
    // texture (a baked atlas has one), else of a 1 x 1 white texture; in the
    // draw colour, or with one colour (4 bytes) a vertex.
    void drawPlain(unsigned mode, const float* xy, int count, const uint8_t* vertexColours = nullptr);
    // With the bound texture and its coordinates uv.
    void drawTextured(unsigned mode, const float* xy, const float* uv, int count,
                      const uint8_t* vertexColours = nullptr);
    // Text from an atlas is queued and drawn in one call with the text and
    // the fills that follow it: every other drawing draws the queue first,
    // and the frame does at its end (as must anyone reading pixels).
    void flushQueuedQuads();
    // Records what a draw left bound; whiteU < 0: no white texel in it.
    void noteBoundTexture(unsigned name, float whiteU = -1, float whiteV = -1);
    // The binding is unknown (a new frame, textures deleted).
    void forgetBoundTexture() { boundKnown = false; }

protected:
    void line(const CPoint& from, const CPoint& to) override;
    void rect(const CRect& r, CDrawStyle style) override;
    void ellipse(const CRect& r, CDrawStyle style) override;
    void text(const std::string& text, const CRect& r, CHoriTxtAlign align) override;
    void bitmap(CBitmap* bitmap, const CRect& dest, const CPoint& bitmapOffset) override;

private:
    struct PixelBox {
        long left = 0, top = 0, right = 0, bottom = 0;
        bool empty() const { return right <= left || bottom <= top; }
        bool operator==(const PixelBox&) const = default;
    };
    static PixelBox meet(const PixelBox& a, const PixelBox& b);
    // The device pixels drawing within the clip may reach.
    PixelBox clipPixels(bool lines) const;
    // The pixels that vertices (OpenGL units) may cover, margin pixels more.
    PixelBox pixelsOf(const float* xy, int count, long margin) const;
    // Sets the scissor so that geometry within bounds shows just what lies
    // inside the clip; false when none of it does (nothing to draw).
    bool scissorFor(const PixelBox& bounds, bool lines = false);
    // The clip grown by a few device pixels: what is cut to it keeps every
    // pixel the scissor lets through.
    CRect clipWithMargin() const;
    CFrame* frame;
    const stbtt_fontinfo* font;
    float scale = 1, backingScale = 1, zoom = 1, baseScale = 1;
    float surfaceWidth = 0, surfaceHeight = 0;
    GLTextureCache textureCache;
    std::vector<std::unique_ptr<BakedFont>> bakedFonts;
    std::unique_ptr<BakedPixelFont> pixelFont;
    std::shared_ptr<const CDIB> pixelFontStrip;
    unsigned whiteTexture = 0;
    unsigned boundTexture = 0;
    bool boundKnown = false;
    float whiteU = -1, whiteV = -1;
    QuadArrays queued;
    unsigned queuedTexture = 0;  // 0: nothing queued
    float queuedWhiteU = -1, queuedWhiteV = -1;
    std::vector<float> plainCoords;
    std::vector<uint8_t> colours;
    uint8_t drawColour[4] = {255, 255, 255, 255};
    bool clipping = false;
    PixelBox clipArea, scissor;
    int viewportBottom = 0, viewportRows = 0;
    QuadArrays textQuads;
};

// One draw from vertex (2 floats), texture coordinate (2 floats) and colour
// (4 bytes) arrays.
void drawGLArrays(unsigned mode, const float* xy, const float* uv, const uint8_t* rgba, int count);

// Free drawing for widgets that found a CGLContext; absolute positions (no
// offset, no clipping); nothing for a null context.
// One segment in 0-255 components, at alpha x opacity.
void drawGLLine(CGLContext* context, int red, int green, int blue, float x1, float y1, float x2, float y2, float alpha,
                float opacity);
// An anti-aliased line width points wide; nothing for a line shorter than
// a thousandth of a point (it has no direction).
void drawSmoothLine(CGLContext* context, int red, int green, int blue, float x1, float y1, float x2, float y2,
                    float width, float alpha);
// A rectangle: style 1 fill, 0 frame, 2 both; colours as kit words (red low,
// alpha high), premultiplied here.
void drawGLRect(CGLContext* context, const CRect& rect, int style, uint32_t fillColour, uint32_t frameColour);
// A bitmap as one textured quad from the context's texture cache: destRect
// in view coordinates, sourceOffset in bitmap pixels, alpha 0-255; with both
// scales 1 the bitmap's own draw scale is used.
void drawBitmapWithGL(CGLContext* context, CDIB* bitmap, const CRect& destRect, const CPoint& sourceOffset, int alpha,
                      float horizontalScale, float verticalFactor);

// Cuts the segment to the clip (edges included); false when none of it is
// inside. What it leaves lies inside the clip, whatever its edges.
bool clipSegment(float& x0, float& y0, float& x1, float& y1, const CRect& clip);
// The 8 vertices (x, y pairs) of a smooth line's triangle strip, outer,
// core, core, outer; false for a zero-length line.
bool smoothLineStrip(float x1, float y1, float x2, float y2, float core, float feather, float out[16]);
