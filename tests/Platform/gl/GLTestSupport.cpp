/*
 * Loads the test font once for the OpenGL tests and reads single RGBA pixels out of packed
 * readbacks.
 */
#include "GLTestSupport.h"

#include <fstream>
#include <iterator>

const stbtt_fontinfo* testFont()
{
    static std::vector<unsigned char> data;
    static stbtt_fontinfo info;
    // Runs once; a missing font file leaves data empty, so loaded stays false and every later call
    // returns null without trying again.
    static const bool loaded = [] {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        return !data.empty() && stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) != 0;
    }();
    return loaded ? &info : nullptr;
}

Rgba pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}
