/*
 * Renders text to coloured bitmaps and draws outlines around them with a distance transform.
 * renderTextToBitmap turns the renderer's coverage mask into a bitmap and passes it to
 * addTextOutline. That function copies the text into a larger bitmap and lets maskByDistance turn
 * an opaque mask into a ring around the glyphs. It then clears the copy and blends in the ring in
 * the outline colour, with the text on top. Distances are kept in 1/256-pixel units: first a
 * column scan for each x, then rowDistances' parabola envelope for each row.
 */
#include "Libraries/UI/Bitmaps/TextBitmaps.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/CDIB.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The lower envelope of the parabolas ((x - q) * 256)^2 + f(q)^2: the
// squared distance of every x of a row from the nearest column value.
void rowDistances(const std::vector<int64_t>& f, std::vector<int64_t>& out)
{
    size_t n = f.size();
    std::vector<size_t> vertex(n);
    std::vector<double> boundary(n + 1);
    auto height = [&](size_t q) { return double(f[q]) * double(f[q]); };
    // The x, in 1/256-pixel units, where the parabolas of columns q and p cross. p is always
    // smaller than q here, so the divisor is positive.
    auto meet = [&](size_t q, size_t p) {
        double a = double(q) * 256, b = double(p) * 256;
        return ((height(q) + a * a) - (height(p) + b * b)) / (2 * (a - b));
    };
    size_t k = 0;
    vertex[0] = 0;
    boundary[0] = -std::numeric_limits<double>::infinity();
    boundary[1] = std::numeric_limits<double>::infinity();
    // Builds the envelope from left to right: vertex holds the columns whose parabola is lowest
    // somewhere, and boundary[k] is where vertex[k] starts to be lowest.
    for (size_t q = 1; q < n; ++q) {
        double s = meet(q, vertex[k]);
        // A new parabola that undercuts at or before the previous start hides that one completely,
        // so it is dropped. boundary[0] is minus infinity, so k never drops below 0.
        while (s <= boundary[k]) {
            --k;
            s = meet(q, vertex[k]);
        }
        ++k;
        vertex[k] = q;
        boundary[k] = s;
        boundary[k + 1] = std::numeric_limits<double>::infinity();
    }
    out.assign(n, 0);
    // Walks x from right to left so that k only moves down. The result is dx squared plus f
    // squared, in 1/65536 square pixels.
    for (size_t x = n; x-- > 0;) {
        while (k > 0 && boundary[k] > double(x) * 256) --k;
        int64_t dx = (int64_t(x) - int64_t(vertex[k])) * 256;
        out[x] = dx * dx + f[vertex[k]] * f[vertex[k]];
    }
}

// 255 within radius, fading to 0 one pixel further; 0 on the shape itself.
unsigned ringValue(int64_t e, int radius)
{
    // e is in 1/65536 square pixels. For radius 2 and e = 409600 (2.5 pixels), sqrt gives 2.5 and
    // the result is 255 - int(127.5 + 0.5) = 127. Only a zero-valued seed lands exactly on 0.
    if (e == 0) return 0;
    double r = radius;
    if (double(e) < r * r * 65536) return 255;
    if (double(e) < (r + 1) * (r + 1) * 65536) return 255 - unsigned((std::sqrt(double(e) / 65536) - r) * 255 + 0.5);
    return 0;
}

}  // namespace

void maskByDistance(const CDIB* shape, CDIB* target, int radius, bool rimMode)
{
    if (!shape || !target || !shape->pixels || !target->pixels) return;
    int64_t w = std::min(shape->width, target->width), h = std::min(shape->height, target->height);
    if (w <= 0 || h <= 0) return;
    // Stands for no seed yet. In rim mode it is one pixel, as if the row beyond the bitmap's edge
    // were a seed. In outline mode it is w + h pixels, farther than any pixel in the bitmap.
    const int64_t noSeed = rimMode ? 256 : (w + h) * 256;
    std::vector<int64_t> columns(size_t(w * h));
    auto at = [&](int64_t x, int64_t y) -> int64_t& { return columns[size_t(y * w + x)]; };
    // First pass, per column: the vertical distance to the nearest seed, going down and then up. A
    // partly covered pixel seeds with its own value, so alpha 128 in outline mode starts at 127
    // rather than 0, which gives sub-pixel distances.
    for (int64_t x = 0; x < w; ++x) {
        // In rim mode the left and right columns are capped at one pixel, because the side edges
        // count as seeds.
        bool edge = rimMode && (x == 0 || x == w - 1);
        int64_t running = noSeed;
        for (int64_t y = 0; y < h; ++y) {
            unsigned alpha = shape->pixels[y * shape->rowBytes + x * 4 + 3];
            int64_t seed = rimMode ? alpha : 255 - alpha;
            if (seed < 255) running = seed;
            at(x, y) = edge ? std::min<int64_t>(running, 256) : running;
            running += 256;
        }
        running = noSeed;
        for (int64_t y = h; y-- > 0;) {
            at(x, y) = std::min(at(x, y), running);
            // Each entry is at most one pixel more than the entry below it.
            running = at(x, y) + 256;
        }
    }
    std::vector<int64_t> row(static_cast<size_t>(w));
    std::vector<int64_t> squared;
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) row[size_t(x)] = at(x, y);
        rowDistances(row, squared);
        unsigned char* p = target->pixels + y * target->rowBytes;
        for (int64_t x = 0; x < w; ++x) {
            unsigned value = ringValue(squared[size_t(x)], radius);
            // Every byte, alpha included, is scaled by value/256, so value 255 turns a byte of 255
            // into 254.
            for (int b = 0; b < 4; ++b) p[x * 4 + b] = uint8_t(p[x * 4 + b] * value >> 8);
        }
    }
    target->markChanged();
}

