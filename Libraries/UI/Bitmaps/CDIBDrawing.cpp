// Software drawing on CDIB: the anti-aliased point, vertical and horizontal
// bars, and straight lines of any direction.

#include <algorithm>
#include <cmath>

#include "Libraries/UI/Bitmaps/CDIB.h"

namespace {

// Coordinates far outside any bitmap are pulled in before they become ints;
// what lies outside is cut anyway.
constexpr float kCoordinateLimit = 1 << 24;

// Holds a coordinate to ±2^24, so the floor or ceil results cast to int64_t below stay small.
float clampCoordinate(float v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// Length of the common part of [a0, a1] and [b0, b1], or 0 when they do not meet; overlap(2, 3,
// 2.5, 4) is 0.5.
float overlap(float a0, float a1, float b0, float b1) { return std::max(0.0f, std::min(a1, b1) - std::max(a0, b0)); }

// Moves old towards colour by k / 65536, with k in 0..65536. A k of 65536 gives colour itself, and
// old 0, colour 255, k 32768 gives (32768 * 255) >> 16 = 127. The shift rounds down, also when
// colour is below old.
unsigned char blendTowards(unsigned char old, int colour, int k)
{
    return static_cast<unsigned char>(old + ((k * (colour - old)) >> 16));
}

// Corners are kept in double for the clipping and area arithmetic.
struct Point2 {
    double x, y;
};

// A convex polygon (at most 8 corners here) cut to the half-plane where
// side(p) >= 0; one pass over its corners.
template <typename Side>
int clipPolygon(const Point2* in, int count, Point2* out, Side side)
{
    // The output can hold one more corner than the input, because a convex polygon cut by one line
    // gains at most one corner. An empty input gives 0 without reading in.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Point2& a = in[i];
        const Point2& b = in[(i + 1) % count];
        const double sa = side(a), sb = side(b);
        // A corner exactly on the line (side 0) counts as inside and is kept.
        if (sa >= 0) out[n++] = a;
        if ((sa >= 0) != (sb >= 0)) {
            // side is linear along the edge, so t = sa / (sa - sb) is where it reaches 0; sa 2 and
            // sb -1 give t = 2/3. The signs differ here, so the divisor is never 0.
            const double t = sa / (sa - sb);
            out[n++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        }
    }
    return n;
}

// The polygon cut to the box [x0, x1] x [y0, y1]: four passes.
int clipToBox(const Point2* polygon, int count, double x0, double y0, double x1, double y1, Point2* out)
{
    // a and b take turns as input and output of the four passes. Each pass adds at most one
    // corner, so 12 entries cover an 8-corner input.
    Point2 a[12], b[12];
    int n = clipPolygon(polygon, count, a, [&](const Point2& p) { return p.x - x0; });
    n = clipPolygon(a, n, b, [&](const Point2& p) { return x1 - p.x; });
    n = clipPolygon(b, n, a, [&](const Point2& p) { return p.y - y0; });
    n = clipPolygon(a, n, out, [&](const Point2& p) { return y1 - p.y; });
    return n;
}

// Shoelace formula. The absolute value makes the result the same for either winding, so the unit
// square gives 1 either way round.
double polygonArea(const Point2* p, int n)
{
    double twice = 0;
    for (int i = 0; i < n; ++i) twice += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return std::fabs(twice) / 2;
}

}  // namespace

// Spreads one point over the 2 by 2 pixels around it with bilinear weights. Each cover sets how
// much the old channel is dimmed under its weight: 255 gives an ordinary mix, and 0 adds the
// colour on top of the unchanged pixel.
void CDIB::plotSmoothPoint(float x, float y, int red, int green, int blue, int redCover, int greenCover, int blueCover)
{
    if (!pixels || !std::isfinite(x) || !std::isfinite(y)) return;
    // Points below the bitmap are drawn on its bottom edge.
    y = std::min(y, static_cast<float>(height - 2));
    // The point needs a pixel to its right and one below, so x and y must stay under width - 1 and
    // height - 1.
    if (x < 0 || y < 0 || x >= static_cast<float>(width - 1) || y >= static_cast<float>(height - 1)) return;
    const int64_t px = static_cast<int64_t>(std::floor(x)), py = static_cast<int64_t>(std::floor(y));
    const float fx = x - static_cast<float>(px), fy = y - static_cast<float>(py);
    // The weights sum to 1. For x 10.25 and y 5.5, fx is 0.25 and fy is 0.5, giving 0.375, 0.125,
    // 0.375 and 0.125 for the pixel, its right neighbour, the one below and the one below right.
    const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    // Pixels are 4 bytes wide; rowBytes steps to the next row.
    const int64_t offsets[4] = {0, 4, rowBytes, rowBytes + 4};
    // Channels are stored blue, green, red in bytes 0..2 of each pixel; the fourth byte is not
    // written here.
    const int colours[3] = {blue, green, red};
    const int covers[3] = {blueCover, greenCover, redCover};
    unsigned char* origin = pixels + py * rowBytes + px * 4;
    for (int i = 0; i < 4; i++) {
        unsigned char* p = origin + offsets[i];
        for (int c = 0; c < 3; c++) {
            // new = w * colour + (1 - cover / 255 * w) * old. It is clamped to 0..255 because a
            // low cover can push it past 255.
            const float mixed = weights[i] * static_cast<float>(colours[c]) +
                                (1 - static_cast<float>(covers[c]) / 255.0f * weights[i]) * static_cast<float>(p[c]);
            p[c] = static_cast<unsigned char>(std::clamp(mixed, 0.0f, 255.0f));
        }
    }
    markChanged();
}

// Draws a vertical bar barWidth wide, centred on x, from yTop to yBottom. Each pixel is blended by
// the part of it the bar covers, times alpha.
void CDIB::drawSmoothLine(int red, int green, int blue, float x, float yTop, float yBottom, float barWidth, float alpha)
{
    if (!pixels || width <= 0 || height <= 0) return;
    if (!std::isfinite(x) || !std::isfinite(yTop) || !std::isfinite(yBottom) || !std::isfinite(barWidth) ||
        !std::isfinite(alpha)) {
        return;
    }
    x = clampCoordinate(x);
    yTop = clampCoordinate(yTop);
    yBottom = clampCoordinate(yBottom);
    barWidth = std::clamp(barWidth, 0.0f, kCoordinateLimit);
    alpha = std::clamp(alpha, 0.0f, 1.0f);

    // The rows touched run from top up to bottom, exclusive: yTop 2.5 and yBottom 6.2 give rows 2
    // to 6.
    const int64_t top = static_cast<int64_t>(std::floor(yTop)), bottom = static_cast<int64_t>(std::ceil(yBottom));
    const float left = x - barWidth / 2, right = x + barWidth / 2;
    // The last column is width - 1: a bar at the right edge must not reach
    // into the next row.
    const int64_t firstColumn = std::max<int64_t>(0, static_cast<int64_t>(std::floor(left)));
    const int64_t lastColumn = std::min<int64_t>(width - 1, static_cast<int64_t>(std::ceil(right)) - 1);
    // A bar lying wholly left or right of the bitmap ends here.
    if (firstColumn > lastColumn) return;
    const int colours[3] = {blue, green, red};

    // Gives pixel coverage in 1/65536 units. Column 3, against a bar from 3.25 to 4.75, in a row
    // the bar spans fully, at alpha 1, gives 0.75 * 65536 = 49152.
    auto coverageK = [&](int64_t column, int64_t row) {
        const float c = static_cast<float>(column), r = static_cast<float>(row);
        const float area = overlap(c, c + 1, left, right) * overlap(r, r + 1, yTop, yBottom);
        return static_cast<int>(area * alpha * 65536.0f);
    };
    // Edge rows: full coverage writes the colour itself.
    auto drawEdgeRow = [&](int64_t row) {
        // Edge rows may lie outside the bitmap and are skipped there. Every pixel written is made
        // opaque.
        if (row < 0 || row >= height) return;
        unsigned char* p = pixels + row * rowBytes;
        for (int64_t column = firstColumn; column <= lastColumn; column++) {
            const int k = coverageK(column, row);
            unsigned char* px = p + column * 4;
            for (int c = 0; c < 3; c++) {
                px[c] = k == 65536 ? static_cast<unsigned char>(colours[c]) : blendTowards(px[c], colours[c], k);
            }
            px[3] = 255;
        }
    };

    // top < bottom means there is at least one row, and a single row is drawn only here. bottom ==
    // top + 2 is the two-row case. Three or more rows go to the middle loop and its own last row.
    if (top < bottom) drawEdgeRow(top);
    if (top + 1 < bottom && top + 2 >= bottom) drawEdgeRow(top + 1);  // two rows: the second is the last
    if (top + 2 < bottom) {
        // The second row's coverage stands for every middle row.
        const int64_t firstMiddle = std::max<int64_t>(top + 1, 0), endMiddle = std::min<int64_t>(height, bottom - 1);
        for (int64_t column = firstColumn; column <= lastColumn; column++) {
            const int k = coverageK(column, top + 1);
            for (int64_t row = firstMiddle; row < endMiddle; row++) {
                unsigned char* px = pixels + row * rowBytes + column * 4;
                for (int c = 0; c < 3; c++) px[c] = blendTowards(px[c], colours[c], k);
                px[3] = 255;
            }
        }
        drawEdgeRow(bottom - 1);
    }
    markChanged();
}

// Draws a horizontal band from x0 to x1 (in either order), thickness high and centred on y. It
// uses the same area coverage as drawSmoothLine, but works it out for every pixel.
void CDIB::drawSmoothHorizontalLine(int red, int green, int blue, float x0, float x1, float y, float thickness,
                                    float opacity)
{
    if (!pixels || width <= 0 || height <= 0) return;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y) || !std::isfinite(thickness) ||
        !std::isfinite(opacity)) {
        return;
    }
    const float left = clampCoordinate(std::min(x0, x1)), right = clampCoordinate(std::max(x0, x1));
    thickness = std::clamp(thickness, 0.0f, kCoordinateLimit);
    const float top = clampCoordinate(y - thickness / 2), bottom = clampCoordinate(y + thickness / 2);
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    // These are the rows and columns the band touches, held to the bitmap; an empty range skips
    // the loops.
    const int64_t firstRow = std::max<int64_t>(0, static_cast<int64_t>(std::floor(top)));
    const int64_t lastRow = std::min<int64_t>(height - 1, static_cast<int64_t>(std::ceil(bottom)) - 1);
    const int64_t firstColumn = std::max<int64_t>(0, static_cast<int64_t>(std::floor(left)));
    const int64_t lastColumn = std::min<int64_t>(width - 1, static_cast<int64_t>(std::ceil(right)) - 1);
    const int colours[3] = {blue, green, red};
    for (int64_t row = firstRow; row <= lastRow; row++) {
        const float rowCover = overlap(float(row), float(row + 1), top, bottom);
        unsigned char* p = pixels + row * rowBytes;
        for (int64_t column = firstColumn; column <= lastColumn; column++) {
            const float area = rowCover * overlap(float(column), float(column + 1), left, right);
            // A k reaching 65536 (full coverage at opacity 1) writes the colour itself.
            const int k = static_cast<int>(area * opacity * 65536.0f);
            unsigned char* px = p + column * 4;
            for (int c = 0; c < 3; c++)
                px[c] = k >= 65536 ? static_cast<unsigned char>(colours[c]) : blendTowards(px[c], colours[c], k);
            px[3] = 255;
        }
    }
    markChanged();
}

