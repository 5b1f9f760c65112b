/*
 * Draws the UI kit's primitives with fixed-function OpenGL. Kit coordinates are multiplied by
 * scale to get GL units, and line widths by backingScale. ASCII text is drawn from font atlases
 * baked per font and pixel size and kept in bakedFonts; any other text is rendered into a texture
 * made and deleted within the call. Changing backingScale, scale or zoom discards the atlases.
 * Untextured drawing turns GL_TEXTURE_2D off and back on, so texturing stays enabled between
 * calls.
 */
#include "Platform/gl/CGLContext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/CDIB.h"
#include "Platform/gl/GL.h"

namespace {

// A colour with red, green and blue scaled by its alpha (truncated).
void setPremultiplied(const CColor& c)
{
    // Example: alpha 128 gives a ≈ 0.502, so red 100 becomes 50 after truncation while alpha
    // itself stays 128.
    const double a = c.alpha / 255.0;
    glColor4ub(GLubyte(c.red * a), GLubyte(c.green * a), GLubyte(c.blue * a), c.alpha);
}

// The vertex array is enabled only for this one draw, so no later call finds it still pointing at
// this caller's buffer.
void drawVertices(GLenum mode, const float* xy, int count)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glDrawArrays(mode, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Fill and frame of four corners already in OpenGL units.
void drawBox(const float corners[8], int style, const CColor& fill, const CColor& frame, float lineWidth)
{
    // Texturing is off for the solid fill and frame and is turned back on afterwards; the frame is
    // drawn last, over the fill.
    glDisable(GL_TEXTURE_2D);
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        setPremultiplied(fill);
        drawVertices(GL_QUADS, corners, 4);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        glLineWidth(lineWidth);
        setPremultiplied(frame);
        drawVertices(GL_LINE_LOOP, corners, 4);
    }
    glEnable(GL_TEXTURE_2D);
}

// Corners run top-left, top-right, bottom-right, bottom-left, which suits both GL_QUADS and
// GL_LINE_LOOP; e.g. (10,20)-(30,40) at scale 2 gives {20,40,60,40,60,80,20,80}.
void boxCorners(const CRect& r, float scale, float out[8])
{
    const float l = float(r.left) * scale, t = float(r.top) * scale, rt = float(r.right) * scale,
                b = float(r.bottom) * scale;
    const float corners[8] = {l, t, rt, t, rt, b, l, b};
    std::memcpy(out, corners, sizeof corners);
}

bool plainAscii(const char* text)
{
    // Any byte of 0x80 or above, as in every UTF-8 multi-byte sequence, sends the string down the
    // bitmap path; an empty string counts as plain.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 0x80) return false;
    return true;
}

}  // namespace

CGLContext::CGLContext(CFrame* f, const stbtt_fontinfo* defaultFont) : frame(f), font(defaultFont) {}

CGLContext::~CGLContext()
{
    textureCache.deleteAll();
    discardBakedFonts();
}

// An unchanged value returns early, so the baked atlases survive; any real change drops them
// because they were baked for the old value.
void CGLContext::setBackingScale(float s)
{
    if (s == backingScale) return;
    discardBakedFonts();
    backingScale = s;
}

void CGLContext::setScale(float s)
{
    if (s == scale) return;
    discardBakedFonts();
    scale = s;
}

void CGLContext::setZoom(float z)
{
    if (z == zoom) return;
    discardBakedFonts();
    zoom = z;
}

void CGLContext::releaseBitmapTexture(const CDIB* bitmap)
{
    // A null bitmap is ignored; cached textures are keyed by the bitmap's serial.
    if (bitmap) textureCache.release(bitmap->serial);
}

void CGLContext::discardBakedFonts()
{
    // pixelFont is rebuilt lazily on the next drawPixelFontString call.
    bakedFonts.clear();
    pixelFont.reset();
}

void CGLContext::line(const CPoint& from, const CPoint& to)
{
    float x0 = float(from.x), y0 = float(from.y), x1 = float(to.x), y1 = float(to.y);
    // The segment is clipped in kit units before scaling, and a fully clipped segment draws
    // nothing; the frame colour is used without premultiplying.
    if (!clipSegment(x0, y0, x1, y1, getClipRect())) return;
    const float xy[4] = {x0 * scale, y0 * scale, x1 * scale, y1 * scale};
    glDisable(GL_TEXTURE_2D);
    // The kit's line width is in points; e.g. width 1 at backingScale 2 gives a 2-pixel line.
    glLineWidth(backingScale * float(getLineWidth()));
    const CColor c = getFrameColor();
    glColor4ub(c.red, c.green, c.blue, c.alpha);
    drawVertices(GL_LINES, xy, 2);
    glEnable(GL_TEXTURE_2D);
}

