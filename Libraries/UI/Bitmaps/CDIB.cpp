/*
 * Creates, loads and converts 32-bit bitmaps whose pixel buffer is sized and zeroed by
 * allocPixels. Resource bitmaps are decoded as RGBA, then swapped into blue, green, red, alpha
 * order and premultiplied. fromAlphaMask builds a one-colour bitmap with alpha from a mask.
 * copyPixels hands the rows back as 0xAARRGGBB words.
 */
#include "Libraries/UI/Bitmaps/CDIB.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Libraries/UI/Bitmaps/StbImage.h"
#include "Platform/os/BundleResources.h"

CDIB::CDIB(int64_t width, int64_t height, bool withAlpha) : CBitmap(0, 0), width(width), height(height), opaque(!withAlpha)
{
    // Bitmaps without alpha store the skip-alpha kind, and the opaque flag makes copyPixels force
    // their alpha.
    allocPixels(1, withAlpha ? kAlphaPremultipliedFirst : kAlphaNoneSkipFirst);
}

CDIB::CDIB(int resourceId) : CBitmap(0, 0)
{
    char* data = nullptr;
    long size = 0;
    if (!readBundleResource(bitmapResourceName(resourceId).c_str(), "png", &data, &size)) return;
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba =
        stbi_load_from_memory(reinterpret_cast<unsigned char*>(data), static_cast<int>(size), &w, &h, &channels, 4);
    std::free(data);
    if (!rgba) return;
    width = w;
    height = h;
    allocPixels(0, kAlphaPremultipliedFirst);
    if (pixels) {
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        for (size_t i = 0; i < count; i++) {
            const unsigned char* in = rgba + i * 4;
            unsigned char* out = pixels + i * 4;
            const unsigned a = in[3];
            // Swaps red and blue and premultiplies with rounding: red 255 at alpha 128 stores 128
            // in byte 2.
            out[0] = static_cast<unsigned char>((in[2] * a + 127) / 255);
            out[1] = static_cast<unsigned char>((in[1] * a + 127) / 255);
            out[2] = static_cast<unsigned char>((in[0] * a + 127) / 255);
            out[3] = static_cast<unsigned char>(a);
        }
    }
    stbi_image_free(rgba);
}

CDIB* CDIB::fromAlphaMask(const unsigned char* mask, int64_t width, int64_t height, uint32_t colour)
{
    CDIB* bitmap = new CDIB(width, height, true);
    if (!bitmap->pixels || !mask) return bitmap;
    const uint32_t blue = colour & 0xFF, green = (colour >> 8) & 0xFF, red = (colour >> 16) & 0xFF;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; i++) {
        const uint32_t v = mask[i];
        unsigned char* p = bitmap->pixels + i * 4;
        // Each channel is scaled by the mask value; full coverage of 255 in colour 255 gives 254
        // because of the shift.
        p[0] = static_cast<unsigned char>(v * blue >> 8);
        p[1] = static_cast<unsigned char>(v * green >> 8);
        p[2] = static_cast<unsigned char>(v * red >> 8);
        p[3] = static_cast<unsigned char>(v);
    }
    bitmap->markChanged();
    return bitmap;
}

CDIB::~CDIB() { std::free(pixels); }

void CDIB::allocPixels(int64_t kind, uint32_t alphaKind)
{
    markChanged();
    bufferKind = kind;
    bitmapInfo = alphaKind | kByteOrder32Little;
    std::free(pixels);
    pixels = nullptr;
    rowBytes = width >= 0 ? width * 4 : 0;
    // The size check divides instead of multiplying, so a huge width times height cannot overflow
    // before it is compared with kMaxPixelBytes.
    const bool sized = width >= 0 && height >= 0 && (height == 0 || rowBytes <= kMaxPixelBytes / height);
    if (sized && rowBytes * height > 0) {
        pixels = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(rowBytes * height), 1));
    }
    // A valid empty size has no pixels and prints nothing.
    if (!pixels && (!sized || rowBytes * height > 0)) std::fprintf(stderr, "Memory not allocated!\n");
}

// Memory order blue, green, red, alpha is a little-endian 0xAARRGGBB word.
bool CDIB::copyPixels(std::vector<uint32_t>& argb) const
{
    if (!pixels || width <= 0 || height <= 0) return false;
    // Copied row by row at rowBytes, in the word order the comment above gives.
    argb.resize(size_t(width * height));
    for (int64_t y = 0; y < height; ++y)
        std::memcpy(argb.data() + y * width, pixels + y * rowBytes, size_t(width) * 4);
    // Alpha bytes of an opaque bitmap are ignored, so they are set to 255 here.
    if (opaque)
        for (uint32_t& word : argb) word |= 0xff000000u;
    return true;
}
