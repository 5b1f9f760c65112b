// Arbitrary texts and sizes through measuring and rendering with the bundle
// font: nothing may crash, read or write out of bounds, or leak; the
// rendered bitmap is two rows taller than the measured height.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FontFixture.h"
#include "Libraries/TrueType/TrueTypeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LoadedFont font("OpenSans-Regular");
    if (!font.ok) std::abort();
    if (size < 3) return 0;
    const float pixelHeight = static_cast<float>(data[0]) / 2.0f;
    const float spacing = static_cast<float>(static_cast<int8_t>(data[1])) / 8.0f;
    const float shift = static_cast<float>(static_cast<int8_t>(data[2])) / 4.0f;
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    float width;
    int height;
    measureTTString(&font.info, text.c_str(), &width, &height, pixelHeight);
    int w, h;
    unsigned char* bitmap = renderTTString(&font.info, text.c_str(), &w, &h, pixelHeight, 0, shift, spacing);
    if (bitmap && h != height + 2) std::abort();
    std::free(bitmap);
    return 0;
}
