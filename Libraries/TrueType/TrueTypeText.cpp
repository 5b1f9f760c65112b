/*
 * Turns a UTF-8 text into a row of glyphs and then measures it or draws it as an 8-bit coverage
 * bitmap. layoutText decodes the text once, picks each glyph from the font or the fallback font,
 * and finds the baseline. measureTTString and renderTTString then walk that layout with a pen,
 * using advanceOf for each step and glyphBox at the pen's sub-pixel fraction. renderTTString
 * places every glyph before it sizes and allocates the bitmap, then rasterises each glyph into a
 * scratch buffer and adds it with addCoverage. The fallback font is shared through one atomic
 * pointer that each layout reads once.
 */
#include "Libraries/TrueType/TrueTypeText.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Libraries/TrueType/Utf8.h"

namespace {

// A glyph of the text and the font it comes from, at that font's scale.
struct PlacedGlyph {
    // The fallback font can have different units per em, so each glyph keeps its own font's scale
    // for the same pixel height.
    const stbtt_fontinfo* font = nullptr;
    int index = 0;
    float scale = 0;
};

// The baseline always comes from the main font's ascent, even when glyphs come from the fallback
// font.
struct TextLayout {
    int baseline = 0;
    std::vector<PlacedGlyph> glyphs;
};

// Atomic, so a pointer set on one thread is read whole on another; it does not keep the font
// alive.
std::atomic<const stbtt_fontinfo*> fallbackFont{nullptr};

bool usableSize(float pixelHeight)
{
    // isfinite rejects NaN and infinities. The upper limit keeps glyph boxes, and so bitmap sizes,
    // bounded.
    return std::isfinite(pixelHeight) && pixelHeight > 0 && pixelHeight <= kMaxTextPixelHeight;
}

// Decodes the text into glyphs, each from the font or, for a character the
// font lacks, from the fallback font when that has it (else the font's
// missing-glyph box), and finds the baseline for the pixel height.
TextLayout layoutText(const stbtt_fontinfo* font, const char* text, float pixelHeight)
{
    TextLayout layout;
    // An empty layout is how callers learn to report 0 x 0.
    if (!font || !text || !*text || !usableSize(pixelHeight)) return layout;
    const float scale = stbtt_ScaleForPixelHeight(font, pixelHeight);
    const stbtt_fontinfo* fallback = fallbackFont.load();
    const float fallbackScale = fallback ? stbtt_ScaleForPixelHeight(fallback, pixelHeight) : 0;
    for (const char* p = text;;) {
        const unsigned codePoint = decodeUtf8Next(&p);
        // Zero means the terminator or a sequence cut short by it. An overlong C0 80 pair also
        // decodes to 0 and ends the text here.
        if (codePoint == 0) break;
        PlacedGlyph glyph{font, stbtt_FindGlyphIndex(font, static_cast<int>(codePoint)), scale};
        // Glyph index 0 is the font's missing-glyph box. Comparing the fonts avoids looking the
        // code point up twice in the same font.
        if (glyph.index == 0 && fallback && fallback != font) {
            const int other = stbtt_FindGlyphIndex(fallback, static_cast<int>(codePoint));
            if (other != 0) glyph = {fallback, other, fallbackScale};
        }
        layout.glyphs.push_back(glyph);
    }
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(font, &ascent, &descent, &lineGap);
    // Truncated toward zero: an ascent of 1900 units at scale 0.01 gives a baseline of 19.
    layout.baseline = static_cast<int>(static_cast<float>(ascent) * scale);
    return layout;
}

// Advance of glyph i to the next pen position, in pixels, kerned against
// the next glyph when both come from the same font.
float advanceOf(const TextLayout& layout, size_t i)
{
    const PlacedGlyph& glyph = layout.glyphs[i];
    int advance, leftBearing;
    stbtt_GetGlyphHMetrics(glyph.font, glyph.index, &advance, &leftBearing);
    // The last glyph kerns against index 0. Glyphs from different fonts are not kerned, because
    // their indices do not correspond.
    const PlacedGlyph* next = i + 1 < layout.glyphs.size() ? &layout.glyphs[i + 1] : nullptr;
    const int kerning =
        stbtt_GetGlyphKernAdvance(glyph.font, glyph.index, next && next->font == glyph.font ? next->index : 0);
    // Advance and kerning are in font units and are scaled by the glyph's own font: 1200 - 50 at
    // scale 0.01 is 11.5 pixels.
    return static_cast<float>(advance + kerning) * glyph.scale;
}

struct Box {
    int x0, y0, x1, y1;
};

// The box is relative to the pen on the baseline, with y growing downward, so y0 is negative above
// the baseline.
Box glyphBox(const PlacedGlyph& glyph, float shiftX, float shiftY)
{
    Box box{};
    stbtt_GetGlyphBitmapBoxSubpixel(glyph.font, glyph.index, glyph.scale, glyph.scale, shiftX, shiftY, &box.x0, &box.y0,
                                    &box.x1, &box.y1);
    return box;
}

// Adds a glyph's coverage into the text bitmap at (left, top), clipped to
// the bitmap, saturating where glyphs overlap.
void addCoverage(unsigned char* bitmap, int width, int height, const unsigned char* glyph, int glyphWidth,
                 int glyphHeight, int left, int top)
{
    // Clipping as row and column ranges: a glyph at top -2 starts at its row 2, and one reaching
    // past the bottom stops at the last bitmap row.
    const int firstRow = std::max(0, -top), lastRow = std::min(glyphHeight, height - top);
    const int firstColumn = std::max(0, -left), lastColumn = std::min(glyphWidth, width - left);
    for (int row = firstRow; row < lastRow; row++) {
        unsigned char* out = bitmap + static_cast<size_t>(top + row) * static_cast<size_t>(width) + left;
        const unsigned char* in = glyph + static_cast<size_t>(row) * static_cast<size_t>(glyphWidth);
        for (int column = firstColumn; column < lastColumn; column++) {
            // Overlapping coverage saturates: 200 + 100 gives 255.
            out[column] = static_cast<unsigned char>(std::min(255, out[column] + in[column]));
        }
    }
}

unsigned char* noBitmap(int* width, int* height)
{
    if (width) *width = 0;
    if (height) *height = 0;
    return nullptr;
}

}  // namespace

