/*
 * Builds and draws glyph atlases. The constructor lays out the 96 glyphs from code 32 up in rows
 * and renders their coverage into one byte buffer. makeTexture uploads that buffer as white texels
 * whose every channel equals the coverage. appendQuads turns a string into four vertices, four
 * texture coordinates and four colours per drawable byte, using the boxes, offsets and advances
 * the constructor stored, and drawText draws them through drawGLArrays. BakedPixelFont fills the
 * same glyph table from a bitmap strip instead of a TrueType font, and measures by summing
 * advances.
 */
#include "Libraries/GLDraw/BakedFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/BitmapStripFont.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/GLDraw/CGLContext.h"
#include "Platform/gl/GL.h"

// Only three bytes are remapped and every other code is returned unchanged. The constructor calls
// this for each glyph, so these bytes are baked with the symbol's glyph index, and kerning later
// uses that index too.
int bakedCodepoint(int code)
{
    switch (code) {
        case '$': return 0x2022;  // bullet
        case '~': return 0x2190;  // leftwards arrow
        case 127: return 0x2192;  // rightwards arrow
        default: return code;
    }
}

BakedFont::BakedFont(const stbtt_fontinfo* f, float s, float p) : font(f), size(s), pixelScale(p), kerning(true)
{
    // Rejects a null font and zero, negative or NaN sizes, since the negated comparisons are true
    // for NaN. The object then keeps texture 0, so appendQuads emits nothing and drawText draws
    // nothing.
    if (!font || !(s > 0) || !(p > 0)) return;
    // The atlas is baked in device pixels: size 12 with pixelScale 2 gives glyphs 24 pixels tall,
    // and appendQuads divides back by pixelScale.
    fontScale = stbtt_ScaleForPixelHeight(font, s * p);
    int fontAscent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(font, &fontAscent, &descent, &lineGap);
    // Truncated to whole device pixels; appendQuads puts the baseline this far below the requested
    // top.
    ascent = int(float(fontAscent) * fontScale);

    // Glyphs side by side with two empty columns between them; a row that
    // would pass the driver's texture size limit continues on a new row.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A driver that reports no usable size falls back to 2048 columns.
    const int limit = maxSize > 0 ? maxSize : 2048;
    // Packing starts at column 1 and row 1, so texel (0,0) never belongs to a glyph and can serve
    // as the white texel.
    int cursor = 1, rowTop = 0, rowHeight = 0, widest = 1;
    struct Box {
        int x0, y0, x1, y1;
    };
    std::array<Box, kGlyphCount> boxes{};
    for (int i = 0; i < kGlyphCount; ++i) {
        Glyph& g = glyphs[size_t(i)];
        g.index = stbtt_FindGlyphIndex(font, bakedCodepoint(kFirstCode + i));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(font, g.index, &advance, &bearing);
        Box& b = boxes[size_t(i)];
        stbtt_GetGlyphBitmapBox(font, g.index, fontScale, fontScale, &b.x0, &b.y0, &b.x1, &b.y1);
        const int w = b.x1 - b.x0, h = b.y1 - b.y0;
        // Wraps only when the row already holds a glyph, so a glyph wider than the limit still
        // gets a row of its own. Example with limit 100: cursor 90 and w 12 give 103 > 100, so the
        // glyph starts at column 1 of a row rowHeight + 2 lower.
        if (cursor > 1 && cursor + w + 1 > limit) {
            rowTop += rowHeight + 2;
            rowHeight = 0;
            cursor = 1;
        }
        // The offsets place the glyph box relative to the pen and the baseline; y0 is negative for
        // ink above the baseline.
        g.xOffset = float(b.x0);
        g.yOffset = float(b.y0);
        g.x0 = uint16_t(cursor);
        g.y0 = uint16_t(rowTop + 1);
        cursor += w;
        g.x1 = uint16_t(cursor);
        g.y1 = uint16_t(rowTop + 1 + h);
        rowHeight = std::max(rowHeight, h);
        // Advance in device pixels, left unrounded so the pen accumulates fractions.
        g.advance = float(advance) * fontScale;
        widest = std::max(widest, cursor);
        // Two empty columns separate neighbours, so each box's edge texels border empty ones.
        cursor += 2;
    }
    // cursor ends two columns past the last glyph, so the final row's trailing gap is counted; the
    // width never exceeds the limit.
    atlasWidth = std::min(std::max(widest, cursor), limit);
    // Adds one empty row above the first row of glyphs and one below the last.
    atlasHeight = rowTop + rowHeight + 2;

    std::vector<unsigned char> coverage(size_t(atlasWidth) * size_t(atlasHeight));
    for (int i = 0; i < kGlyphCount; ++i) {
        const Glyph& g = glyphs[size_t(i)];
        const int w = g.x1 - g.x0, h = g.y1 - g.y0;
        // Glyphs with an empty box, such as the space, get no bitmap but keep their advance.
        if (w <= 0 || h <= 0) continue;
        // Renders straight into the shared buffer at the glyph's box, using atlasWidth as the row
        // stride.
        stbtt_MakeGlyphBitmap(font, &coverage[size_t(g.y0) * size_t(atlasWidth) + g.x0], w, h, atlasWidth, fontScale,
                              fontScale, g.index);
    }
    // Full coverage at (0,0) is the white texel that whiteU and whiteV point at.
    coverage[0] = 255;
    hasWhiteTexel = true;
    makeTexture(coverage.data(), atlasWidth, atlasHeight, atlasWidth);
}

