#pragma once
// The one way the project includes stb_truetype: declarations only. The
// implementation is compiled once, in StbTrueType.cpp.

#include <stb_truetype.h>
