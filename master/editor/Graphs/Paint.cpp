/*
 * Each function checks whether the context is an OpenGL one: if so it adds the context's offset
 * itself (and for raw vertex draws multiplies by the context's scale) and draws with the OpenGL
 * helpers; otherwise it falls back to the kit's fill, line and string calls. ShapeBatch gathers
 * shapes as quads in two flat arrays, two floats and four premultiplied colour bytes per corner,
 * merges touching rectangles of one colour and height into an open run, and flush sends everything
 * in one GL_QUADS draw before emptying the arrays.
 */
#include "master/editor/Graphs/Paint.h"

#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Platform/kit/CDrawContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

CColor colourOf(uint32_t argb, float opacity = 1.0f)
{
    // Opacity scales only the alpha byte: 0x80FF0000 at opacity 0.5 gives red 255 with alpha 64.
    return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(float(argb >> 24) * opacity)};
}

// A channel of argb times its alpha, as the OpenGL context blends.
uint8_t premultiplied(uint32_t channel, uint32_t argb) { return uint8_t((channel & 0xff) * (argb >> 24) / 255); }

}  // namespace

void paintRect(CDrawContext* context, const CRect& rect, uint32_t argb)
{
    if (!context) return;
    if (auto* gl = dynamic_cast<CGLContext*>(context)) {
        CRect r = rect;
        // drawGLRect takes the rectangle with the offset already added; the kit path passes the
        // rectangle unchanged.
        r.offset(context->offset.x, context->offset.y);
        drawGLRect(gl, r, 1, wordFromColor(colourOf(argb)), 0);
        return;
    }
    context->setFillColor(colourOf(argb));
    context->fillRect(rect);
}

void paintLine(CDrawContext* context, float x1, float y1, float x2, float y2, uint32_t argb, float width, float opacity)
{
    if (!context) return;
    if (auto* gl = dynamic_cast<CGLContext*>(context)) {
        const float ox = float(context->offset.x), oy = float(context->offset.y);
        // Opacity multiplies the colour's own alpha: alpha 0xFF at opacity 0.5 draws at 0.5.
        const float alpha = float(argb >> 24) / 255.0f * opacity;
        drawSmoothLine(gl, int(argb >> 16 & 0xff), int(argb >> 8 & 0xff), int(argb & 0xff), x1 + ox, y1 + oy, x2 + ox,
                       y2 + oy, width, alpha);
        return;
    }
    context->setFrameColor(colourOf(argb, opacity));
    context->setLineWidth(width);
    context->drawLine(CPoint(x1, y1), CPoint(x2, y2));
}

void paintConvexShape(CDrawContext* context, const std::vector<CPoint>& corners, uint32_t argb)
{
    // Fewer than three corners enclose no area, so nothing is drawn.
    if (!context || corners.size() < 3) return;
    if (auto* gl = dynamic_cast<CGLContext*>(context)) {
        const float s = gl->getScale();
        std::vector<float> xy;
        xy.reserve(corners.size() * 2);
        for (const CPoint& p : corners) {
            xy.push_back(float(p.x + context->offset.x) * s);
            xy.push_back(float(p.y + context->offset.y) * s);
        }
        const CColor k = colourOf(argb);
        // The colour is premultiplied by its alpha before the fan is drawn.
        gl->setDrawColour(uint8_t(k.red * k.alpha / 255), uint8_t(k.green * k.alpha / 255),
                          uint8_t(k.blue * k.alpha / 255), k.alpha);
        // A fan from the first corner covers the shape only because it is convex.
        gl->drawPlain(GL_TRIANGLE_FAN, xy.data(), int(corners.size()));
        return;
    }
    context->setFrameColor(colourOf(argb));
    // The kit path draws only the outline, the modulo closing the last edge back to the first
    // corner.
    for (size_t i = 0; i < corners.size(); ++i) context->drawLine(corners[i], corners[(i + 1) % corners.size()]);
}

float textWidth(const stbtt_fontinfo* font, const char* text, float size)
{
    float width = 0;
    int height = 0;
    // Without a font the width is 0.
    if (font) measureTTString(font, text, &width, &height, size);
    return width;
}

void paintText(CDrawContext* context, const stbtt_fontinfo* font, const char* text, const CRect& box, uint32_t argb,
               float size)
{
    if (!context || !text || !*text) return;
    if (auto* gl = dynamic_cast<CGLContext*>(context); gl && font) {
        float width = 0;
        int height = 0;
        measureTTString(font, text, &width, &height, size);
        // The baked text adds the context's offset itself.
        const CPoint at(box.left + (box.width() - width) / 2, box.top + (box.height() - height) / 2);
        gl->drawBakedString(text, at, font, argb, 0, size);
        return;
    }
    context->setFontColor(colourOf(argb));
    context->setFontSize(size);
    context->drawString(text, box, kCenterText);
}

void ShapeBatch::corner(float x, float y, const uint8_t colour[4])
{
    xy.push_back(x);
    xy.push_back(y);
    // One corner always adds two floats and four bytes, so corner i is at xy[2i] and colours[4i];
    // flush relies on this.
    colours.insert(colours.end(), colour, colour + 4);
}