BakedFont::~BakedFont()
{
    // Texture 0 means nothing was uploaded, so nothing is deleted.
    if (texture) glDeleteTextures(1, &texture);
}

void BakedFont::makeTexture(const unsigned char* coverage, int texWidth, int texHeight, int rowStride)
{
    // Copies through rowStride into a tightly packed buffer, so a source whose rows are wider than
    // texWidth also works.
    std::vector<uint32_t> texels(size_t(texWidth) * size_t(texHeight));
    for (int y = 0; y < texHeight; ++y)
        for (int x = 0; x < texWidth; ++x) {
            const uint32_t v = coverage[size_t(y) * size_t(rowStride) + size_t(x)];
            // Replicates the byte into all four channels: coverage 0x80 becomes 0x80808080, white
            // premultiplied by its alpha.
            texels[size_t(y) * size_t(texWidth) + size_t(x)] = v * 0x01010101u;
        }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Four-byte texels keep every row aligned to 4 whatever the width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texWidth, texHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Nearest filtering keeps texels crisp and stops sampling from blending in neighbouring
    // glyphs.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Leaves no texture bound, so callers that track the binding must forget it after baking.
    glBindTexture(GL_TEXTURE_2D, 0);
}

int BakedFont::measure(const char* text, int* width, int* height) const
{
    float w = 0;
    int h = 0;
    // Measures at the unscaled point size, not the baked pixel height; with no font, width and
    // height are 0.
    if (font) measureTTString(font, text, &w, &h, size);
    if (width) *width = int(w);
    if (height) *height = h;
    return int(w);
}

void BakedFont::drawText(const char* text, const GLRectF& clip, bool clipOn, float x, float y, float glyphScaleX,
                         float glyphScaleY, const uint8_t rgba[4]) const
{
    // The buffers keep their capacity from text to text: no allocation per
    // text once the longest has been drawn.
    scratch.clear();
    appendQuads(text, clip, clipOn, x, y, glyphScaleX, glyphScaleY, rgba, scratch);
    if (scratch.vertices.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Each vertex is two floats, so the vertex count is half the float count.
    drawGLArrays(GL_QUADS, scratch.vertices.data(), scratch.coords.data(), scratch.colours.data(),
                 int(scratch.vertices.size() / 2));
}

void BakedFont::appendQuads(const char* text, const GLRectF& clipRect, bool clipOn, float x, float y, float glyphScaleX,
                            float glyphScaleY, const uint8_t rgba[4], QuadArrays& out) const
{
    // With no texture or a null string, out is left as it was.
    if (!texture || !text) return;
    const float s = pixelScale;
    // Clipping and pen arithmetic run in device pixels; each vertex is divided by pixelScale again
    // when it is stored.
    const GLRectF clip{clipRect.left * s, clipRect.top * s, clipRect.right * s, clipRect.bottom * s};
    float pen = x * s;
    // ascent is already in device pixels, so only the glyph scale applies to it.
    const float baseline = float(ascent) * glyphScaleY + y * s;
    std::vector<float>& vertices = out.vertices;
    std::vector<float>& coords = out.coords;
    // Marks where this call's vertices begin, so colours are added only for the quads added here,
    // not for those already in out.
    const size_t firstVertex = vertices.size() / 2;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const int c = *p;
        if (c < kFirstCode || c >= kFirstCode + kGlyphCount) continue;  // control bytes: no quad, no advance
        const Glyph& g = glyph(c);
        float left = pen + g.xOffset * glyphScaleX, top = baseline + g.yOffset * glyphScaleY;
        const float gw = float(g.x1 - g.x0), gh = float(g.y1 - g.y0);
        float right, bottom, tx0 = g.x0, ty0 = g.y0, tx1 = g.x1, ty1 = g.y1;
        // Unclipped glyphs are stretched by the glyph scales. Clipped ones keep the atlas size,
        // because the texture trim below takes one texel per pixel.
        if (!clipOn) {
            right = left + gw * glyphScaleX;
            bottom = top + gh * glyphScaleY;
        } else {
            right = left + gw;
            bottom = top + gh;
            const float l = std::max(left, clip.left), t = std::max(top, clip.top);
            const float r = std::min(right, clip.right), b = std::min(bottom, clip.bottom);
            // A glyph wholly outside the clip still yields a zero-size quad at the clip corner
            // with a zero-size texture box, so each drawable byte keeps exactly four vertices.
            if (r <= l || b <= t) {
                left = right = l;
                top = bottom = t;
                tx1 = tx0;
                ty1 = ty0;
            } else {
                // The texture box shrinks by the pixels cut from each side, truncated to whole
                // texels: left 10 against clip.left 12.5 moves tx0 from 40 to 42.
                tx0 = float(int(tx0 + (l - left)));
                ty0 = float(int(ty0 + (t - top)));
                tx1 = float(int(tx1 - (right - r)));
                ty1 = float(int(ty1 - (bottom - b)));
                left = l;
                top = t;
                right = r;
                bottom = b;
            }
        }
        const float quad[] = {left, top, right, top, right, bottom, left, bottom};
        for (int i = 0; i < 4; ++i) {
            vertices.push_back(quad[i * 2] / s);
            vertices.push_back(quad[i * 2 + 1] / s);
        }
        // Texture coordinates are divided by the atlas size; BakedPixelFont sets that size to the
        // scaled strip, so its scaled boxes map back onto the texture.
        const float box[] = {tx0, ty0, tx1, ty0, tx1, ty1, tx0, ty1};
        for (int i = 0; i < 4; ++i) {
            coords.push_back(box[i * 2] / float(atlasWidth));
            coords.push_back(box[i * 2 + 1] / float(atlasHeight));
        }
        float advance = g.advance;
        if (kerning && font) {
            // Kerning pairs the glyph with the next byte's glyph; the terminator or a control byte
            // pairs it with glyph index 0.
            const int next = p[1] >= kFirstCode && p[1] < kFirstCode + kGlyphCount ? glyph(p[1]).index : 0;
            advance += float(stbtt_GetGlyphKernAdvance(font, g.index, next)) * fontScale;
        }
        // Kerning is added before the glyph scale, so it stretches with the glyph.
        pen += advance * glyphScaleX;
    }
    // One rgba per added vertex, four per quad.
    for (size_t i = firstVertex; i < vertices.size() / 2; ++i) out.colours.insert(out.colours.end(), rgba, rgba + 4);
}

