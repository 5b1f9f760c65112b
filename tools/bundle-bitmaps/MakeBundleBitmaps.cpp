// Draws the bundle bitmaps of the editors from the bundle fonts, so that no
// image is kept in the source tree:
//   bmp00101.png  the pixel-font strip: the glyphs of kStripFontGlyphOrder in
//                 7 x 9 cells, white, hard-edged
//   bmp00910.png  the logo text, and bmp00911.png the same at twice the size
// Usage: orvix-bundle-bitmaps <resource folder holding the .TTF fonts>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/BitmapStripFont.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

bool loadFont(const std::string& path, Font& font)
{
    std::ifstream file(path, std::ios::binary);
    font.data.assign(std::istreambuf_iterator<char>(file), {});
    return !font.data.empty() && stbtt_InitFont(&font.info, font.data.data(), 0) != 0;
}

// White pixels whose alpha is the coverage (straight alpha, as PNG keeps it).
struct Image {
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    void put(int x, int y, unsigned char coverage)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        unsigned char* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = coverage;
    }
    bool write(const std::string& path) const
    {
        return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
    }
    int width, height;
    std::vector<unsigned char> rgba;
};

constexpr int kCellWidth = 7, kCellHeight = 9;
// Text rendered at this pixel height puts capitals in about six rows.
constexpr float kStripPixelHeight = 11.0f;
// The baseline sits on this cell row, leaving one row for descenders.
constexpr int kStripBaselineRow = 7;
// A pixel font is hard-edged: a quarter coverage or more is ink, which keeps
// the thin strokes of a small rendering.
constexpr unsigned char kInkCoverage = 64;

bool makeStrip(const Font& font, const std::string& path)
{
    Image strip(kStripFontMaxGlyphs * kCellWidth, kCellHeight);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
    const int baseline =
        static_cast<int>(static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&font.info, kStripPixelHeight));
    for (int g = 0; g < kStripFontMaxGlyphs; g++) {
        const char text[2] = {kStripFontGlyphOrder[g], '\0'};
        int w, h;
        unsigned char* coverage = renderTTString(&font.info, text, &w, &h, kStripPixelHeight, 0, 0, 0);
        if (!coverage) return false;
        // Rendered rows put the baseline at row baseline + 1.
        const int rowShift = kStripBaselineRow - (baseline + 1);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w && x < kCellWidth; x++) {
                if (coverage[y * w + x] >= kInkCoverage) strip.put(g * kCellWidth + x, y + rowShift, 255);
            }
        }
        std::free(coverage);
    }
    return strip.write(path);
}

bool makeLogo(const Font& font, float pixelHeight, const std::string& path)
{
    int w, h;
    unsigned char* coverage = renderTTString(&font.info, "Orvix", &w, &h, pixelHeight, 0, 0, 0);
    if (!coverage) return false;
    Image logo(w, h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) logo.put(x, y, coverage[y * w + x]);
    }
    std::free(coverage);
    return logo.write(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    Font regular, bold;
    if (!loadFont(folder + "/OpenSans-Regular.TTF", regular) || !loadFont(folder + "/Montserrat-Bold.TTF", bold)) {
        std::fprintf(stderr, "the fonts in %s cannot be read\n", folder.c_str());
        return 1;
    }
    if (!makeStrip(regular, folder + "/bmp00101.png") || !makeLogo(bold, 24, folder + "/bmp00910.png") ||
        !makeLogo(bold, 48, folder + "/bmp00911.png")) {
        std::fprintf(stderr, "a bitmap could not be written\n");
        return 1;
    }
    return 0;
}