void setFallbackFont(const stbtt_fontinfo* font) { fallbackFont.store(font); }

void measureTTString(const stbtt_fontinfo* font, const char* text, float* width, int* height, float pixelHeight)
{
    const TextLayout layout = layoutText(font, text, pixelHeight);
    if (layout.glyphs.empty()) {
        if (width) *width = 0;
        if (height) *height = 0;
        return;
    }
    float penX = 0;
    int maxBottom = 0;
    for (size_t i = 0; i < layout.glyphs.size(); i++) {
        // The same sub-pixel shift as rendering, so measured bottoms match drawn ones. Here the
        // pen starts at 0 and has no letter spacing.
        const Box box = glyphBox(layout.glyphs[i], penX - std::floor(penX), 0);
        maxBottom = std::max(maxBottom, box.y1);
        penX += advanceOf(layout, i);
    }
    if (width) *width = penX;
    // For example, a baseline of 19 and a deepest bottom of 5 give a height of 25.
    if (height) *height = maxBottom + layout.baseline + 1;
}

unsigned char* renderTTString(const stbtt_fontinfo* font, const char* text, int* width, int* height, float pixelHeight,
                              float startX, float verticalShift, float letterSpacing)
{
    // Rejected before any of these values is converted to int.
    if (!std::isfinite(startX) || !std::isfinite(verticalShift) || !std::isfinite(letterSpacing) ||
        std::fabs(startX) > kMaxTextBitmapSide || std::fabs(verticalShift) > kMaxTextBitmapSide ||
        std::fabs(letterSpacing) > kMaxTextBitmapSide) {
        return noBitmap(width, height);
    }
    const TextLayout layout = layoutText(font, text, pixelHeight);
    if (layout.glyphs.empty()) return noBitmap(width, height);

    struct Placed {
        float fraction;
        int column;
        Box box;  // at the fraction, without vertical shift
    };
    std::vector<Placed> placed;
    placed.reserve(layout.glyphs.size());
    float penX = startX;
    int maxBottom = 0;
    for (size_t i = 0; i < layout.glyphs.size(); i++) {
        // Long texts stop here before any position leaves the int range.
        if (std::fabs(penX) > kMaxTextBitmapSide) return noBitmap(width, height);
        // The pen splits into a whole pixel column and a sub-pixel shift: 3.7 gives column 3 and
        // fraction 0.7.
        const float fraction = penX - std::floor(penX);
        const Box box = glyphBox(layout.glyphs[i], fraction, 0);
        placed.push_back({fraction, static_cast<int>(penX), box});
        maxBottom = std::max(maxBottom, box.y1);
        penX += advanceOf(layout, i) + letterSpacing;
    }
    // Written negated so that a NaN pen also fails.
    if (!(penX <= kMaxTextBitmapSide)) return noBitmap(width, height);
    // The last glyph's letter spacing is included in the width.
    const int w = static_cast<int>(std::ceil(penX));
    const int h = layout.baseline + maxBottom + 3;
    if (width) *width = w;
    if (height) *height = h;
    // Here the computed sizes are left in the outputs even though no bitmap is returned.
    if (w <= 0 || h <= 0) return nullptr;
    // The width is already at most kMaxTextBitmapSide after the pen check, so only the height and
    // the byte count remain to be limited.
    if (h > kMaxTextBitmapSide || static_cast<size_t>(w) * static_cast<size_t>(h) > kMaxTextBitmapBytes) {
        return noBitmap(width, height);
    }
    // Zeroed memory is the transparent start that addCoverage sums into; the caller frees it with
    // std::free.
    auto* bitmap = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), 1));
    if (!bitmap) return nullptr;

    // Each glyph is rasterised on its own and added in, clipped to the
    // bitmap: glyphs taller than the ascent or past the width lose only what
    // lies outside.
    std::vector<unsigned char> scratch;
    for (size_t i = 0; i < layout.glyphs.size(); i++) {
        const PlacedGlyph& glyph = layout.glyphs[i];
        // The stored box was made without vertical shift. A shift can move the box edges, so the
        // box is found again.
        const Box box = verticalShift == 0 ? placed[i].box : glyphBox(glyph, placed[i].fraction, verticalShift);
        const int gw = box.x1 - box.x0, gh = box.y1 - box.y0;
        // Glyphs without ink, such as spaces, and glyphs of absurd size are skipped.
        if (gw <= 0 || gh <= 0 || static_cast<size_t>(gw) * static_cast<size_t>(gh) > kMaxTextBitmapBytes) continue;
        scratch.assign(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
        stbtt_MakeGlyphBitmapSubpixel(glyph.font, scratch.data(), gw, gh, gw, glyph.scale, glyph.scale,
                                      placed[i].fraction, verticalShift, glyph.index);
        // One row below the baseline row: a baseline of 19 and a box top of -14 place the glyph's
        // first row at 6.
        addCoverage(bitmap, w, h, scratch.data(), gw, gh, placed[i].column + box.x0, layout.baseline + 1 + box.y0);
    }
    return bitmap;
}

unsigned char* renderTTStringAt0(const stbtt_fontinfo* font, const char* text, int* width, int* height,
                                 float pixelHeight)
{
    // Pen at 0 with no vertical shift and no letter spacing.
    return renderTTString(font, text, width, height, pixelHeight, 0, 0, 0);
}
