/*
 * Maps values to image indices in vertical bitmap strips and back, and counts the images a bitmap
 * holds.
 */
#include "Platform/kit/BitmapStrips.h"

#include "Platform/kit/CBitmap.h"

#include <algorithm>
#include <cmath>

int32_t stripImageOf(float value, float low, float high, int32_t images)
{
    if (images <= 1 || high <= low) return 0;
    const float normal = (value - low) / (high - low);
    // Rounds to the nearest image and clamps values outside the range: 0.6 in 0..1 with 5 images
    // gives lround(2.4) = 2.
    return std::clamp(int32_t(std::lround(normal * float(images - 1))), 0, images - 1);
}

float valueOfStripImage(int32_t image, float low, float high, int32_t images)
{
    if (images <= 1) return low;
    return low + (high - low) * float(image) / float(images - 1);
}

int32_t imagesInStrip(const CBitmap* bitmap, CCoord imageHeight)
{
    // Integer division drops a partial image at the bottom.
    return bitmap && imageHeight > 0 ? int32_t(bitmap->getHeight() / imageHeight) : 0;
}
