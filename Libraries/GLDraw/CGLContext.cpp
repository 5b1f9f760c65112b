/*
 * Implements a drawing context on the fixed-function OpenGL pipeline, where every shape and text
 * run becomes client-array primitives with texture coordinates and premultiplied per-vertex
 * colours. Text quads from one baked atlas build up in queued until flushQueuedQuads draws them.
 * Other drawing, a scissor or clipping change, a texture switch or a font discard flushes first,
 * so output keeps call order. Plain fills sample a white texel, either the bound atlas's corner or
 * a 1x1 white texture. While clipping is on, scissorFor narrows the scissor to the clip in device
 * pixels and skips primitives that would show nothing.
 */
#include "Libraries/GLDraw/CGLContext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/TextBitmaps.h"
#include "Platform/gl/GL.h"

namespace {

// The halo around text drawn through a bitmap (red in the low byte).
constexpr uint32_t kHaloColour = 0x202020;

// A colour with red, green and blue scaled by its alpha (truncated).
void setPremultiplied(CGLContext& context, const CColor& c)
{
    // Example: red 255 at alpha 128 gives 255 x 0.502 = 128.0, stored as 128.
    const double a = c.alpha / 255.0;
    context.setDrawColour(uint8_t(c.red * a), uint8_t(c.green * a), uint8_t(c.blue * a), c.alpha);
}

// Fill and frame of four corners already in OpenGL units.
void drawBox(CGLContext& context, const float corners[8], int style, const CColor& fill, const CColor& frame,
             float lineWidth)
{
    // For kDrawFilledAndStroked both branches run, fill first so the frame lies on top; the line
    // width is set only for the stroke.
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        setPremultiplied(context, fill);
        context.drawPlain(GL_QUADS, corners, 4);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        glLineWidth(lineWidth);
        setPremultiplied(context, frame);
        context.drawPlain(GL_LINE_LOOP, corners, 4);
    }
}

void boxCorners(const CRect& r, float scale, float out[8])
{
    // Corners run clockwise from the top-left, scaled into OpenGL units, as the x,y pairs that
    // drawPlain and pixelsOf read.
    const float l = float(r.left) * scale, t = float(r.top) * scale, rt = float(r.right) * scale,
                b = float(r.bottom) * scale;
    const float corners[8] = {l, t, rt, t, rt, b, l, b};
    std::memcpy(out, corners, sizeof corners);
}

bool plainAscii(const char* text)
{
    // Any byte of 0x80 or more sends the string down drawBakedString's bitmap path, since atlases
    // hold only codes 32 to 127.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 0x80) return false;
    return true;
}

}  // namespace

CGLContext::CGLContext(CFrame* f, const stbtt_fontinfo* defaultFont) : frame(f), font(defaultFont) {}

CGLContext::~CGLContext()
{
    // The queue is emptied without being drawn, so the flush inside discardBakedFonts draws
    // nothing while the context is torn down.
    queued.clear();
    queuedTexture = 0;
    textureCache.deleteAll();
    discardBakedFonts();
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
}

void CGLContext::noteBoundTexture(unsigned name, float u, float v)
{
    // A white texel coordinate below 0 means the bound texture has no white texel, and drawPlain
    // then binds its own.
    boundTexture = name;
    boundKnown = true;
    whiteU = u;
    whiteV = v;
}

void CGLContext::flushQueuedQuads()
{
    if (!queued.vertices.empty()) {
        // Skips the bind when the recorded binding is already the batch's atlas.
        if (!boundKnown || boundTexture != queuedTexture) glBindTexture(GL_TEXTURE_2D, queuedTexture);
        noteBoundTexture(queuedTexture, queuedWhiteU, queuedWhiteV);
        drawGLArrays(GL_QUADS, queued.vertices.data(), queued.coords.data(), queued.colours.data(),
                     int(queued.vertices.size() / 2));
        queued.clear();
    }
    // Ends the batch even when it was empty, so the next text starts a fresh one.
    queuedTexture = 0;
}

