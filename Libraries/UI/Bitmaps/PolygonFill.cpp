/*
 * Fills polygons into a CDIB with exact per-pixel coverage, and builds the outlines of rounded
 * rectangles and circles to fill. fillPolygonAntialiased takes each pixel row in turn and cuts
 * every edge to the row. Per column, it adds up the signed part of the column each edge leaves to
 * its left, and the summed area times opacity blends the colour in. The shape builders make flat
 * x, y lists and turn a border or ring into a hole by appending a reversed inner contour; the
 * bitmap builders allocate a scaled CDIB for the fill.
 */
#include "Libraries/UI/Bitmaps/PolygonFill.h"

#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/CDIB.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Segment {
    double xTop, yTop, xBottom, yBottom;  // yTop < yBottom; sign: +1 downwards
    double sign;
};

// The integral of clamp(u, 0, 1).
double clampIntegral(double u)
{
    // F(u) with F(0) = 0: it is 0 for u <= 0, u² / 2 up to 1, then u - 0.5. F(0.5) is 0.125 and
    // F(2) is 1.5.
    if (u <= 0) return 0;
    if (u <= 1) return u * u / 2;
    return u - 0.5;
}

// The signed area, between the segment and the column [x, x + 1), that the
// segment adds: the integral of clamp(x(y) - x, 0, 1) over its height.
double columnArea(const Segment& s, double x)
{
    double dy = s.yBottom - s.yTop;
    double ua = s.xTop - x, ub = s.xBottom - x;
    // x(y) is linear, so the mean of the clamp over the height is (F(ub) - F(ua)) / (ub - ua). A
    // vertical edge (ua == ub) takes the clamp itself, since that quotient would divide by 0. A
    // vertical edge at x 3.25 gives 0.25 in column 3.
    double value = ua == ub ? std::clamp(ua, 0.0, 1.0) : (clampIntegral(ub) - clampIntegral(ua)) / (ub - ua);
    // Summed with their signs over all the edges of a closed contour, these give the pixel's
    // covered area.
    return s.sign * dy * value;
}

// Coverage is in 1/65536 units. A coverage of at most 256 leaves the pixel as it is; 65536 or more
// writes the opaque colour.
void blendPixel(unsigned char* p, int red, int green, int blue, long coverage)
{
    if (coverage <= 256) return;
    if (coverage >= 65536) {
        p[0] = uint8_t(blue);
        p[1] = uint8_t(green);
        p[2] = uint8_t(red);
        p[3] = 255;
        return;
    }
    long rest = 65536 - coverage;
    // Each term is divided on its own.
    p[0] = uint8_t(blue * coverage / 65536 + p[0] * rest / 65536);
    p[1] = uint8_t(green * coverage / 65536 + p[1] * rest / 65536);
    p[2] = uint8_t(red * coverage / 65536 + p[2] * rest / 65536);
    // Alpha adds (coverage - 1) / 256 to the old alpha scaled by the rest, so coverage 32768 over
    // alpha 0 gives 127.
    p[3] = uint8_t((coverage - 1) / 256 + p[3] * rest / 65536);
}

using Points = std::vector<float>;

// Points is a flat list of x, y pairs.
void add(Points& points, double x, double y)
{
    points.push_back(float(x));
    points.push_back(float(y));
}

// The rounded-rectangle contour, clockwise from the top left.
Points roundedContour(int flags, double width, double height, double r, double shift)
{
    Points points;
    // Each corner adds 8 points along a quarter arc, with t going from 0 to π/2 in 7 steps, each
    // point moved by shift.
    auto corner = [&](auto&& point) {
        for (int i = 0; i <= 7; ++i) {
            double t = i * (std::numbers::pi / 2) / 7;
            auto [x, y] = point(std::cos(t), std::sin(t));
            add(points, x + shift, y + shift);
        }
    };
    // Bit 1 of flags rounds the two top corners and bit 2 the two bottom ones; otherwise those
    // corners are square. The top-left arc runs from (0, r) to (r, 0), so the points go clockwise
    // on screen.
    if (flags & 1) {
        corner([&](double c, double s) { return std::pair{(1 - c) * r, (1 - s) * r}; });
        corner([&](double c, double s) { return std::pair{width - (1 - s) * r, (1 - c) * r}; });
    } else {
        add(points, shift, shift);
        add(points, width + shift, shift);
    }
    if (flags & 2) {
        corner([&](double c, double s) { return std::pair{width - (1 - c) * r, height - (1 - s) * r}; });
        corner([&](double c, double s) { return std::pair{(1 - s) * r, height - (1 - c) * r}; });
    } else {
        add(points, width + shift, height + shift);
        add(points, shift, height + shift);
    }
    return points;
}

