#pragma once
// The bundle fonts of the build, read into memory for tests.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Libraries/TrueType/StbTrueType.h"

struct LoadedFont {
    explicit LoadedFont(const std::string& name)
    {
        std::ifstream file(std::string(ORVIX_RESOURCE_DIR) + "/" + name + ".TTF", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(file), {});
        ok = !data.empty() && stbtt_InitFont(&info, data.data(), 0) != 0;
    }
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
};
