#pragma once
// Tuning files for the benchmarks, written once into a temporary folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tunbench {

inline std::string folder()
{
    static const std::string path = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("orvix-tun-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return path;
}

inline std::string writeFile(const std::string& name, const std::string& text)
{
    const std::string path = folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// n pitches: alternately cents and ratios, the last one 2/1.
inline std::string sclText(int n)
{
    std::string text = "! bench.scl\n!\nBenchmark scale\n " + std::to_string(n) + "\n!\n";
    char line[64];
    for (int i = 1; i < n; ++i) {
        if (i % 2)
            std::snprintf(line, sizeof line, " %.5f\n", 1200.0 * i / n);
        else
            std::snprintf(line, sizeof line, " %d/%d\n", n + i, n);
        text += line;
    }
    return text + " 2/1\n";
}

}  // namespace tunbench