// Draws a line of any slope as a rectangle lineWidth wide around the segment. Vertical and
// horizontal lines go to the bar functions; the rest are filled with each pixel's exact covered
// area.
void CDIB::drawSmoothSegment(int red, int green, int blue, float x0, float y0, float x1, float y1, float lineWidth,
                             float opacity)
{
    if (!pixels || width <= 0 || height <= 0) return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
        !std::isfinite(lineWidth) || !std::isfinite(opacity))
        return;
    // Ordering the ends by y lets the bar functions take them as top and bottom.
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    if (x0 == x1) return drawSmoothLine(red, green, blue, x0, y0, y1, lineWidth, opacity);
    if (y0 == y1) return drawSmoothHorizontalLine(red, green, blue, x0, x1, y0, lineWidth, opacity);
    x0 = clampCoordinate(x0), y0 = clampCoordinate(y0), x1 = clampCoordinate(x1), y1 = clampCoordinate(y1);
    lineWidth = std::clamp(lineWidth, 0.0f, kCoordinateLimit);
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    // The rectangle of the line's width around the segment.
    const double dx = double(x1) - x0, dy = double(y1) - y0, length = std::hypot(dx, dy);
    // (nx, ny) is the normal at half the width. From (0, 0) to (3, 4) with width 2, the length is
    // 5 and the normal is (-0.8, 0.6).
    const double nx = -dy / length * lineWidth / 2, ny = dx / length * lineWidth / 2;
    const Point2 band[4] = {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}};
    double top = band[0].y, bottom = band[0].y;
    // top and bottom are the band's highest and lowest y, and they give the rows to visit.
    for (const Point2& p : band) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    const int64_t firstRow = std::max<int64_t>(0, int64_t(std::floor(top)));
    const int64_t lastRow = std::min<int64_t>(height - 1, int64_t(std::ceil(bottom)) - 1);
    const int colours[3] = {blue, green, red};
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        // The part of the band inside this row gives the columns to visit.
        Point2 strip[12];
        // The x limits are the coordinate clamp, so this cuts the band to the row only.
        const int n = clipToBox(band, 4, -kCoordinateLimit, double(row), kCoordinateLimit, double(row + 1), strip);
        // Fewer than 3 corners means the band only grazes the row.
        if (n < 3) continue;
        double left = strip[0].x, right = strip[0].x;
        // The strip's x extent gives the columns to visit in this row.
        for (int i = 1; i < n; ++i) left = std::min(left, strip[i].x), right = std::max(right, strip[i].x);
        const int64_t firstColumn = std::max<int64_t>(0, int64_t(std::floor(left)));
        const int64_t lastColumn = std::min<int64_t>(width - 1, int64_t(std::ceil(right)) - 1);
        unsigned char* p = pixels + row * rowBytes;
        for (int64_t column = firstColumn; column <= lastColumn; ++column) {
            Point2 cell[12];
            // This is the strip cut to one pixel. Its area is that pixel's coverage, capped at 1
            // below.
            const int m = clipToBox(strip, n, double(column), double(row), double(column + 1), double(row + 1), cell);
            if (m < 3) continue;
            const int k = static_cast<int>(std::min(1.0, polygonArea(cell, m)) * opacity * 65536.0);
            unsigned char* px = p + column * 4;
            for (int c = 0; c < 3; c++)
                px[c] = k >= 65536 ? static_cast<unsigned char>(colours[c]) : blendTowards(px[c], colours[c], k);
            px[3] = 255;
        }
    }
    markChanged();
}
