/*
 * Draws TrueType text either straight from the context's baked atlases or as a rendered bitmap,
 * and shares those bitmaps through a process-wide cache. A widget that passes a bitmap slot
 * receives the cached bitmap for its key (font, text, device size, colour, halo), counted once per
 * slot. Releasing a slot lowers the count, and the last release deletes the bitmap. Without a
 * slot, a bitmap is rendered, drawn and deleted within one call. The cache entries are read or
 * changed only with the cache mutex held.
 */
#include "Libraries/UI/Widgets/Text/TextLabels.h"

#include <cmath>

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Platform/kit/CDrawContext.h"

StaticTextLabelCache& StaticTextLabelCache::getInstance()
{
    // Created on first use; one cache serves the whole process.
    static StaticTextLabelCache instance;
    return instance;
}

void StaticTextLabelCache::release(CDIB* bitmap)
{
    if (!bitmap) return;
    // Linear search by bitmap pointer; a bitmap not found in the cache is left alone.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->bitmap != bitmap) continue;
        if (it->refCount > 1) {
            --it->refCount;
        } else {
            // The entry owns its bitmap, so the bitmap is deleted before the entry is erased.
            delete it->bitmap;
            entries.erase(it);
        }
        return;
    }
}

void releaseStaticTextLabel(CDIB** slot)
{
    // A null pointer or an empty slot does nothing.
    if (!slot || !*slot) return;
    StaticTextLabelCache& cache = StaticTextLabelCache::getInstance();
    std::lock_guard<std::mutex> guard(cache.mutex);
    // The slot is cleared afterwards, so releasing it a second time does nothing.
    cache.release(*slot);
    *slot = nullptr;
}

namespace {

float fontAscent(const stbtt_fontinfo* font, float pixelHeight)
{
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
    // The ascent in font units times the scale for that pixel height gives the ascent in pixels.
    return float(ascent) * stbtt_ScaleForPixelHeight(font, pixelHeight);
}

float horizontalOffset(int hAlign, float rectWidth, float textWidth)
{
    // With a 100-wide rect and 60-wide text the offset is 20 when centred, 40 when right-aligned
    // and 0 otherwise.
    return hAlign == 1 ? (rectWidth - textWidth) * 0.5f : hAlign == 2 ? rectWidth - textWidth : 0.0f;
}

CDIB* renderLabel(const TextLabelKey& key, float haloPixels, uint32_t haloColour, float b, float letterSpacing)
{
    // Only the RGB bytes go to the renderer; alpha is applied when drawing. The last-but-one
    // argument is (b - 1) × 5: 0 at b = 1, 5 at b = 2.
    return renderTextToBitmap(key.font, key.text.c_str(), uint32_t(key.colour) & 0xFFFFFF, int(haloPixels), haloColour,
                              key.size, (b - 1) * 5, letterSpacing);
}

}  // namespace

float drawTTString(CDrawContext* context, const CRect& rect, const stbtt_fontinfo* font, const char* text, int hAlign,
                   bool vCentre, float size, float letterSpacing, uint32_t colour, CDIB** bitmapSlot, float haloWidth,
                   uint32_t haloColour)
{
    // With no context, no font or empty text nothing is drawn and the width is 0.
    if (!context || !font || !text || !*text) return 0;
    // A colour written without an alpha byte (0xRRGGBB) is opaque on every
    // path.
    if (colour <= 0xFFFFFF) colour |= 0xFF000000u;
    auto* gl = dynamic_cast<DrawingHooks*>(context);
    // Without the hooks, both the backing scale b and the scale k are 1, so sizes stay in points.
    const float b = gl ? context->getBackingScale() : 1.0f, k = gl ? gl->getScale() : 1.0f;
    const float rectWidth = float(rect.width()), rectHeight = float(rect.height());

    if (gl && !bitmapSlot) {
        float width = 0;
        measureTTString(font, text, &width, nullptr, size);
        float top = 0;
        if (vCentre) {
            // The ascent in device pixels is cut to a whole number, then turned back into points.
            // At k 1 and b 2, an ascent of 22.3 device pixels gives 22 / 2 = 11. A 20-high rect
            // without halo then gets top = floor(4.5) = 4.
            const float ascentPoints = float(int(fontAscent(font, size * k * b) / k)) / b;
            top = std::floor((rectHeight - (2 * haloWidth + ascentPoints)) * 0.5f);
        }
        gl->drawBakedString(text, CPoint{rect.left + horizontalOffset(hAlign, rectWidth, width), rect.top + top}, font,
                            colour, haloWidth, size);
        return width;
    }

    // Size and halo are keyed in device pixels, so the same text at another scale is a different
    // bitmap. The colour keeps its alpha, so an alpha change also makes a new bitmap.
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
        // The slot keeps its bitmap while the key still matches. Otherwise a cached bitmap with
        // the new key is shared, or a new one is rendered.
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
                // If rendering fails the slot stays empty, and nothing is drawn below.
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

    // Bitmap pixels are converted back to frame units: a 120-pixel bitmap at b 2 and k 1 draws 60
    // wide.
    const float drawnWidth = float(bitmap->width) / b / k, drawnHeight = float(bitmap->height) / b / k;
    float top = 0;
    // Here the ascent is not rounded and one unit is added. For a 20-high rect, no halo and ascent
    // 11 this gives top = (20 - 12) / 2 = 4.
    if (vCentre) top = (rectHeight - (2 * haloWidth + fontAscent(font, size * k * b) / (k * b) + 1)) * 0.5f;
    const float left = float(rect.left) + horizontalOffset(hAlign, rectWidth, drawnWidth);
    bitmap->snapHorizontally = bitmap->snapVertically = 1;
    const CRect whole(left, rect.top + top, left + drawnWidth, rect.top + top + drawnHeight);
    if (gl) {
        // Whole: the context cuts it to the clip without moving its texels.
        gl->drawScaledBitmap(bitmap, whole, CPoint{}, int(colour >> 24), b, 1.0f);
    } else {
        CRect dest = whole;
        // The bitmap is clipped by hand, and the source offset moves by the part cut off, so the
        // visible text keeps its place.
        dest.bound(context->getLocalClipRect());
        if (!dest.isEmpty()) context->drawBitmap(bitmap, dest, CPoint{dest.left - whole.left, dest.top - whole.top});
    }
    // A bitmap made without a slot belongs to this call only.
    if (!bitmapSlot) delete bitmap;
    return drawnWidth;
}