void blendBitmapTinted(const CDIB* source, CDIB* target, int64_t left, int64_t top, int64_t width, int64_t height,
                       uint32_t tint, int64_t sourceX, int64_t sourceY)
{
    if (!source || !target || !source->pixels || !target->pixels) return;
    // Clips only to the source here; the target bounds and negative source coordinates are checked
    // per pixel.
    int64_t w = std::min(source->width - sourceX, width), h = std::min(source->height - sourceY, height);
    // The tint's low byte (tr) scales channel 2 and its third byte (tb) scales channel 0.
    int32_t tr = int32_t(tint & 255), tg = int32_t(tint >> 8 & 255), tb = int32_t(tint >> 16 & 255);
    for (int64_t y = 0; y < h; ++y) {
        int64_t ty = top + y, sy = sourceY + y;
        if (ty < 0 || ty >= target->height || sy < 0) continue;
        for (int64_t x = 0; x < w; ++x) {
            int64_t tx = left + x, sx = sourceX + x;
            if (tx < 0 || tx >= target->width || sx < 0) continue;
            const unsigned char* s = source->pixels + sy * source->rowBytes + sx * 4;
            unsigned char* d = target->pixels + ty * target->rowBytes + tx * 4;
            int32_t sa = s[3], da = d[3];
            // Signed products shifted arithmetically (rounding down).
            d[0] = uint8_t(d[0] + ((int32_t(s[0]) * tb - da * d[0]) * sa >> 16));
            d[1] = uint8_t(d[1] + ((int32_t(s[1]) * tg - da * d[1]) * sa >> 16));
            d[2] = uint8_t(d[2] + ((int32_t(s[2]) * tr - da * d[2]) * sa >> 16));
            // Source-over alpha: sa 128 over da 255 gives 128 + 32385 / 256 = 254.
            d[3] = uint8_t(sa + ((255 - sa) * da) / 256);
        }
    }
    target->markChanged();
}

CDIB* addTextOutline(CDIB* text, int64_t width, int64_t height, int radius, uint32_t outlineColour)
{
    // With radius 0 or no text, the same pointer comes back, so ownership does not change.
    if (radius == 0 || !text) return text;
    int64_t w = width + 2 * radius, h = height + 2 * radius;
    auto* result = new CDIB(w, h, true);
    auto* mask = new CDIB(w, h, false);
    if (result->pixels && mask->pixels && text->pixels) {
        // The copy sits inside a border of radius on every side, leaving room for the ring.
        for (int64_t y = 0; y < std::min(height, text->height); ++y)
            std::memcpy(result->pixels + (y + radius) * result->rowBytes + radius * 4,
                        text->pixels + y * text->rowBytes, size_t(std::min(width, text->width) * 4));
        // The mask starts as all 255 so that after maskByDistance every byte, alpha included,
        // holds the ring's value.
        std::memset(mask->pixels, 255, size_t(mask->rowBytes * h));
        maskByDistance(result, mask, radius, false);
        // The copy has served as the shape and is cleared; then the ring in the outline colour
        // goes down first, with the text blended over it at (radius, radius).
        std::memset(result->pixels, 0, size_t(result->rowBytes * h));
        blendBitmapTinted(mask, result, 0, 0, w, h, outlineColour);
        blendBitmapTinted(text, result, radius, radius, width, height, 0xffffff);
    }
    // Both text and mask are released with forget past this point, even when a pixel buffer was
    // missing.
    text->forget();
    mask->forget();
    return result;
}

CDIB* renderTextToBitmap(const stbtt_fontinfo* font, const char* text, uint32_t rgbColour, int outlineRadius,
                         uint32_t outlineColour, float size, float verticalShift, float letterSpacing)
{
    int width = 0, height = 0;
    // Both paths free the renderer's mask with free; a null mask or a zero size gives null and no
    // bitmap.
    unsigned char* mask = renderTTString(font, text, &width, &height, size, 0, verticalShift, letterSpacing);
    if (!mask || width == 0 || height == 0) {
        std::free(mask);
        return nullptr;
    }
    CDIB* bitmap = CDIB::fromAlphaMask(mask, width, height, rgbColour);
    std::free(mask);
    return addTextOutline(bitmap, width, height, outlineRadius, outlineColour);
}

bool textLabelKeyEquals(const TextLabelKey& a, const TextLabelKey& b)
{
    // The font is compared by pointer and the text by string contents; size must be exactly equal
    // as a float.
    return a.font == b.font && a.text == b.text && a.size == b.size && a.colour == b.colour &&
           a.outlineRadius == b.outlineRadius;
}
