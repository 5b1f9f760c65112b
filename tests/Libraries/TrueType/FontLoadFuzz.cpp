// Damaged copies of the bundle font through the font loader: the input is a
// list of (offset, byte) patches. A font the loader accepts is then measured
// and rendered; nothing may crash, read out of bounds or leak.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Libraries/TrueType/TrueTypeFont.h"
#include "Libraries/TrueType/TrueTypeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<unsigned char> original = [] {
        std::ifstream file(ORVIX_RESOURCE_DIR "/OpenSans-Regular.TTF", std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
    }();
    if (original.empty()) std::abort();
    std::vector<unsigned char> font = original;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        // Patches land mostly in the table directory and the small tables at
        // the start, where one byte changes the most.
        const size_t offset = (size_t{data[i]} << 16 | size_t{data[i + 1]} << 8 | data[i + 2]) % font.size();
        font[offset] = data[i + 3];
    }
    if (size % 4 == 1) font.resize(font.size() * data[size - 1] / 256);
    auto loaded = loadTrueTypeFont(font.data(), font.size());
    if (!loaded) return 0;
    float width;
    int height, w, h;
    measureTTString(&loaded->info, "Orvix 7/4 \xC3\xA9g AV", &width, &height, 18);
    std::free(renderTTString(&loaded->info, "Orvix 7/4 \xC3\xA9g AV", &w, &h, 18, 0, 0, 0));
    return 0;
}
