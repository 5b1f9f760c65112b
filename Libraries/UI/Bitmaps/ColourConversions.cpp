/*
 * Converts colours between red, green, blue and hue, saturation, value, and between packed 32-bit
 * colours and those float forms. rgbToHsv and hsvToRgb do the arithmetic. The packed helpers
 * unpack or pack the bytes around them, red lowest, and hsvToPackedColour first brings its inputs
 * into range.
 */
#include "Libraries/UI/Bitmaps/ColourConversions.h"

#include <algorithm>
#include <cmath>

HsvColour rgbToHsv(float r, float g, float b)
{
    float max = std::max({r, g, b});
    float min = std::min({r, g, b});
    HsvColour hsv;
    hsv.value = max;
    // Black gets saturation 0.
    hsv.saturation = max == 0 ? 0 : 1 - min / max;
    // Greys have no hue and keep hue 0.
    if (min == max) return hsv;
    // k turns the channel difference into degrees within a 60-degree sector: r 1, g 0.5, b 0 gives
    // k 60 and hue 30.
    float k = 60 / (max - min);
    if (r == max)
        hsv.hue = (g - b) * k;
    else if (g == max)
        hsv.hue = (b - r) * k + 120;
    else
        hsv.hue = (r - g) * k + 240;
    // Red-led colours with b above g come out negative; r 1, g 0, b 0.5 gives -30, which becomes
    // 330.
    if (hsv.hue < 0) hsv.hue += 360;
    return hsv;
}

HsvColour packedColourToHsv(uint32_t colour)
{
    return rgbToHsv(float(colour & 255) / 255, float(colour >> 8 & 255) / 255, float(colour >> 16 & 255) / 255);
}

RgbColour hsvToRgb(float h, float s, float v)
{
    if (s == 0) return {v, v, v};
    // sector is which sixth of the circle the hue lies in, and f is the position inside it; h 90
    // gives sector 1 and f 0.5.
    float sector = std::floor(h / 60);
    float f = h / 60 - sector;
    float p = (1 - s) * v;
    float q = (1 - f * s) * v;
    float t = (1 - (1 - f) * s) * v;
    // Sector 5, and any other outside 0..4, takes the last case.
    switch (int(sector)) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

uint32_t hsvToPackedColour(float h, float s, float v)
{
    // Each byte stays in its place: saturation and value are held to 0..1,
    // the hue goes round the circle, and a part that is not a number (or an
    // endless hue) gives black.
    if (!std::isfinite(h) || std::isnan(s) || std::isnan(v)) return 0;
    h = std::fmod(h, 360.0f);
    if (h < 0) h += 360;
    if (h >= 360) h = 0;
    RgbColour c = hsvToRgb(h, std::clamp(s, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f));
    // Each channel is truncated, not rounded, so 0.999 * 255 = 254.7 gives 254. The alpha byte
    // stays 0.
    return uint32_t(int(c.red * 255)) | uint32_t(int(c.green * 255)) << 8 | uint32_t(int(c.blue * 255)) << 16;
}

void scaleColour(float colour[4], float factor)
{
    for (int i = 0; i < 4; ++i) colour[i] *= factor;
}