BakedPixelFont::BakedPixelFont(const CDIB& strip, float p)
{
    // Kerning is off and font stays null, so appendQuads never looks up kern pairs.
    pixelScale = p;
    kerning = false;
    // Only a strip exactly 11 rows tall changes the cell size; any other height keeps the 7 x 9
    // defaults.
    if (strip.height == 11) {
        cellWidth = 9;
        cellHeight = 11;
        spacing = 2;
    }
    // A strip without pixels leaves texture 0 and zero advances, so nothing draws and measure
    // returns 0.
    if (!strip.pixels || strip.width <= 0 || strip.height <= 0) return;
    const int w = int(strip.width), h = int(strip.height);
    // The strip's red byte is the coverage.
    std::vector<unsigned char> coverage(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            coverage[size_t(y) * size_t(w) + size_t(x)] = strip.pixels[y * strip.rowBytes + x * 4 + 2];

    // Every glyph box runs from row 0 down to the scaled cell height, because the strip is a
    // single row of cells and y0 stays 0.
    for (Glyph& g : glyphs) g.y1 = uint16_t(int(float(cellHeight) * p));
    // glyphs[0] is code 32, the space, which advances spacing + 3 strip pixels.
    glyphs[0].advance = float(spacing + 3) * p;
    // The glyph order names 70 characters; cells past it have no character.
    const int cells = std::min(w / cellWidth, kStripFontMaxGlyphs);
    // The scan for empty columns stops at the cell height or the strip height, whichever is
    // smaller.
    const int rows = std::min(cellHeight, h);
    for (int i = 0; i < cells; ++i) {
        int gw = cellWidth;
        auto columnEmpty = [&](int column) {
            for (int y = 0; y < rows; ++y)
                if (coverage[size_t(y) * size_t(w) + size_t(cellWidth * i + column)]) return false;
            return true;
        };
        while (gw >= 2 && columnEmpty(gw - 1)) --gw;
        const int code = static_cast<unsigned char>(kStripFontGlyphOrder[i]);
        Glyph& g = glyphs[size_t(code - kFirstCode)];
        // Boxes are stored scaled by pixelScale and truncated: cell 3 of a 7-wide strip at scale 2
        // starts at 42.
        g.x0 = uint16_t(int(float(cellWidth * i) * p));
        g.x1 = uint16_t(int(float(cellWidth * i + gw) * p));
        g.advance = float(gw + spacing) * p;
    }
    // The texture is uploaded at the strip's own size.
    makeTexture(coverage.data(), w, h, w);
    // Texture coordinates come from the scaled boxes.
    atlasWidth = int(float(w) * p);
    atlasHeight = int(float(h) * p);
}

int BakedPixelFont::measure(const char* text, int* width, int* height) const
{
    int sum = 0;
    // A null text gives 0, and bytes outside 32..127 add nothing.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); c && *c; ++c)
        if (*c >= kFirstCode && *c < kFirstCode + kGlyphCount) sum = int(float(sum) + glyph(*c).advance);
    const int result = int(float(sum) / pixelScale);
    if (width) *width = result;
    // The height is the unscaled cell height.
    if (height) *height = cellHeight;
    return result;
}
