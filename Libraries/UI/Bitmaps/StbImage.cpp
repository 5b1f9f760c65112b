// The stb_image implementation for the whole program: PNG only, as the
// bundle bitmaps are PNG files.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