// Appends the contour reversed, with its first point repeated at the end.
void appendReversed(Points& to, const Points& contour)
{
    // first marks where the reversed contour starts. to[first] is the contour's last point, and it
    // is repeated after the walk back.
    size_t first = to.size();
    // Walks the pairs from the last to the first; the test i >= 2 stops before i could wrap below
    // 0.
    for (size_t i = contour.size(); i >= 2; i -= 2) add(to, contour[i - 2], contour[i - 1]);
    add(to, to[first], to[first + 1]);
}

// A circle of radius r as four quarter arcs of 128 points, in the square
// from shift to shift + 2r.
Points circleContour(double r, double shift)
{
    // Each quarter includes both its ends, since i / 127 reaches π/2. So each point where two
    // quarters meet appears twice, which makes a zero-length edge that the fill skips as
    // horizontal.
    Points points;
    for (int quarter = 0; quarter < 4; ++quarter)
        for (int i = 0; i < 128; ++i) {
            double t = quarter * std::numbers::pi / 2 + i * (std::numbers::pi / 2) / 127;
            add(points, shift + r + r * std::cos(t), shift + r + r * std::sin(t));
        }
    return points;
}

}  // namespace

void fillPolygonAntialiased(CDIB* bitmap, const float* points, int count, int red, int green, int blue, float opacity)
{
    // count is the number of x, y pairs in points, and fewer than 3 draws nothing. The rows to
    // fill come from the y extent, held to the bitmap.
    if (!bitmap || !bitmap->pixels || !points || count < 3) return;
    double minY = points[1], maxY = points[1];
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, double(points[2 * i + 1]));
        maxY = std::max(maxY, double(points[2 * i + 1]));
    }
    if (!std::isfinite(minY) || !std::isfinite(maxY)) return;
    int64_t rowStart = std::max<int64_t>(0, int64_t(std::floor(minY)));
    int64_t rowEnd = std::min<int64_t>(bitmap->height, int64_t(std::ceil(maxY)));
    std::vector<Segment> band;
    for (int64_t row = rowStart; row < rowEnd; ++row) {
        double top = double(row), bottom = top + 1;
        band.clear();
        double minX = 1e300, maxX = -1e300;
        for (int i = 0; i < count; ++i) {
            // Each edge runs from the previous point to this one, with the last joining back to
            // the first, so a contour need not repeat its first point.
            int prev = (i + count - 1) % count;
            double x0 = points[2 * prev], y0 = points[2 * prev + 1];
            double x1 = points[2 * i], y1 = points[2 * i + 1];
            if (y0 == y1) continue;  // horizontal edges add no area
            double sign = y1 > y0 ? 1 : -1;
            if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
            // Edges that miss the row are skipped. The rest are cut to the row, with x found along
            // the slope at the cut heights.
            if (y1 <= top || y0 >= bottom) continue;
            double slope = (x1 - x0) / (y1 - y0);
            double ya = std::max(y0, top), yb = std::min(y1, bottom);
            Segment s{x0 + (ya - y0) * slope, ya, x0 + (yb - y0) * slope, yb, sign};
            minX = std::min({minX, s.xTop, s.xBottom});
            maxX = std::max({maxX, s.xTop, s.xBottom});
            band.push_back(s);
        }
        // A row that no edge crosses is left alone.
        if (band.empty() || !std::isfinite(minX) || !std::isfinite(maxX)) continue;
        int64_t columnStart = std::max<int64_t>(0, int64_t(std::floor(minX)));
        // Columns run from floor(minX) to ceil(maxX), so minX 2.3 and maxX 5.7 visit columns 2 to
        // 6.
        int64_t columnEnd = std::min<int64_t>(bitmap->width, int64_t(std::ceil(maxX)) + 1);
        unsigned char* rowPixels = bitmap->pixels + row * bitmap->rowBytes;
        for (int64_t column = columnStart; column < columnEnd; ++column) {
            double area = 0;
            for (const Segment& s : band) area += columnArea(s, double(column));
            // The absolute value lets either winding fill, and opacity scales the capped area.
            long coverage = long(std::min(1.0, std::fabs(area)) * opacity * 65536);
            blendPixel(rowPixels + column * 4, red, green, blue, coverage);
        }
    }
    bitmap->markChanged();
}

