#include "Libraries/UI/Widgets/Text/TextLabels.h"

#include <cmath>

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Platform/kit/CDrawContext.h"

StaticTextLabelCache& StaticTextLabelCache::getInstance()
{
    static StaticTextLabelCache instance;
    return instance;
}

void StaticTextLabelCache::release(CDIB* bitmap)
{
    if (!bitmap) return;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->bitmap != bitmap) continue;
        if (it->refCount > 1) {
            --it->refCount;
        } else {
            delete it->bitmap;
            entries.erase(it);
        }
        return;
    }
}

void releaseStaticTextLabel(CDIB** slot)
{
    if (!slot || !*slot) return;
    StaticTextLabelCache& cache = StaticTextLabelCache::getInstance();
    std::lock_guard<std::mutex> guard(cache.mutex);
    cache.release(*slot);
    *slot = nullptr;
}

namespace {

float fontAscent(const stbtt_fontinfo* font, float pixelHeight)
{
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
    return float(ascent) * stbtt_ScaleForPixelHeight(font, pixelHeight);
}

float horizontalOffset(int hAlign, float rectWidth, float textWidth)
{
    return hAlign == 1 ? (rectWidth - textWidth) * 0.5f : hAlign == 2 ? rectWidth - textWidth : 0.0f;
}

// A widget's text drawn from the context's shared atlas where its bitmap
// would have been drawn: the same width (the pen's end rounded up), the
// same vertical centring, the quad's left edge on a whole unit and the
// glyphs one pixel below its top, as the text renderer places them.
float drawWhereItsBitmapWouldBe(CDrawContext* context, DrawingHooks* gl, const CRect& rect,
                                const stbtt_fontinfo* font, const char* text, int hAlign, bool vCentre, float size, uint32_t colour)
{
    const float b = context->getBackingScale(), k = gl->getScale(), pixels = size * k * b;
    float pen = 0;
    measureTTString(font, text, &pen, nullptr, pixels);
    const float drawnWidth = std::ceil(pen) / b / k;
    float top = 0;
    if (vCentre) top = (float(rect.height()) - (fontAscent(font, pixels) / (k * b) + 1)) * 0.5f;
    const float left = float(rect.left) + horizontalOffset(hAlign, float(rect.width()), drawnWidth);
    const CPoint offset = context->offset;
    const float x = std::floor((left + float(offset.x)) * k) / k - float(offset.x);
    const float y = (std::floor((float(rect.top) + top + float(offset.y)) * k) + 1 / b) / k - float(offset.y);
    // Alpha 0 counts as opaque, as on the bitmap path.
    const uint32_t ink = colour > 0xFFFFFF ? colour : colour | 0xFF000000u;
    gl->drawBakedString(text, CPoint{x, y}, font, ink, 0, size);
    return drawnWidth;
}

CDIB* renderLabel(const TextLabelKey& key, float haloPixels, uint32_t haloColour, float b, float letterSpacing)
{
    return renderTextToBitmap(key.font, key.text.c_str(), uint32_t(key.colour) & 0xFFFFFF, int(haloPixels), haloColour,
                              key.size, (b - 1) * 5, letterSpacing);
}

}  // namespace

