// The free drawing functions of the OpenGL context and the geometry they
// share with it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/GLDraw/CGLContext.h"
#include "Platform/gl/GL.h"

namespace {

// A clip edge as a float on its inner side: a point set to it lies inside the
// rectangle however the edge rounds.
float floatAtOrAbove(double edge)
{
    const float f = float(edge);
    // float(edge) may round below an edge no float holds, which would put a point set to it
    // outside; nextafter steps one float inwards.
    return double(f) < edge ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

float floatAtOrBelow(double edge)
{
    const float f = float(edge);
    return double(f) > edge ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

}  // namespace

bool clipSegment(float& x0, float& y0, float& x1, float& y1, const CRect& clip)
{
    // Non-finite ends are rejected before any arithmetic can turn them into a range.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    // Every comparison is made against these float edges: an edge that no
    // float holds can never leave a cut end outside it.
    const float edges[4] = {floatAtOrAbove(clip.left), floatAtOrBelow(clip.right), floatAtOrAbove(clip.top),
                            floatAtOrBelow(clip.bottom)};
    // The negated test also rejects NaN edges and a clip whose edges cross.
    if (!(edges[0] <= edges[1] && edges[2] <= edges[3])) return false;
    // Liang-Barsky: the segment is (x0, y0) + t (dx, dy) for t in [0, 1], and
    // each edge narrows that range once, so it ends after four steps.
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    const double along[4] = {-dx, dx, -dy, dy};
    // Entries follow the edges left, right, top, bottom; a negative room means the start lies
    // outside that edge.
    const double room[4] = {x0 - double(edges[0]), edges[1] - double(x0), y0 - double(edges[2]),
                            edges[3] - double(y0)};
    double enter = 0, leave = 1;
    int enterEdge = -1, leaveEdge = -1;
    for (int e = 0; e < 4; ++e) {
        // A segment parallel to an edge is wholly outside it or not limited by it at all.
        if (along[e] == 0) {
            if (room[e] < 0) return false;
            continue;
        }
        const double t = room[e] / along[e];
        // A negative direction enters across the edge, so it raises the start of the range; a
        // positive one leaves, so it lowers the end. Example: (-10, 5) to (10, 5) against a 0..20
        // clip has dx 20, and the left edge gives t = -10 / -20 = 0.5, so the cut starts at (0,
        // 5).
        if (along[e] < 0 && t > enter) {
            enter = t;
            enterEdge = e;
        } else if (along[e] > 0 && t < leave) {
            leave = t;
            leaveEdge = e;
        }
    }
    if (!(enter <= leave)) return false;
    // The start is copied because the first pointAt overwrites x0 and y0 before the second needs
    // them.
    const float startX = x0, startY = y0;
    // The point at t, kept inside; the edge that cut it is taken exactly.
    auto pointAt = [&](double t, int edge, float& x, float& y) {
        x = std::clamp(float(startX + t * dx), edges[0], edges[1]);
        y = std::clamp(float(startY + t * dy), edges[2], edges[3]);
        // An edge of -1 means that end was not cut, so the clamped point stands.
        if (edge == 0 || edge == 1) x = edges[edge];
        if (edge == 2 || edge == 3) y = edges[edge];
    };
    pointAt(enter, enterEdge, x0, y0);
    pointAt(leave, leaveEdge, x1, y1);
    return true;
}

bool smoothLineStrip(float x1, float y1, float x2, float y2, float core, float feather, float out[16])
{
    const float length = std::hypot(x2 - x1, y2 - y1);
    if (!(length >= 1e-3f)) return false;
    // The unit normal: for (0, 0) to (10, 0) it is (0, -1).
    const float nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
    const float o = core + feather;
    // Offsets across the line give four rows (outer, core, core, outer), each a start and an end
    // vertex, so the strip zigzags from one side to the other.
    const float offsets[4] = {-o, -core, core, o};
    for (int i = 0; i < 4; ++i) {
        out[i * 4] = x1 + offsets[i] * nx;
        out[i * 4 + 1] = y1 + offsets[i] * ny;
        out[i * 4 + 2] = x2 + offsets[i] * nx;
        out[i * 4 + 3] = y2 + offsets[i] * ny;
    }
    return true;
}

void drawGLLine(CGLContext* context, int red, int green, int blue, float x1, float y1, float x2, float y2, float alpha,
                float opacity)
{
    if (!context) return;
    // Components are premultiplied by alpha x opacity: red 255 at 0.5 gives 127. The ends are
    // scaled, but the drawing offset is not added.
    const float a = alpha * opacity, s = context->getScale();
    const float xy[4] = {x1 * s, y1 * s, x2 * s, y2 * s};
    context->setDrawColour(uint8_t(float(red) * a), uint8_t(float(green) * a), uint8_t(float(blue) * a),
                           uint8_t(255 * a));
    context->drawPlain(GL_LINES, xy, 2);
}

void drawSmoothLine(CGLContext* context, int red, int green, int blue, float x1, float y1, float x2, float y2,
                    float width, float alpha)
{
    if (!context) return;
    const float p = width * context->getBackingScale();
    // p is the width in device pixels. A width of 2 at backing 1 gives a core of 0.5 and a feather
    // of 0.5, so the outer rows lie 1 from the centre. A width of exactly one pixel keeps a core
    // of 0.2.
    const float core = p == 1.0f ? 0.2f : std::max(p - 1.0f, 0.0f) * 0.5f;
    const float feather = std::min(p, 1.0f) * 0.5f;
    // Below a pixel the line keeps its feather-only shape and fades instead: a p of 0.5 halves
    // alpha.
    const float a = p < 1.0f ? p * alpha : alpha;
    float xy[16];
    if (!smoothLineStrip(x1, y1, x2, y2, core, feather, xy)) return;
    const float s = context->getScale();
    if (s != 1.0f)
        for (float& v : xy) v *= s;
    const GLubyte r = GLubyte(float(red) * a), g = GLubyte(float(green) * a), b = GLubyte(float(blue) * a),
                  inner = GLubyte(255 * a);
    // The outer vertices have alpha 0 and the core ones full alpha, so coverage falls linearly
    // across each feather.
    const GLubyte colours[32] = {r, g, b, 0,     r, g, b, 0,     r, g, b, inner, r, g, b, inner,
                                 r, g, b, inner, r, g, b, inner, r, g, b, 0,     r, g, b, 0};
    // Queued text is drawn before the blend changes, so it still blends as premultiplied.
    context->flushQueuedQuads();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    context->drawPlain(GL_TRIANGLE_STRIP, xy, 8, colours);
    // Restores the premultiplied blending every other draw expects.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void drawGLRect(CGLContext* context, const CRect& rect, int style, uint32_t fillColour, uint32_t frameColour)
{
    // A zero-width or zero-height rectangle draws nothing, not even its frame.
    if (!context || rect.width() == 0 || rect.height() == 0) return;
    const float s = context->getScale();
    const float l = float(rect.left) * s, t = float(rect.top) * s, r = float(rect.right) * s,
                b = float(rect.bottom) * s;
    const float xy[8] = {l, t, r, t, r, b, l, b};
    // Kit words are straight alpha: red 255 at alpha 128 becomes 128.
    auto premultiplied = [context](uint32_t word) {
        const CColor c = colorFromWord(word);
        context->setDrawColour(uint8_t(c.red * c.alpha / 255), uint8_t(c.green * c.alpha / 255),
                               uint8_t(c.blue * c.alpha / 255), c.alpha);
    };
    if (style == 1 || style == 2) {
        premultiplied(fillColour);
        context->drawPlain(GL_QUADS, xy, 4);
    }
    if (style == 0 || style == 2) {
        float frame[8];
        context->frameCorners(rect, frame);
        // A line width of backingScale device pixels makes the frame one point wide.
        glLineWidth(context->getBackingScale());
        premultiplied(frameColour);
        context->drawPlain(GL_LINE_LOOP, frame, 4);
    }
}

void CGLContext::drawScaledBitmap(CDIB* bitmap, const CRect& dest, const CPoint& sourceOffset, int alpha,
                                  float horizontalScale, float verticalFactor)
{
    drawBitmapWithGL(this, bitmap, dest, sourceOffset, alpha, horizontalScale, verticalFactor);
}

void CGLContext::fillFrameRect(const CRect& rect, uint32_t colour) { drawGLRect(this, rect, 1, colour, 0); }

void CGLContext::drawDIB(CDIB& bitmap, const CRect& dest, const CPoint& offset)
{
    // Both scales are 1, so the bitmap's own draw scale is used.
    drawBitmapWithGL(this, &bitmap, dest, offset, 255, 1, 1);
}

void drawBitmapWithGL(CGLContext* context, CDIB* bitmap, const CRect& destRect, const CPoint& sourceOffset, int alpha,
                      float horizontalScale, float verticalFactor)
{
    if (!context || !bitmap || bitmap->width <= 0 || bitmap->height <= 0) return;
    // k maps quad units to texels: the bitmap's draw scale when both scales are 1, else
    // horizontalScale.
    const float k = horizontalScale == 1.0f && verticalFactor == 1.0f ? bitmap->drawScale : horizontalScale;
    // The whole bitmap, cut by the scissor alone: a quad cut to the clip
    // would start at another texel than the same bitmap drawn whole.
    CRect visible = destRect;
    // The clipped rectangle only decides whether anything shows; the quad stays the whole
    // destRect.
    visible.bound(context->getLocalClipRect());
    if (visible.width() <= 0 || visible.height() <= 0) return;
    const CRect& clipped = destRect;
    context->flushQueuedQuads();
    const unsigned texture = context->textures().bind(*bitmap);
    if (!texture) return;
    context->noteBoundTexture(texture);

    // Because clipped is destRect, both differences are 0 and the texture starts at sourceOffset.
    float tx0 = float(sourceOffset.x + (clipped.left - destRect.left));
    float ty0 = float(sourceOffset.y + (clipped.top - destRect.top));
    float tx1 = tx0 + float(clipped.width()), ty1 = ty0 + float(clipped.height());
    if (k != 1.0f) {
        tx0 *= k;
        ty0 *= k;
        tx1 *= k;
        ty1 *= k;
    }
    const float z = context->getScale();
    // The offset is added in frame units, then everything is scaled to OpenGL units.
    float left = float(clipped.left + context->offset.x) * z, top = float(clipped.top + context->offset.y) * z;
    float right = float(clipped.right + context->offset.x) * z, bottom = float(clipped.bottom + context->offset.y) * z;
    const float bw = float(bitmap->width), bh = float(bitmap->height);
    if (!bitmap->snapHorizontally) {
        if (verticalFactor != 1.0f) {
            // Without snapping, the vertical factor scales only the texture rows, stretching the
            // bitmap vertically.
            ty0 *= verticalFactor;
            ty1 *= verticalFactor;
        }
    } else {
        // Texel for pixel: the quad stops at the bitmap's edge rather than
        // stretching the texture.
        if (bitmap->snapVertically) {
            left = std::floor(left);
            top = std::floor(top);
            right = std::ceil(right);
            bottom = std::ceil(bottom);
        }
        tx0 = std::floor(tx0);
        ty0 = std::floor(ty0);
        // The texel span comes from the quad's extent in OpenGL units: a 10.5-unit-wide quad at k
        // 1 takes 11 texels.
        tx1 = tx0 + std::ceil((right - left) * k);
        ty1 = ty0 + std::ceil((bottom - top) * k);
        if (verticalFactor != 1.0f) {
            ty1 *= verticalFactor;
            ty0 *= verticalFactor;
        }
        if (tx1 > bw) {
            // Texels past the bitmap shrink the quad instead: with a width of 100, a tx1 of 104
            // and k 2, right moves in by 2.
            right -= (tx1 - bw) / k;
            tx1 = bw;
        }
        if (ty1 > bh) {
            bottom -= (ty1 - bh) / k;
            ty1 = bh;
        }
    }
    const float xy[8] = {left, top, right, top, right, bottom, left, bottom};
    // Texture coordinates are normalised by the bitmap's size in pixels.
    const float uv[8] = {tx0 / bw, ty0 / bh, tx1 / bw, ty0 / bh, tx1 / bw, ty1 / bh, tx0 / bw, ty1 / bh};
    const uint8_t a = uint8_t(std::clamp(alpha, 0, 255));
    // All four components carry alpha because the texture is premultiplied and modulated by this
    // colour.
    context->setDrawColour(a, a, a, a);
    context->drawTextured(GL_QUADS, xy, uv, 4);
}
