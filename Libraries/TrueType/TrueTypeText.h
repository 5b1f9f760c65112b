#pragma once
// Measuring and rendering UTF-8 texts with a TrueType font at a pixel height.
// Every TrueType text of the editors is sized with measureTTString; the
// coverage bitmaps of renderTTString become coloured text bitmaps.

#include "Libraries/TrueType/StbTrueType.h"

// The font that draws the characters a text's own font lacks (symbols such
// as a star in a name), instead of the missing-glyph box; null for none.
// The caller keeps it alive while it is set.
void setFallbackFont(const stbtt_fontinfo* font);

// Width (exact pen advance, not rounded) and height (baseline + deepest
// glyph bottom + 1) of the text; either output may be null. An empty text,
// or a pixel height that is not a positive finite number, measures 0 x 0.
void measureTTString(const stbtt_fontinfo* font, const char* text, float* width, int* height, float pixelHeight);

// An 8-bit coverage bitmap of the text, width x height bytes row after row
// (free it with std::free), or null when the text renders to nothing. The
// pen starts at startX; letterSpacing pixels go after every glyph; the glyphs
// are shifted down by verticalShift. The bitmap is two rows taller than the
// measured height and as wide as the final pen position rounded up. A bitmap
// that would be larger than kMaxTextBitmapBytes, or a size or position that is
// not finite, gives null and 0 x 0.
unsigned char* renderTTString(const stbtt_fontinfo* font, const char* text, int* width, int* height, float pixelHeight,
                              float startX, float verticalShift, float letterSpacing);
unsigned char* renderTTStringAt0(const stbtt_fontinfo* font, const char* text, int* width, int* height,
                                 float pixelHeight);

constexpr unsigned long kMaxTextBitmapBytes = 64ul << 20;
constexpr int kMaxTextBitmapSide = 1 << 16;
constexpr float kMaxTextPixelHeight = 4096.0f;