void CGLContext::rect(const CRect& r, CDrawStyle style)
{
    CRect box = r;
    box.bound(getClipRect());
    // The rectangle is clipped first; one left empty, or zero-sized to start with, draws nothing.
    if (box.width() <= 0 || box.height() <= 0) return;
    float corners[8];
    boxCorners(box, scale, corners);
    drawBox(corners, style, getFillColor(), getFrameColor(), backingScale);
}

void CGLContext::ellipse(const CRect& r, CDrawStyle style)
{
    if (r.width() <= 0 || r.height() <= 0) return;
    // 48 vertices place one every 7.5 degrees; the ellipse is not clipped to the clip rect.
    constexpr int kSegments = 48;
    float xy[kSegments * 2];
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, rx = r.width() / 2, ry = r.height() / 2;
    for (int i = 0; i < kSegments; ++i) {
        const double a = 2 * M_PI * i / kSegments;
        xy[i * 2] = float((cx + rx * std::cos(a)) * scale);
        xy[i * 2 + 1] = float((cy + ry * std::sin(a)) * scale);
    }
    glDisable(GL_TEXTURE_2D);
    // Any style other than kDrawStroked fills, and any other than kDrawFilled strokes.
    if (style != kDrawStroked) {
        setPremultiplied(getFillColor());
        drawVertices(GL_POLYGON, xy, kSegments);
    }
    if (style != kDrawFilled) {
        glLineWidth(backingScale);
        setPremultiplied(getFrameColor());
        drawVertices(GL_LINE_LOOP, xy, kSegments);
    }
    glEnable(GL_TEXTURE_2D);
}

void CGLContext::text(const std::string& s, const CRect& r, CHoriTxtAlign)
{
    // The kit's alignment is not used: text starts at the rectangle's left.
    const int size = int(getFontSize());
    const CColor c = getFontColor();
    // Packs the font colour as opaque 0xAARRGGBB; e.g. red 255, green 128, blue 0 gives
    // 0xFFFF8000.
    const uint32_t colour = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    // offset is subtracted here because drawBakedString adds it back, so the text lands at r.left,
    // r.top + 3 - size; e.g. top 100 and size 12 put it at y 91.
    const CPoint point{r.left - offset.x, r.top + 3 - size - offset.y};
    drawBakedString(s.c_str(), point, font, colour, 0, float(size));
}

void CGLContext::bitmap(CBitmap*, const CRect&, const CPoint&)
{
    // Kit bitmaps carry no pixels; pixel bitmaps (CDIB) draw through drawBitmap.
}

void CGLContext::drawBitmap(CDIB* b, const CRect& dest, const CPoint& sourceOffset)
{
    drawBitmapWithGL(this, b, dest, sourceOffset, 255, 1.0f, 1.0f);
}

// count is the number of segments: points holds 2 × count points taken in pairs, e.g. count 3
// reads 6 points into 12 floats; no offset or clipping is applied.
void CGLContext::drawLines(const CPoint* points, int count)
{
    if (!points || count <= 0) return;
    std::vector<float> xy(size_t(count) * 4);
    for (size_t i = 0; i < size_t(count) * 2; ++i) {
        xy[i * 2] = float(points[i].x) * scale;
        xy[i * 2 + 1] = float(points[i].y) * scale;
    }
    glDisable(GL_TEXTURE_2D);
    glLineWidth(backingScale);
    const CColor c = getFrameColor();
    glColor4ub(c.red, c.green, c.blue, c.alpha);
    drawVertices(GL_LINES, xy.data(), count * 2);
    glEnable(GL_TEXTURE_2D);
}

void CGLContext::drawPolygon(const CPoint* points, int count, CDrawStyle style)
{
    // The whole polygon is skipped when any vertex lies outside the local clip rect; otherwise
    // offset is added and the vertices are scaled.
    if (!points || count <= 0) return;
    const CRect local = getLocalClipRect();
    for (int i = 0; i < count; ++i)
        if (points[i].x < local.left || points[i].x > local.right || points[i].y < local.top ||
            points[i].y > local.bottom)
            return;
    std::vector<float> xy(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        xy[size_t(i) * 2] = float(points[i].x + offset.x) * scale;
        xy[size_t(i) * 2 + 1] = float(points[i].y + offset.y) * scale;
    }
    glDisable(GL_TEXTURE_2D);
    const CColor fill = getFillColor(), frameColour = getFrameColor();
    // A filled four-point polygon is drawn as a single quad; colours are used without
    // premultiplying.
    if (count == 4 && style == kDrawFilled) {
        glColor4ub(fill.red, fill.green, fill.blue, fill.alpha);
        drawVertices(GL_QUADS, xy.data(), 4);
    } else {
        if (style != kDrawStroked) {
            glColor4ub(fill.red, fill.green, fill.blue, fill.alpha);
            drawVertices(GL_POLYGON, xy.data(), count);
        }
        if (style != kDrawFilled) {
            glLineWidth(backingScale);
            glColor4ub(frameColour.red, frameColour.green, frameColour.blue, frameColour.alpha);
            drawVertices(GL_LINE_LOOP, xy.data(), count);
        }
    }
    glEnable(GL_TEXTURE_2D);
}

