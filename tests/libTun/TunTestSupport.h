/*
 * Helpers for the tuning-file tests. readTun, readScl and readKbm wrap a string in a text parser,
 * pass it to the matching reader and return its result. TempFolder gives each instance its own
 * directory, named from the process id and the object's address, and removes it with its contents
 * on destruction. slurp reads a whole file back as raw bytes.
 */
#pragma once
// Small helpers of the tuning-file tests: reading fixtures from strings and
// writing them to a private temporary folder.
#include "libTun/TUN_SCL_Import.h"
#include "libTun/TUN_Scale.h"
#include "libTun/TUN_StringParser.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tuntest {

inline long readTun(TUN::CSingleScale& scale, const std::string& text)
{
    TUN::CStringParser parser(TUN::CStringParser::FromText{}, text);
    return scale.Read(parser);
}

inline bool readScl(TUN::CSCL_Import& import, const std::string& text)
{
    TUN::CStringParser parser(TUN::CStringParser::FromText{}, text);
    return import.ReadSCL(parser);
}

inline bool readKbm(TUN::CSCL_Import& import, const std::string& text)
{
    TUN::CStringParser parser(TUN::CStringParser::FromText{}, text);
    return import.ReadKBM(parser);
}

// A folder of its own per test process, removed at exit.
class TempFolder {
public:
    TempFolder()
    {
        // The process id keeps parallel test processes apart, and the object's address keeps two
        // folders within one process apart.
        path = std::filesystem::temp_directory_path() / ("orvix-tun-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path, ignored);
    }
    std::string write(const std::string& name, const std::string& content) const
    {
        const std::string file = (path / name).string();
        // Binary mode writes the content byte for byte, so CR LF fixtures stay as given. The
        // temporary stream is flushed and closed at the end of the statement, before the path is
        // returned.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    std::string file(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tuntest