void CGLContext::drawPlain(unsigned mode, const float* xy, int count, const uint8_t* vertexColours)
{
    // A fill after text joins the queue, from the atlas's white texel.
    if (mode == GL_QUADS && queuedTexture && queuedWhiteU >= 0) {
        // A fill wholly outside the clip is dropped. scissorFor may flush the queue, which clears
        // queuedTexture, hence the check below.
        if (!scissorFor(pixelsOf(xy, count, 1))) return;
        // (A new scissor drew the queue first.)
        if (queuedTexture) {
            queued.vertices.insert(queued.vertices.end(), xy, xy + size_t(count) * 2);
            for (int i = 0; i < count; ++i) {
                queued.coords.push_back(queuedWhiteU);
                queued.coords.push_back(queuedWhiteV);
                // Uses the per-vertex colours when given, else the current draw colour for every
                // vertex.
                const uint8_t* rgba = vertexColours ? vertexColours + size_t(i) * 4 : drawColour;
                queued.colours.insert(queued.colours.end(), rgba, rgba + 4);
            }
            return;
        }
    }
    flushQueuedQuads();
    // Reuses the bound texture's white texel when it has one; otherwise binds the 1x1 white
    // texture, creating it on first use.
    if (!boundKnown || whiteU < 0) {
        if (!whiteTexture) {
            const uint32_t white = 0xFFFFFFFFu;
            glGenTextures(1, &whiteTexture);
            glBindTexture(GL_TEXTURE_2D, whiteTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        } else {
            glBindTexture(GL_TEXTURE_2D, whiteTexture);
        }
        noteBoundTexture(whiteTexture, 0.5f, 0.5f);
    }
    // Every vertex samples the same white texel, so the drawn colour is the vertex colour.
    plainCoords.resize(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        plainCoords[size_t(i) * 2] = whiteU;
        plainCoords[size_t(i) * 2 + 1] = whiteV;
    }
    drawTextured(mode, xy, plainCoords.data(), count, vertexColours);
}

void CGLContext::drawTextured(unsigned mode, const float* xy, const float* uv, int count, const uint8_t* vertexColours)
{
    // Queued text is drawn first so this primitive lands on top of it.
    flushQueuedQuads();
    // Lines reach past their vertices by half their width and the
    // rasteriser's rounding.
    const bool lines = mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP;
    if (!scissorFor(pixelsOf(xy, count, lines ? 3 : 1), lines)) return;
    if (!vertexColours) {
        // colours is reused across calls and filled with one copy of drawColour per vertex.
        colours.resize(size_t(count) * 4);
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = drawColour[i % 4];
        vertexColours = colours.data();
    }
    drawGLArrays(mode, xy, uv, vertexColours, count);
}

void CGLContext::beginClipping(const CRect& deviceArea, int bottom, int rows)
{
    flushQueuedQuads();
    clipping = true;
    // clipArea bounds every later scissor; the scissor starts as the whole area.
    clipArea = PixelBox{long(deviceArea.left), long(deviceArea.top), long(deviceArea.right), long(deviceArea.bottom)};
    viewportBottom = bottom;
    viewportRows = rows;
    glEnable(GL_SCISSOR_TEST);
    scissor = clipArea;
    // GL counts scissor rows from the bottom. With viewportBottom 0, 600 rows and an area from row
    // 100 to row 200, y is 400 and the height 100. Negative sizes are clamped to 0.
    glScissor(GLint(scissor.left), GLint(viewportBottom + viewportRows - scissor.bottom),
              GLsizei(std::max(scissor.right - scissor.left, 0L)), GLsizei(std::max(scissor.bottom - scissor.top, 0L)));
}

void CGLContext::endClipping()
{
    // Flushes first so queued text keeps the scissor it was queued under.
    flushQueuedQuads();
    clipping = false;
    glDisable(GL_SCISSOR_TEST);
}

CGLContext::PixelBox CGLContext::meet(const PixelBox& a, const PixelBox& b)
{
    PixelBox m{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    // Every empty intersection becomes the default box, so two empty results compare equal in
    // scissorFor.
    return m.empty() ? PixelBox{} : m;
}

CGLContext::PixelBox CGLContext::clipPixels(bool lines) const
{
    const CRect c = getClipRect();
    // k converts clip points to device pixels.
    const double k = double(scale) * backingScale;
    auto pixel = [](double v, long lowest, long highest) {
        // Rounds to the nearest pixel and holds each edge inside clipArea.
        return long(std::clamp(std::round(v), double(lowest), double(highest)));
    };
    const PixelBox& a = clipArea;
    // For lines the box grows one pixel to the left and one down, because frameCorners puts the
    // left and bottom frame sides on the pixel just outside the rounded edge. The final meet keeps
    // that growth within clipArea.
    const long edge = lines ? 1 : 0;
    return meet(PixelBox{pixel(c.left * k, a.left, a.right) - edge, pixel(c.top * k, a.top, a.bottom),
                         pixel(c.right * k, a.left, a.right), pixel(c.bottom * k, a.top, a.bottom) + edge},
                a);
}

CGLContext::PixelBox CGLContext::pixelsOf(const float* xy, int count, long margin) const
{
    // Starts inverted so the first vertex sets every side.
    float left = std::numeric_limits<float>::infinity(), top = left, right = -left, bottom = -left;
    for (int i = 0; i < count; ++i) {
        left = std::min(left, xy[i * 2]);
        right = std::max(right, xy[i * 2]);
        top = std::min(top, xy[i * 2 + 1]);
        bottom = std::max(bottom, xy[i * 2 + 1]);
    }
    // No vertices, or NaN coordinates, give an empty box, which scissorFor treats as nothing to
    // show.
    if (!(left <= right && top <= bottom)) return {};
    // Clamped to ±1e9 before the conversion to long. down floors and up ceils, so partly covered
    // pixels count.
    auto down = [&](float v) { return long(std::clamp(std::floor(double(v) * backingScale), -1e9, 1e9)) - margin; };
    auto up = [&](float v) { return long(std::clamp(std::ceil(double(v) * backingScale), -1e9, 1e9)) + margin; };
    return PixelBox{down(left), down(top), up(right), up(bottom)};
}

bool CGLContext::scissorFor(const PixelBox& bounds, bool lines)
{
    // Without clipping nothing is tested or changed.
    if (!clipping) return true;
    const PixelBox wanted = clipPixels(lines);
    const PixelBox shown = meet(wanted, bounds);
    if (shown.empty()) return false;
    // If the current scissor already shows the same part of these bounds, it stays, so consecutive
    // text in one clip batches without flushes.
    if (meet(scissor, bounds) == shown) return true;
    // The queue is drawn under the old scissor before the scissor changes.
    flushQueuedQuads();
    // Sets the whole clip box, not its meet with bounds, so later primitives in the same clip can
    // reuse it.
    scissor = wanted;
    glScissor(GLint(scissor.left), GLint(viewportBottom + viewportRows - scissor.bottom),
              GLsizei(scissor.right - scissor.left), GLsizei(scissor.bottom - scissor.top));
    return true;
}

CRect CGLContext::clipWithMargin() const
{
    CRect c = getClipRect();
    // Four device pixels, expressed in clip units.
    const double margin = 4.0 / (double(scale) * backingScale);
    return c.inset(-margin, -margin);
}

void drawGLArrays(unsigned mode, const float* xy, const float* uv, const uint8_t* rgba, int count)
{
    // The client arrays are enabled only for this call. Stride 0 means tightly packed arrays: two
    // floats per position and per coordinate, four bytes per colour.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba);
    glDrawArrays(mode, 0, count);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void CGLContext::setBackingScale(float s)
{
    // An unchanged value keeps the cached atlases.
    if (s == backingScale) return;
    // Atlases are baked at pixel sizes that depend on this value, so they are dropped, after
    // drawing the queue, before it changes.
    discardBakedFonts();
    backingScale = s;
}

void CGLContext::setScale(float s)
{
    if (s == scale) return;
    // Same as for the backing scale.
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
    if (bitmap) textureCache.release(bitmap->serial);
    // The released texture may be the one recorded as bound, so the record is cleared.
    forgetBoundTexture();
}

void CGLContext::discardBakedFonts()
{
    // Queued quads use an atlas texture that is about to be deleted, so they are drawn first.
    flushQueuedQuads();
    bakedFonts.clear();
    pixelFont.reset();
    forgetBoundTexture();
}

void CGLContext::line(const CPoint& from, const CPoint& to)
{
    float x0 = float(from.x), y0 = float(from.y), x1 = float(to.x), y1 = float(to.y);
    // A segment wholly outside the clip plus margin is skipped; the rest is cut to it.
    if (!clipSegment(x0, y0, x1, y1, clipWithMargin())) return;
    // The width goes to GL in device pixels, multiplied by backingScale.
    glLineWidth(backingScale * float(getLineWidth()));
    // Premultiplied like every other colour of the context: a translucent
    // separator blends instead of brightening what lies under it.
    const CColor c = getFrameColor();
    drawGLLine(this, c.red, c.green, c.blue, x0, y0, x1, y1, float(c.alpha) / 255.0f, 1.0f);
}

void CGLContext::rect(const CRect& r, CDrawStyle style)
{
    CRect box = r;
    // The fill is cut to the clip rectangle first; a box with no area draws nothing, frame
    // included.
    box.bound(getClipRect());
    if (box.width() <= 0 || box.height() <= 0) return;
    float corners[8];
    boxCorners(box, scale, corners);
    // An opaque fill of the whole surface is a clear, with the same pixels:
    // Mesa's software renderer then clears its tiles instead of texturing and
    // blending every pixel, which for a frame's background cost more than
    // all the frame's content.
    const CColor fill = getFillColor();
    // Compares the top-left corner (indices 0 and 1) and the bottom-right corner (4 and 5) with
    // the surface size; surfaceWidth 0 turns the shortcut off.
    if (style == kDrawFilled && fill.alpha == 255 && surfaceWidth > 0 && corners[0] <= 0 && corners[1] <= 0 &&
        corners[4] >= surfaceWidth && corners[5] >= surfaceHeight) {
        queued.clear();  // covered anyway
        queuedTexture = 0;
        // glClear obeys the scissor, so the scissor is set for the box first.
        if (!scissorFor(pixelsOf(corners, 4, 0))) return;
        glClearColor(float(fill.red) / 255, float(fill.green) / 255, float(fill.blue) / 255, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
        drawBox(*this, corners, kDrawFilled, fill, fill, backingScale);
    if (style == kDrawFilled) return;
    // The frame is the rectangle's own, cut by the scissor alone (an area
    // redrawn alone gets no line along its edges); a side far outside the
    // clip moves to just past it, where nothing of it shows.
    CRect frameRect = r;
    frameRect.bound(clipWithMargin());
    frameCorners(frameRect, corners);
    drawBox(*this, corners, kDrawStroked, fill, getFrameColor(), backingScale);
}

void CGLContext::frameCorners(const CRect& r, float out[8]) const
{
    const double k = double(scale) * backingScale;
    // Frame lines sit on pixel centres. With scale 1 and backingScale 2, x = 10 gives (20 - 0.5) /
    // 2 = 9.75, the centre of pixel 19, just left of the edge; rows add 0.5 and land on the pixel
    // below.
    auto column = [&](double x) { return float((std::round(x * k) - 0.5) / backingScale); };
    auto row = [&](double y) { return float((std::round(y * k) + 0.5) / backingScale); };
    const float l = column(r.left), rt = column(r.right), t = row(r.top), b = row(r.bottom);
    const float corners[8] = {l, t, rt, t, rt, b, l, b};
    std::memcpy(out, corners, sizeof corners);
}

void CGLContext::ellipse(const CRect& r, CDrawStyle style)
{
    if (r.width() <= 0 || r.height() <= 0) return;
    // 48 vertices approximate the outline, and the same ring feeds both the fill and the stroke.
    constexpr int kSegments = 48;
    float xy[kSegments * 2];
    const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, rx = r.width() / 2, ry = r.height() / 2;
    for (int i = 0; i < kSegments; ++i) {
        const double a = 2 * M_PI * i / kSegments;
        xy[i * 2] = float((cx + rx * std::cos(a)) * scale);
        xy[i * 2 + 1] = float((cy + ry * std::sin(a)) * scale);
    }
    if (style != kDrawStroked) {
        setPremultiplied(*this, getFillColor());
        // GL_POLYGON never joins the text queue; drawPlain flushes the queue and draws at once.
        drawPlain(GL_POLYGON, xy, kSegments);
    }
    if (style != kDrawFilled) {
        // One point wide, that is backingScale device pixels.
        glLineWidth(backingScale);
        setPremultiplied(*this, getFrameColor());
        drawPlain(GL_LINE_LOOP, xy, kSegments);
    }
}

void CGLContext::text(const std::string& s, const CRect& r, CHoriTxtAlign align)
{
    // As the kit's other contexts draw it: the line centred in the rectangle's
    // height and placed in its width by the alignment. (The baked string is
    // placed by its top, so the line must not start above the rectangle.)
    const int size = int(getFontSize());
    const CColor c = getFontColor();
    // Always opaque: the font colour's alpha is ignored.
    const uint32_t colour = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    // The width is measured only when the alignment needs it, at the same truncated size the text
    // is drawn with.
    const float width = align != kLeftText ? getStringWidth(s.c_str()) : 0;
    CCoord x = r.left;
    // Centred text starts on a whole point: a width of 100 and text of 41 give x = left + 29.
    if (align == kCenterText) x += std::floor((r.width() - width) / 2);
    if (align == kRightText) x += r.width() - width;
    // offset is subtracted because drawBakedString adds it back. Example: height 20 and size 12
    // put the top 4 points below r.top.
    const CPoint point{x - offset.x, r.top + std::floor((r.height() - size) / 2) - offset.y};
    drawBakedString(s.c_str(), point, font, colour, 0, float(size));
}

float CGLContext::getStringWidth(const char* s) const
{
    float width = 0;
    int height = 0;
    // With no font or no string the width is 0.
    if (font && s) measureTTString(font, s, &width, &height, float(int(getFontSize())));
    return width;
}

void CGLContext::bitmap(CBitmap*, const CRect&, const CPoint&)
{
    // Kit bitmaps carry no pixels; pixel bitmaps (CDIB) draw through drawBitmap.
}

void CGLContext::drawBitmap(CDIB* b, const CRect& dest, const CPoint& sourceOffset)
{
    drawBitmapWithGL(this, b, dest, sourceOffset, 255, 1.0f, 1.0f);
}

void CGLContext::drawLines(const CPoint* points, int count)
{
    if (!points || count <= 0) return;
    // count is the number of segments: points holds two per segment, so four floats per segment.
    std::vector<float> xy(size_t(count) * 4);
    for (size_t i = 0; i < size_t(count) * 2; ++i) {
        xy[i * 2] = float(points[i].x) * scale;
        xy[i * 2 + 1] = float(points[i].y) * scale;
    }
    glLineWidth(backingScale);
    setPremultiplied(*this, getFrameColor());
    drawPlain(GL_LINES, xy.data(), count * 2);
}

void CGLContext::drawPolygon(const CPoint* points, int count, CDrawStyle style)
{
    if (!points || count <= 0) return;
    const CRect local = getLocalClipRect();
    // A polygon with any point outside the local clip rectangle is skipped entirely.
    for (int i = 0; i < count; ++i)
        if (points[i].x < local.left || points[i].x > local.right || points[i].y < local.top ||
            points[i].y > local.bottom)
            return;
    std::vector<float> xy(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        xy[size_t(i) * 2] = float(points[i].x + offset.x) * scale;
        xy[size_t(i) * 2 + 1] = float(points[i].y + offset.y) * scale;
    }
    // A filled quadrilateral goes through GL_QUADS, so it can join queued text through the atlas's
    // white texel.
    if (count == 4 && style == kDrawFilled) {
        setPremultiplied(*this, getFillColor());
        drawPlain(GL_QUADS, xy.data(), 4);
    } else {
        if (style != kDrawStroked) {
            setPremultiplied(*this, getFillColor());
            drawPlain(GL_POLYGON, xy.data(), count);
        }
        if (style != kDrawFilled) {
            glLineWidth(backingScale);
            setPremultiplied(*this, getFrameColor());
            drawPlain(GL_LINE_LOOP, xy.data(), count);
        }
    }
}

void CGLContext::drawBakedString(const char* s, const CPoint& point, const stbtt_fontinfo* textFont, uint32_t colour,
                                 float haloWidth, float size)
{
    // A null or empty string draws nothing and does not flush.
    if (!s || !*s) return;
    const float x = float(point.x + offset.x), y = float(point.y + offset.y);
    if (!plainAscii(s)) {
        flushQueuedQuads();
        // One bitmap for this call, with its halo: made, drawn and deleted
        // again.
        CDIB* bitmap = textFont ? renderTextToBitmap(textFont, s, colour & 0xFFFFFF, int(haloWidth * backingScale),
                                                     kHaloColour, size * scale * backingScale, 0, 0)
                                : nullptr;
        if (!bitmap) return;
        const int w = int(bitmap->width), h = int(bitmap->height);
        // The quad size in points is truncated: a bitmap 101 pixels wide at backingScale 2 gives
        // 50.
        const float wp = float(int(float(w) / backingScale)), hp = float(int(float(h) / backingScale));
        // Texture coordinates run to the scale, as the vertices do: past
        // the bitmap's edge (zoomed in) the clamped edge shows, transparent.
        const float xy[8] = {x * scale,        y * scale,        (x + wp) * scale, y * scale,
                             (x + wp) * scale, (y + hp) * scale, x * scale,        (y + hp) * scale};
        const float uv[8] = {0, 0, scale, 0, scale, scale, 0, scale};
        // Without pixels, with an empty size or with a quad outside the clip, the bitmap is
        // deleted without drawing.
        if (bitmap->pixels && wp > 0 && hp > 0 && scissorFor(pixelsOf(xy, 4, 1))) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            // rowBytes / 4 gives GL the bitmap's padded row length in pixels; it is reset right
            // after so later uploads read packed rows.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(bitmap->rowBytes / 4));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, bitmap->pixels);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            const int filter = bitmapTextureFilter();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // White leaves the bitmap's own colours unchanged.
            setDrawColour(255, 255, 255, 255);
            drawTextured(GL_QUADS, xy, uv, 4);
            glDeleteTextures(1, &name);  // the binding falls back to none
            noteBoundTexture(0);
        }
        delete bitmap;
        return;
    }
    const float pixelSize = size * scale;
    BakedFont* atlas = nullptr;
    for (auto& baked : bakedFonts)
        if (baked->matches(textFont, pixelSize)) atlas = baked.get();
    if (!atlas) {
        flushQueuedQuads();
        // The atlas takes backingScale as its pixelScale, so its glyphs are baked at device
        // resolution.
        bakedFonts.push_back(std::make_unique<BakedFont>(textFont, pixelSize, backingScale));
        atlas = bakedFonts.back().get();
        forgetBoundTexture();  // baking binds textures
    }
    // Premultiplied, as the atlas and the blending are.
    const unsigned alpha = colour >> 24;
    // Integer premultiplication: red 255 at alpha 128 gives 255 x 128 / 255 = 128.
    const uint8_t rgba[4] = {uint8_t((colour >> 16 & 0xFF) * alpha / 255), uint8_t((colour >> 8 & 0xFF) * alpha / 255),
                             uint8_t((colour & 0xFF) * alpha / 255), uint8_t(alpha)};
    // An atlas baked from a null font has no texture and draws nothing; it stays cached.
    if (!atlas->textureName()) return;
    // Whole glyphs: the scissor cuts them.
    textQuads.clear();
    atlas->appendQuads(s, GLRectF{}, false, x * scale, y * scale, 1, 1, rgba, textQuads);
    if (textQuads.vertices.empty() ||
        !scissorFor(pixelsOf(textQuads.vertices.data(), int(textQuads.vertices.size() / 2), 1)))
        return;
    // Text from another atlas ends the batch. The new batch records that atlas's white texel so
    // later quad fills can join it.
    if (queuedTexture != atlas->textureName()) {
        flushQueuedQuads();
        queuedTexture = atlas->textureName();
        queuedWhiteU = atlas->whiteU();
        queuedWhiteV = atlas->whiteV();
    }
    // Appended only after the scissor check, which may already have flushed the queue.
    queued.vertices.insert(queued.vertices.end(), textQuads.vertices.begin(), textQuads.vertices.end());
    queued.coords.insert(queued.coords.end(), textQuads.coords.begin(), textQuads.coords.end());
    queued.colours.insert(queued.colours.end(), textQuads.colours.begin(), textQuads.colours.end());
}

void CGLContext::drawPixelFontString(const char* s, int x, int y, uint32_t colour)
{
    if (!s) return;
    // Pixel-font text is never queued, so earlier text is drawn first.
    flushQueuedQuads();
    if (!pixelFont) {
        if (!pixelFontStrip) return;
        // Built on first use from pixelFontStrip at the current backingScale; discardBakedFonts
        // drops it.
        pixelFont = std::make_unique<BakedPixelFont>(*pixelFontStrip, backingScale);
    }
    // The low byte is red. Alpha is always 255, so no premultiplication is needed.
    const uint8_t rgba[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 255};
    textQuads.clear();
    // The glyph scales equal scale, because the strip glyphs are baked at the backing scale only.
    pixelFont->appendQuads(s, GLRectF{}, false, float(x + offset.x) * scale, float(y + offset.y) * scale, scale, scale,
                           rgba, textQuads);
    const int count = int(textQuads.vertices.size() / 2);
    if (!pixelFont->textureName() || count == 0 || !scissorFor(pixelsOf(textQuads.vertices.data(), count, 1))) return;
    glBindTexture(GL_TEXTURE_2D, pixelFont->textureName());
    noteBoundTexture(pixelFont->textureName());
    drawGLArrays(GL_QUADS, textQuads.vertices.data(), textQuads.coords.data(), textQuads.colours.data(), count);
}