float drawTTString(CDrawContext* context, const CRect& rect, const stbtt_fontinfo* font, const char* text, int hAlign,
                   bool vCentre, float size, float letterSpacing, uint32_t colour, CDIB** bitmapSlot, float haloWidth,
                   uint32_t haloColour)
{
    if (!context || !font || !text || !*text) return 0;
    auto* gl = dynamic_cast<DrawingHooks*>(context);
    const float b = gl ? context->getBackingScale() : 1.0f, k = gl ? gl->getScale() : 1.0f;
    const float rectWidth = float(rect.width()), rectHeight = float(rect.height());

    if (gl && !bitmapSlot) {
        float width = 0;
        measureTTString(font, text, &width, nullptr, size);
        float top = 0;
        if (vCentre) {
            const float ascentPoints = float(int(fontAscent(font, size * k * b) / k)) / b;
            top = std::floor((rectHeight - (2 * haloWidth + ascentPoints)) * 0.5f);
        }
        gl->drawBakedString(text, CPoint{rect.left + horizontalOffset(hAlign, rectWidth, width), rect.top + top}, font,
                            colour, haloWidth, size);
        return width;
    }

    // Every plain text of the OpenGL context comes from one atlas texture:
    // Mesa's software renderer flushes its tiles at each change of texture,
    // which a texture per widget text made happen hundreds of times a frame.
    // Outlines, letter spacing and other characters keep their bitmaps.
    if (gl && haloWidth == 0 && letterSpacing == 0 && gl->bakesAsItself(text)) {
        if (bitmapSlot && *bitmapSlot) gl->releaseBitmapTexture(*bitmapSlot);
        releaseStaticTextLabel(bitmapSlot);
        return drawWhereItsBitmapWouldBe(context, gl, rect, font, text, hAlign, vCentre, size, colour);
    }

    const TextLabelKey key{font, text, size * k * b, int32_t(colour), int32_t(haloWidth * b)};
    CDIB* bitmap = nullptr;
    if (bitmapSlot) {
        StaticTextLabelCache& cache = StaticTextLabelCache::getInstance();
        std::lock_guard<std::mutex> guard(cache.mutex);
        const StaticTextLabelCache::Entry* held = nullptr;
        for (const auto& entry : cache.entries)
            if (*bitmapSlot && entry.bitmap == *bitmapSlot) {
                held = &entry;
                break;
            }
        if (!held || !textLabelKeyEquals(held->key, key)) {
            StaticTextLabelCache::Entry* found = nullptr;
            for (auto& entry : cache.entries)
                if (textLabelKeyEquals(entry.key, key)) {
                    found = &entry;
                    break;
                }
            CDIB* old = *bitmapSlot;
            // The texture of the bitmap given up goes now, while this context
            // is current; slots still sharing the bitmap make it again.
            if (gl && old) gl->releaseBitmapTexture(old);
            if (found) {
                ++found->refCount;
                CDIB* shared = found->bitmap;
                cache.release(old);  // may move the entries: found is not used after this
                *bitmapSlot = shared;
            } else {
                cache.release(old);
                *bitmapSlot = nullptr;
                if (CDIB* made = renderLabel(key, haloWidth * b, haloColour, b, letterSpacing * k)) {
                    cache.entries.push_back({key, made, 1});
                    *bitmapSlot = made;
                }
            }
        }
        bitmap = *bitmapSlot;
    } else {
        bitmap = renderLabel(key, haloWidth * b, haloColour, b, letterSpacing * k);
    }
    if (!bitmap) return 0;

    const float drawnWidth = float(bitmap->width) / b / k, drawnHeight = float(bitmap->height) / b / k;
    float top = 0;
    if (vCentre) top = (rectHeight - (2 * haloWidth + fontAscent(font, size * k * b) / (k * b) + 1)) * 0.5f;
    const float left = float(rect.left) + horizontalOffset(hAlign, rectWidth, drawnWidth);
    bitmap->snapHorizontally = bitmap->snapVertically = 1;
    const CRect whole(left, rect.top + top, left + drawnWidth, rect.top + top + drawnHeight);
    if (gl) {
        // Whole: the context cuts it to the clip without moving its texels.
        const int alpha = colour > 0xFFFFFF ? int(colour >> 24) : 255;
        gl->drawScaledBitmap(bitmap, whole, CPoint{}, alpha, b, 1.0f);
    } else {
        CRect dest = whole;
        dest.bound(context->getLocalClipRect());
        if (!dest.isEmpty()) context->drawBitmap(bitmap, dest, CPoint{dest.left - whole.left, dest.top - whole.top});
    }
    if (!bitmapSlot) delete bitmap;
    return drawnWidth;
}
