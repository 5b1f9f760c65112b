#pragma once
// Loading a TrueType font file for stb_truetype. stb_truetype trusts the
// file: offsets and counts inside it are followed without bounds checks. A
// font from a damaged bundle is therefore checked first: every table that
// stb_truetype reads for measuring, rendering and kerning must lie inside
// the file and be consistent with the glyph count, or the font is refused
// (kerning tables that fail are dropped and the font kept).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/TrueType/StbTrueType.h"

struct TrueTypeFont {
    std::vector<unsigned char> data;  // the font file; info points into it
    stbtt_fontinfo info{};
};

// A checked copy of the font file, or null with the reason in *error.
std::unique_ptr<TrueTypeFont> loadTrueTypeFont(const void* data, size_t size, std::string* error = nullptr);
