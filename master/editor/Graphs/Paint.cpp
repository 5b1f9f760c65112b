#include "master/editor/Graphs/Paint.h"

#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Platform/kit/CDrawContext.h"

#include <GL/gl.h>

namespace rareri {

namespace {

CColor colourOf(uint32_t argb, float opacity = 1.0f)
{
    return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(float(argb >> 24) * opacity)};
}

}  // namespace

void paintRect(CDrawContext* context, const CRect& rect, uint32_t argb)
{
    if (!context) return;
    if (auto* gl = dynamic_cast<CGLContext*>(context)) {
        CRect r = rect;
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
        const float alpha = float(argb >> 24) / 255.0f * opacity;
        drawSmoothLine(gl, int(argb >> 16 & 0xff), int(argb >> 8 & 0xff), int(argb & 0xff), x1 + ox, y1 + oy, x2 + ox,
                       y2 + oy, width, alpha);
        return;
    }
    context->setFrameColor(colourOf(argb, opacity));
    context->setLineWidth(width);
    context->drawLine(CPoint(x1, y1), CPoint(x2, y2));
}

void paintTriangle(CDrawContext* context, const CPoint& a, const CPoint& b, const CPoint& c, uint32_t argb)
{
    if (!context) return;
    if (auto* gl = dynamic_cast<CGLContext*>(context)) {
        const float s = gl->getScale();
        const auto x = [&](const CPoint& p) { return float(p.x + context->offset.x) * s; };
        const auto y = [&](const CPoint& p) { return float(p.y + context->offset.y) * s; };
        const float xy[6] = {x(a), y(a), x(b), y(b), x(c), y(c)};
        const CColor k = colourOf(argb);
        gl->setDrawColour(uint8_t(k.red * k.alpha / 255), uint8_t(k.green * k.alpha / 255),
                          uint8_t(k.blue * k.alpha / 255), k.alpha);
        gl->drawPlain(GL_TRIANGLES, xy, 3);
        return;
    }
    context->setFrameColor(colourOf(argb));
    context->drawLine(a, b);
    context->drawLine(b, c);
    context->drawLine(c, a);
}

float textWidth(const stbtt_fontinfo* font, const char* text, float size)
{
    float width = 0;
    int height = 0;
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

}  // namespace rareri
