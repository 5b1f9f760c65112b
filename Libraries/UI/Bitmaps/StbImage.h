#pragma once
// The one way the project includes stb_image: declarations only; the
// implementation is compiled once, in StbImage.cpp.

#include <stb_image.h>
