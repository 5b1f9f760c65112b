#pragma once
// Conversions between red, green, blue and hue, saturation, value. Red,
// green, blue, saturation and value are 0..1; hue is in degrees 0..360.
// Packed colours here are in the kit's byte order: red in the low byte.

#include <cstdint>

struct HsvColour {
    float hue = 0;
    float saturation = 0;
    float value = 0;
};
struct RgbColour {
    float red = 0;
    float green = 0;
    float blue = 0;
};

HsvColour rgbToHsv(float red, float green, float blue);
HsvColour packedColourToHsv(uint32_t colour);
RgbColour hsvToRgb(float hue, float saturation, float value);
// The colour with red in the low byte, then green and blue; alpha byte 0.
// Saturation and value past 0..1 count as the nearer end, a hue past
// 0..360 goes round; NaN in any part (or an endless hue) gives black.
uint32_t hsvToPackedColour(float hue, float saturation, float value);
// A colour written 0xRRGGBB (as layouts write them) as an opaque packed colour.
constexpr uint32_t kitWordFromRgb(uint32_t rgb)
{
    return 0xff000000u | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff);
}
// Multiplies the four components of a float colour in place.
void scaleColour(float colour[4], float factor);
