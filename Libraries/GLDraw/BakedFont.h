#pragma once
// Text straight from a glyph atlas: one OpenGL texture holding the printable
// ASCII glyphs of one font at one pixel size (premultiplied white coverage),
// drawn as one textured quad per glyph in a single call. The byte values
// '$', '~' and 127 draw a bullet, a leftwards and a rightwards arrow.
// BakedPixelFont is an atlas made from a bitmap strip of hand-drawn glyphs.
// Atlases belong to one OpenGL context and need it current.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Libraries/TrueType/StbTrueType.h"

class CDIB;

struct GLRectF {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Quads as vertex (2 floats), texture coordinate (2 floats) and colour
// (4 bytes) arrays, four vertices a quad.
struct QuadArrays {
    std::vector<float> vertices, coords;
    std::vector<uint8_t> colours;
    void clear()
    {
        vertices.clear();
        coords.clear();
        colours.clear();
    }
};

class BakedFont {
public:
    static constexpr int kFirstCode = 32;
    static constexpr int kGlyphCount = 96;

    // Bakes the atlas for pixel height size x pixelScale; a null font leaves
    // an empty atlas (no texture, no glyphs).
    BakedFont(const stbtt_fontinfo* font, float size, float pixelScale);
    virtual ~BakedFont();
    BakedFont(const BakedFont&) = delete;
    BakedFont& operator=(const BakedFont&) = delete;

    // Width of the text at the atlas's size, truncated; the height too.
    virtual int measure(const char* text, int* width, int* height) const;
    bool matches(const stbtt_fontinfo* f, float s) const { return f == font && s == size; }
    // Draws the text with its top-left at (x, y) (zoomed points), cut to clip
    // when clipOn, in the colour rgba (not premultiplied: the atlas is);
    // glyphs are stretched by the glyph scales. The atlas stays bound.
    void drawText(const char* text, const GLRectF& clip, bool clipOn, float x, float y, float glyphScaleX,
                  float glyphScaleY, const uint8_t rgba[4]) const;
    // The same quads added to out, for a caller that draws many texts of
    // this atlas at once.
    void appendQuads(const char* text, const GLRectF& clip, bool clipOn, float x, float y, float glyphScaleX,
                     float glyphScaleY, const uint8_t rgba[4], QuadArrays& out) const;

    struct Glyph {
        int32_t index = 0;
        uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // atlas box, x1 and y1 exclusive
        float xOffset = 0, yOffset = 0;
        float advance = 0;
    };
    const Glyph& glyph(int code) const { return glyphs[size_t(code - kFirstCode)]; }
    unsigned textureName() const { return texture; }
    int width() const { return atlasWidth; }
    int height() const { return atlasHeight; }
    float pixelSize() const { return size; }
    // Texture coordinates of a white texel (the atlas's top-left corner,
    // which no glyph uses), for shapes drawn between texts; -1 when none.
    float whiteU() const { return hasWhiteTexel ? 0.5f / float(atlasWidth) : -1.0f; }
    float whiteV() const { return hasWhiteTexel ? 0.5f / float(atlasHeight) : -1.0f; }

protected:
    BakedFont() = default;
    // Uploads premultiplied white texels made from coverage bytes.
    void makeTexture(const unsigned char* coverage, int texWidth, int texHeight, int rowStride);

    unsigned texture = 0;
    const stbtt_fontinfo* font = nullptr;
    float size = 0;
    float fontScale = 0;
    int atlasWidth = 0, atlasHeight = 0;
    int ascent = 0;
    float pixelScale = 1;
    bool kerning = false;
    bool hasWhiteTexel = false;
    std::array<Glyph, kGlyphCount> glyphs{};

private:
    // The arrays of the text being drawn (the atlas's one thread), kept
    // with their capacity from text to text.
    mutable QuadArrays scratch;
};

class BakedPixelFont : public BakedFont {
public:
    // From a strip of glyph cells in kStripFontGlyphOrder: 9 x 11 cells with
    // spacing 2 for an 11-pixel strip, else 7 x 9 with spacing 1.
    BakedPixelFont(const CDIB& strip, float pixelScale);
    int measure(const char* text, int* width, int* height) const override;

    int cellWidth = 7, cellHeight = 9, spacing = 1;
};

// The glyph the atlas shows for a byte: three codes stand for symbols.
int bakedCodepoint(int code);