void CGLContext::drawBakedString(const char* s, const CPoint& point, const stbtt_fontinfo* textFont, uint32_t colour,
                                 float, float size)
{
    // A null or empty string draws nothing; the position gets offset added once here.
    if (!s || !*s) return;
    const CRect clip = getClipRect();
    const float x = float(point.x + offset.x), y = float(point.y + offset.y);
    if (!plainAscii(s)) {
        // One bitmap for this call: made, drawn and deleted again.
        int w = 0, h = 0;
        // Glyphs are rendered at size × scale × backingScale pixels so the bitmap matches the
        // device resolution.
        unsigned char* mask =
            textFont ? renderTTString(textFont, s, &w, &h, size * scale * backingScale, 0, 0, 0) : nullptr;
        if (!mask) return;
        CDIB* bitmap = CDIB::fromAlphaMask(mask, w, h, colour & 0xFFFFFF);
        std::free(mask);
        // The bitmap's size in kit units is its pixel size divided by backingScale and truncated;
        // e.g. w 90 at backingScale 2 gives wp 45.
        const float wp = float(int(float(w) / backingScale)), hp = float(int(float(h) / backingScale));
        // The text box is intersected with the clip rect, and nothing is drawn unless the overlap
        // has area.
        const float l = std::max(x, float(clip.left)), t = std::max(y, float(clip.top));
        const float r = std::min(x + wp, float(clip.right)), b = std::min(y + hp, float(clip.bottom));
        if (bitmap->pixels && r > l && b > t && wp > 0 && hp > 0) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            // The row length is given in pixels (4 bytes per BGRA pixel) so padded rows upload
            // correctly; it is reset to 0 afterwards so later uploads assume tight rows.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(bitmap->rowBytes / 4));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bitmap->pixels);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            const int filter = bitmapTextureFilter();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Texture coordinates are the fraction of the text box kept after clipping; e.g. x 10,
            // wp 45 and clip.left 20 give u0 = 10/45 ≈ 0.22.
            const float u0 = float(int(l - x)) / wp, v0 = float(int(t - y)) / hp;
            const float u1 = float(int(r - x)) / wp, v1 = float(int(b - y)) / hp;
            const float xy[8] = {l * scale, t * scale, r * scale, t * scale,
                                 r * scale, b * scale, l * scale, b * scale};
            const float uv[8] = {u0 * scale, v0 * scale, u1 * scale, v0 * scale,
                                 u1 * scale, v1 * scale, u0 * scale, v1 * scale};
            glColor4ub(255, 255, 255, 255);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, uv);
            drawVertices(GL_QUADS, xy, 4);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &name);
        }
        // The bitmap is freed whether or not it was drawn, because it served only this call.
        delete bitmap;
        return;
    }
    // Atlases are looked up by font and pixel size only; backingScale need not match because
    // changing it clears the list. A miss bakes a new atlas and keeps it.
    const float pixelSize = size * scale;
    BakedFont* atlas = nullptr;
    for (auto& baked : bakedFonts)
        if (baked->matches(textFont, pixelSize)) atlas = baked.get();
    if (!atlas) {
        bakedFonts.push_back(std::make_unique<BakedFont>(textFont, pixelSize, backingScale));
        atlas = bakedFonts.back().get();
    }
    // colour is read as 0xAARRGGBB, so a caller passing alpha 0 draws invisible text.
    glColor4ub(GLubyte(colour >> 16), GLubyte(colour >> 8), GLubyte(colour), GLubyte(colour >> 24));
    const GLRectF clipScaled{float(clip.left) * scale, float(clip.top) * scale, float(clip.right) * scale,
                             float(clip.bottom) * scale};
    atlas->drawText(s, clipScaled, true, x * scale, y * scale, 1, 1);
}

void CGLContext::drawPixelFontString(const char* s, int x, int y, uint32_t colour)
{
    if (!s) return;
    if (!pixelFont) {
        if (!pixelFontStrip) return;
        pixelFont = std::make_unique<BakedPixelFont>(*pixelFontStrip, backingScale);
    }
    // Unlike drawBakedString, colour is read with red in the low byte (0x00BBGGRR) and is always
    // drawn opaque; e.g. 0x0000FF is pure red.
    glColor4ub(GLubyte(colour), GLubyte(colour >> 8), GLubyte(colour >> 16), 255);
    pixelFont->drawText(s, GLRectF{}, false, float(x + offset.x) * scale, float(y + offset.y) * scale, scale, scale);
}
