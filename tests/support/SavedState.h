#pragma once
// The JSON text of a state orvix-host saved (its --state-out): the chunk as
// the plug-in handed it over, compressed.

#include "Libraries/PlugBase/PlugBaseChunk.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string savedStateText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string chunk = bytes.str();
    std::string text;
    decompressChunk(chunk.data(), chunk.size(), text);
    return text;
}