void ShapeBatch::closeRun()
{
    if (!run.open) return;
    run.open = false;
    const float middle = (run.top + run.bottom) / 2;
    // The run becomes a horizontal line through its middle, as thick as it is tall: top 10, bottom
    // 20 gives a line at y 15, 10 wide. A run of zero width adds nothing, since quad skips lines
    // under 0.001 long.
    quad(run.left, middle, run.right, middle, run.argb, run.bottom - run.top, run.opacity);
}

void ShapeBatch::rect(const CRect& r, uint32_t argb, float opacity)
{
    const float left = float(r.left), right = float(r.right), top = float(r.top), bottom = float(r.bottom);
    // A rectangle joins the run only if it matches colour, opacity, top and bottom and its left
    // edge lies within the run: a run 10..12 takes a rectangle 12..14 and becomes 10..14, while
    // one starting at 13 closes the run and opens a new one.
    if (run.open && run.argb == argb && run.opacity == opacity && run.top == top && run.bottom == bottom &&
        left <= run.right && left >= run.left) {
        run.right = std::max(run.right, right);
        return;
    }
    closeRun();
    run = {left, right, top, bottom, argb, opacity, true};
}

void ShapeBatch::line(float x1, float y1, float x2, float y2, uint32_t argb, float width, float opacity)
{
    if (x1 == x2 && y1 != y2) {
        // A vertical line is a rectangle one width wide, so it can join a run.
        rect(CRect(x1 - width / 2, std::min(y1, y2), x1 + width / 2, std::max(y1, y2)), argb, opacity);
        return;
    }
    // The open run is closed first so its quad goes in before this line and the drawing order
    // holds.
    closeRun();
    quad(x1, y1, x2, y2, argb, width, opacity);
}

void ShapeBatch::dot(float x, float y, float diameter, uint32_t argb)
{
    // The run is closed first, as for lines, to keep the order of shapes.
    closeRun();
    // Sixteen points round the rim, fanned from the centre three at a time.
    constexpr int kRim = 16;
    const float r = diameter / 2;
    const uint8_t colour[4] = {premultiplied(argb >> 16, argb), premultiplied(argb >> 8, argb),
                               premultiplied(argb, argb), uint8_t(argb >> 24)};
    const auto rim = [&](int i) {
        const float a = float(i) * 2 * 3.14159265f / kRim;
        corner(x + r * std::cos(a), y + r * std::sin(a), colour);
    };
    // Each quad is the centre plus three rim points, so eight quads cover all sixteen segments;
    // rim(16) is at the same angle as rim(0).
    for (int i = 0; i < kRim; i += 2) {
        corner(x, y, colour);
        rim(i);
        rim(i + 1);
        rim(i + 2);
    }
}

void ShapeBatch::quad(float x1, float y1, float x2, float y2, uint32_t argb, float width, float opacity)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line of zero length or a width of zero or less adds no corners.
    if (length < 0.001f || width <= 0) return;
    // The normal is scaled to half the width: from (0,0) to (10,0) with width 2 the corners are
    // (0,1), (10,1), (10,-1) and (0,-1).
    const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    // Premultiplied, as the OpenGL context blends.
    const float alpha = float(argb >> 24) / 255.0f * opacity;
    const uint8_t colour[4] = {uint8_t(float(argb >> 16 & 0xff) * alpha), uint8_t(float(argb >> 8 & 0xff) * alpha),
                               uint8_t(float(argb & 0xff) * alpha), uint8_t(255 * alpha)};
    corner(x1 + nx, y1 + ny, colour);
    corner(x2 + nx, y2 + ny, colour);
    corner(x2 - nx, y2 - ny, colour);
    corner(x1 - nx, y1 - ny, colour);
}

void ShapeBatch::flush(CDrawContext* context)
{
    closeRun();
    if (context && !xy.empty()) {
        if (auto* gl = dynamic_cast<CGLContext*>(context)) {
            const float s = gl->getScale();
            const float ox = float(context->offset.x), oy = float(context->offset.y);
            // The corners are turned into scaled pixel coordinates in place; the arrays are
            // cleared below in any case.
            for (size_t i = 0; i < xy.size(); i += 2) {
                xy[i] = (xy[i] + ox) * s;
                xy[i + 1] = (xy[i + 1] + oy) * s;
            }
            gl->drawPlain(GL_QUADS, xy.data(), int(xy.size() / 2), colours.data());
        } else {
            // The kit's context: each quad as a line through its middle.
            for (size_t q = 0; q + 8 <= xy.size(); q += 8) {
                const uint8_t* c = &colours[q * 2];
                context->setFrameColor(CColor{c[0], c[1], c[2], c[3]});
                // Each quad is eight floats; the midpoints of its first and fourth corners and of
                // its second and third give the line, coloured from its first corner's bytes.
                context->drawLine(CPoint((xy[q] + xy[q + 6]) / 2, (xy[q + 1] + xy[q + 7]) / 2),
                                  CPoint((xy[q + 2] + xy[q + 4]) / 2, (xy[q + 3] + xy[q + 5]) / 2));
            }
        }
    }
    // The batch is emptied even when there is no context or nothing was drawn.
    xy.clear();
    colours.clear();
}

}  // namespace rareri
