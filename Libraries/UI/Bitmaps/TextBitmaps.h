#pragma once
// Texts as coloured bitmaps, optionally with an outline: the text's
// coverage in its colour, over a ring of the outline colour that reaches
// radius pixels from the glyphs (fading out over one more pixel). Also the
// pieces the outline is made of and the key of cached text bitmaps.

#include <cstdint>
#include <string>

struct stbtt_fontinfo;
class CDIB;

// A new bitmap of the text (null when it renders to nothing). rgbColour is
// 0xRRGGBB; outlineColour has red in the low byte. size, verticalShift and
// letterSpacing go to the text renderer as they are. With an outline the
// bitmap is 2 x radius larger each way and the text sits at (radius, radius).
CDIB* renderTextToBitmap(const stbtt_fontinfo* font, const char* text, uint32_t rgbColour, int outlineRadius,
                         uint32_t outlineColour, float size, float verticalShift, float letterSpacing);

// The text bitmap itself for radius 0; else a new outlined bitmap (the text
// bitmap is deleted).
CDIB* addTextOutline(CDIB* text, int64_t width, int64_t height, int radius, uint32_t outlineColour);

// Scales every byte of target by the shape's Euclidean distance: 255 within
// radius, fading to 0 one pixel further. Outline mode measures from the
// shape's covered pixels (fully covered pixels themselves become 0); rim
// mode from its uncovered pixels and the bitmap's edges. Shape and target
// have the same size.
void maskByDistance(const CDIB* shape, CDIB* target, int radius, bool rimMode);

// Blends source, tinted (red in the low byte; 0xffffff leaves it as it is),
// into target at destRect's top-left, over the smaller of the two sizes,
// reading the source from (sourceX, sourceY). Only pixels inside both
// bitmaps are touched.
void blendBitmapTinted(const CDIB* source, CDIB* target, int64_t left, int64_t top, int64_t width, int64_t height,
                       uint32_t packedTint, int64_t sourceX = 0, int64_t sourceY = 0);

// The key of a cached text bitmap.
struct TextLabelKey {
    const stbtt_fontinfo* font = nullptr;
    std::string text;
    float size = 0;
    int32_t colour = 0;
    int32_t outlineRadius = 0;
};
bool textLabelKeyEquals(const TextLabelKey& a, const TextLabelKey& b);
