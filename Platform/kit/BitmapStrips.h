#pragma once
// Strips of images one above the other, as the animated controls draw them:
// which image shows a value, and how many images a bitmap holds.

#include "Platform/kit/KitTypes.h"

#include <cstdint>

class CBitmap;

// The image of a strip of `images` that shows value in low..high: the first
// at low, the last at high, evenly between; 0 for fewer than two images.
int32_t stripImageOf(float value, float low, float high, int32_t images);
// The value in low..high that image shows (the inverse of stripImageOf).
float valueOfStripImage(int32_t image, float low, float high, int32_t images);
// The whole images of imageHeight in the bitmap; 0 without a bitmap.
int32_t imagesInStrip(const CBitmap* bitmap, CCoord imageHeight);
