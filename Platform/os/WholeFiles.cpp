#include "Platform/os/WholeFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary file beside path holding bytes, flushed to the disk; its path,
// or empty when it could not be written whole (nothing is left behind then).
std::string writeTemporary(const std::string& path, std::string_view bytes)
{
    if (path.empty() || bytes.empty()) return {};
    static std::atomic<unsigned> serial{0};
    std::string temporary = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
    FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (!file) return {};
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) return temporary;
    std::remove(temporary.c_str());
    return {};
}

}  // namespace

bool replaceFileWhole(const std::string& path, std::string_view bytes)
{
    const std::string temporary = writeTemporary(path, bytes);
    if (temporary.empty()) return false;
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

bool createFileWhole(const std::string& path, std::string_view bytes)
{
    const std::string temporary = writeTemporary(path, bytes);
    if (temporary.empty()) return false;
    // A second name fails when the name is taken: nothing is replaced.
    bool made = link(temporary.c_str(), path.c_str()) == 0;
    if (!made && errno != EEXIST) {
        // A file system without hard links: the name is checked first.
        struct stat existing;
        made = stat(path.c_str(), &existing) != 0 && errno == ENOENT && std::rename(temporary.c_str(), path.c_str()) == 0;
    }
    std::remove(temporary.c_str());
    return made;
}

WholeFileRead readFileWhole(FILE* file, size_t maxBytes, std::vector<char>& bytes)
{
    bytes.clear();
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return WholeFileRead::unreadable;
    if (info.st_size < 0) return WholeFileRead::unreadable;
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) return WholeFileRead::tooLarge;
    bytes.resize(static_cast<size_t>(info.st_size));
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        bytes.clear();
        return WholeFileRead::unreadable;
    }
    return WholeFileRead::read;
}
