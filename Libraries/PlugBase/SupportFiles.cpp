#include "Libraries/PlugBase/SupportFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Platform/os/Folders.h"
#include "Platform/os/WholeFiles.h"
#include "Platform/vst2/AudioEffectX.h"

namespace {

// The effect's vendor and product strings (empty when it gives none).
std::string effectString(AudioEffectX* effect, bool vendor)
{
    char text[256] = {};
    if (vendor)
        effect->getVendorString(text);
    else
        effect->getProductString(text);
    text[sizeof text - 1] = '\0';
    return text;
}

bool fileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The effect's whole state; empty when it gives none (which is never
// written: an empty file would only block later writes).
std::string_view bankChunk(AudioEffectX* effect)
{
    void* data = nullptr;
    const int32_t size = effect->getChunk(&data, false);
    if (size <= 0 || !data) return {};
    return {static_cast<const char*>(data), size_t(size)};
}

}  // namespace

std::string supportFilePath(AudioEffectX* effect, const char* name, bool userDomain)
{
    std::string folder = userDomain ? userSupportFolder() : localSupportFolder();
    if (folder.empty() || !effect || !name) return {};
    return folder + "/" + effectString(effect, true) + "/" + effectString(effect, false) + "/" + name;
}

long readSupportFile(const char* name, const char* fallback, AudioEffectX* effect, std::string* pathOut,
                     std::vector<char>* bufferOut)
{
    if (!effect) return 0;
    if (name && pathOut) *pathOut = supportFilePath(effect, name, true);

    // A folder or another non-file of a candidate's name counts as missing.
    FILE* file = nullptr;
    for (const char* candidate : {name, fallback}) {
        for (bool userDomain : {true, false}) {
            if (file || !candidate) continue;
            std::string path = supportFilePath(effect, candidate, userDomain);
            if (!path.empty() && fileExists(path)) file = std::fopen(path.c_str(), "rb");
        }
    }
    if (!file) return 0;
    // A state is a chunk: a file larger than the largest state is refused
    // before any memory is asked for it.
    std::vector<char> buffer;
    const bool complete = readFileWhole(file, kMaxStateTextBytes, buffer) == WholeFileRead::read;
    std::fclose(file);
    if (!complete || buffer.empty()) return 0;
    long size = static_cast<long>(buffer.size());
    if (bufferOut) *bufferOut = std::move(buffer);
    return size;
}

bool loadStartupPreset(const char* name, const char* fallback, AudioEffectX* effect, std::string* pathOut)
{
    std::vector<char> buffer;
    long size = readSupportFile(name, fallback, effect, pathOut, &buffer);
    if (size <= 0 || size > INT32_MAX) return false;
    return effect->setChunk(buffer.data(), static_cast<int32_t>(size), false) > 0;
}

bool createDefaultStateFolder(const char* defaultStatePath)
{
    if (!defaultStatePath) return true;
    const char* slash = std::strrchr(defaultStatePath, '/');
    if (!slash) return true;
    std::string folder(defaultStatePath, static_cast<size_t>(slash - defaultStatePath));
    if (folder.empty()) return false;  // the root folder
    return !makeFolders(folder);
}

bool writeDefaultStateFile(AudioEffectX* effect, const char* defaultStatePath)
{
    if (!effect || !defaultStatePath || !*defaultStatePath) return false;
    if (fileExists(defaultStatePath) || createDefaultStateFolder(defaultStatePath)) return false;
    // Created here or not at all, so a file made meanwhile is kept.
    return createFileWhole(defaultStatePath, bankChunk(effect));
}

bool saveDefaultStateFile(AudioEffectX* effect, const char* defaultStatePath)
{
    if (!effect || !defaultStatePath || !*defaultStatePath || createDefaultStateFolder(defaultStatePath)) return false;
    return replaceFileWhole(defaultStatePath, bankChunk(effect));
}
