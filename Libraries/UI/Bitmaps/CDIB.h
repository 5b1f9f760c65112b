#pragma once
// The framework's 32-bit bitmap: pixels the processor draws into before they
// are shown (as a texture, or by the kit). Pixels are 4 bytes in memory order
// blue, green, red, alpha; bitmaps with alpha hold premultiplied colour.
// Every operation that changes pixels sets `changed`, so that the texture
// cache uploads them again.

#include "Platform/kit/CBitmap.h"

#include <cstdint>

// A kit bitmap, so views take it as background or handle.
class CDIB : public CBitmap {
public:
    // A zeroed (transparent black) bitmap; without alpha it is opaque and
    // its alpha bytes are ignored.
    CDIB(int64_t width, int64_t height, bool withAlpha);
    // The bundle bitmap of the resource id (bitmapResourceName), colour
    // premultiplied; without pixels when it is missing or cannot be decoded.
    explicit CDIB(int resourceId);
    // A bitmap in one colour (0x..RRGGBB, top byte ignored) whose alpha is
    // the coverage mask of width x height bytes, row after row.
    static CDIB* fromAlphaMask(const unsigned char* mask, int64_t width, int64_t height, uint32_t colour);
    ~CDIB() override;
    CCoord getWidth() const override { return CCoord(width); }
    CCoord getHeight() const override { return CCoord(height); }
    // Offered to the OpenGL layer's bitmap hook first while OpenGL is on.
    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = {}) override;
    bool copyPixels(std::vector<uint32_t>& argb) const override;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // Stores the buffer kind and the alpha kind, allocates zeroed pixels.
    // Sizes that are negative or larger than kMaxPixelBytes, and failed
    // allocations, leave the bitmap without pixels ("Memory not allocated!"
    // on standard error); drawing on it then does nothing.
    void allocPixels(int64_t bufferKind, uint32_t alphaKind);

    // A bilinear anti-aliased point: each of the four pixels around (x, y)
    // gets weight x colour + (1 - cover / 255 x weight) x old, per channel.
    // Points with negative coordinates, at the right or bottom edge, or not
    // finite are not drawn; y is first limited to height - 2.
    void plotSmoothPoint(float x, float y, int red, int green, int blue, int redCover, int greenCover, int blueCover);
    // An anti-aliased vertical bar centred on x, width wide, from yTop to
    // yBottom, blended with alpha 0-1; cut to the bitmap.
    void drawSmoothLine(int red, int green, int blue, float x, float yTop, float yBottom, float width, float alpha);
    // Its companion along x: a band thickness high centred on y between x0
    // and x1 (either order); each pixel takes its covered fraction times
    // opacity, fully covered pixels the colour itself; alpha becomes 255.
    void drawSmoothHorizontalLine(int red, int green, int blue, float x0, float x1, float y, float thickness,
                                  float opacity);
    // An anti-aliased straight line of any direction, lineWidth wide: the
    // two bars above for upright and level lines, else each pixel takes the
    // fraction of it that the line's rectangle covers, times opacity, as the
    // horizontal bar blends; cut to the bitmap.
    void drawSmoothSegment(int red, int green, int blue, float x0, float y0, float x1, float y1, float lineWidth,
                           float opacity);

    void markChanged() { changed = 1; }

    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitmapInfo = 0;  // alpha kind plus 32-bit little-endian byte order
    int32_t changed = 0;
    unsigned char* pixels = nullptr;
    int64_t rowBytes = 0;
    int64_t bufferKind = 0;  // 1 made in memory, 0 loaded from a resource
    float drawScale = 1.0f;
    unsigned char snapHorizontally = 0;
    unsigned char snapVertically = 0;
    unsigned char opaque = 0;
};

// Alpha kinds: premultiplied alpha first, and alpha skipped (opaque).
constexpr uint32_t kAlphaPremultipliedFirst = 2;
constexpr uint32_t kAlphaNoneSkipFirst = 6;
constexpr uint32_t kByteOrder32Little = 2 << 12;
constexpr int64_t kMaxPixelBytes = int64_t{1} << 30;