void fillRoundedRectPolygon(CDIB* bitmap, int red, int green, int blue, int flags, int border, float width,
                            float height, float radius, float offset, float opacity)
{
    Points points = roundedContour(flags, width, height, radius, offset);
    // With a border, the outer contour is closed by repeating its first point. The inner contour,
    // smaller by border on each side and moved in by border, is then appended reversed, so its
    // opposite winding cancels the middle and leaves a ring. Width 100 and border 2 give an inner
    // contour 96 wide at offset + 2, with the same radius.
    if (border > 0) {
        add(points, points[0], points[1]);
        Points inner = roundedContour(flags, width - 2.0 * border, height - 2.0 * border, radius, border + offset);
        appendReversed(points, inner);
    }
    fillPolygonAntialiased(bitmap, points.data(), int(points.size() / 2), red, green, blue, opacity);
}

CDIB* createRoundedOutlineBitmap(CDrawContext* context, uint32_t colour, float width, float height, float radius)
{
    // Sizes are in points times the backing scale, and pixelRatio is that scale truncated.
    float s = getBackingScale(context);
    int pixelRatio = int(s);
    auto* bitmap = new CDIB(int64_t(std::ceil(width + 1) * s), int64_t(std::ceil(height + 1) * s), true);
    bitmap->drawScale = s;
    // m is the outer radius in pixels, half a pixelRatio larger than radius * s, and shift centres
    // the circle across the width. Scale 2, radius 5 and width 20 give m 11 and shift 9: a circle
    // over 9..31 in a bitmap 42 pixels wide.
    double m = radius * s + pixelRatio / 2.0;
    double shift = (width * s - 2 * m) / 2;
    Points points = circleContour(m, shift);
    // A scale of 1 or more cuts out a hole on the same centre with a radius pixelRatio smaller,
    // leaving a ring pixelRatio thick.
    if (pixelRatio >= 1) {
        add(points, points[0], points[1]);
        appendReversed(points, circleContour(m - pixelRatio, shift + pixelRatio));
    }
    // The packed colour is read with red in the low byte. Its top byte is not used, and the ring
    // is drawn at full opacity.
    fillPolygonAntialiased(bitmap, points.data(), int(points.size() / 2), int(colour & 255), int(colour >> 8 & 255),
                           int(colour >> 16 & 255), 1.0f);
    return bitmap;
}

CDIB* createCornerRoundedBitmap(CDrawContext* context, uint32_t colour, float width, float height, float radius)
{
    // The negated tests also turn away NaN sizes.
    if (!(width > 0) || !(height > 0)) return nullptr;
    float s = getBackingScale(context);
    auto* bitmap = new CDIB(int64_t(width * s + 1), int64_t(height * s + 1), true);
    bitmap->drawScale = s;
    double r = radius * s, w = width * s, h = height * s;
    Points points;
    // Only the top-left corner is rounded. The outline is an arc from (0, r) to (r, 0), then
    // straight lines to the other three corners.
    for (int i = 0; i <= 7; ++i) {
        double t = i * (std::numbers::pi / 2) / 7;
        add(points, (1 - std::cos(t)) * r, (1 - std::sin(t)) * r);
    }
    add(points, w, 0);
    add(points, w, h);
    add(points, 0, h);
    uint32_t alpha = colour >> 24;
    // An alpha byte of 0 counts as opaque, and 128 gives about 0.5 opacity.
    fillPolygonAntialiased(bitmap, points.data(), int(points.size() / 2), int(colour & 255), int(colour >> 8 & 255),
                           int(colour >> 16 & 255), alpha ? float(alpha) / 255 : 1.0f);
    return bitmap;
}
