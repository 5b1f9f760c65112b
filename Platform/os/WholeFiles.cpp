#include "Platform/os/WholeFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder part of path with its slash ("" for a bare name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A temporary file in the folder of path holding bytes, flushed to the
// disk, with the permission bits of the file it replaces (a new file's are
// the usual ones, the umask applied); its path, or empty when it could not
// be written whole (nothing is left behind then). Its name does not grow with
// the target's, so any name the folder takes can be replaced.
std::string writeTemporary(const std::string& path, std::string_view bytes, const struct stat* replaced)
{
    if (path.empty() || bytes.empty()) return {};
    static std::atomic<unsigned> serial{0};
    std::string temporary =
        folderOf(path) + ".orvix-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return {};
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        close(descriptor);
        std::remove(temporary.c_str());
        return {};
    }
    bool ok = !replaced || fchmod(descriptor, replaced->st_mode & 07777) == 0;
    ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && ok;
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(descriptor) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) return temporary;
    std::remove(temporary.c_str());
    return {};
}

}  // namespace

bool replaceFileWhole(const std::string& requested, std::string_view bytes)
{
    // A link is followed: the file it names gets the bytes and the link stays.
    std::string path = requested;
    struct stat entry;
    if (lstat(requested.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        char* target = realpath(requested.c_str(), nullptr);
        if (!target) return false;
        path = target;
        std::free(target);
    }
    struct stat existing;
    const bool exists = stat(path.c_str(), &existing) == 0;
    const std::string temporary = writeTemporary(path, bytes, exists ? &existing : nullptr);
    if (temporary.empty()) return false;
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

bool createFileWhole(const std::string& path, std::string_view bytes)
{
    const std::string temporary = writeTemporary(path, bytes, nullptr);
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

WholeFileRead readRegularFileWhole(const std::string& path, size_t maxBytes, std::vector<char>& bytes)
{
    bytes.clear();
    // Opened without waiting (a pipe put in the file's place between a check
    // and the open would otherwise wait for a writer), then checked as opened.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return WholeFileRead::unreadable;
    FILE* file = ::fdopen(descriptor, "rb");
    if (!file) {
        ::close(descriptor);
        return WholeFileRead::unreadable;
    }
    const WholeFileRead read = readFileWhole(file, maxBytes, bytes);
    std::fclose(file);
    return read;
}
