/*
 * Resolves resource files against a Contents folder, which is either the mutex-guarded override or
 * two folders up from the module holding this code. A file name is matched exactly first, and
 * case-insensitively by listing Resources when that fails. readBundleResource loads the resolved
 * file whole into a malloc'd buffer.
 */
#include "Platform/os/BundleResources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>
#include <mutex>

namespace {

std::mutex overrideMutex;
std::string contentsOverride;

std::string parentFolder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The module that holds this code (the plug-in's .so, or the executable).
std::string loadedModulePath()
{
    Dl_info info;
    // The address of a function in this module makes dladdr name the file this code was loaded
    // from.
    if (dladdr(reinterpret_cast<void*>(&loadedModulePath), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

}  // namespace

std::string bundleContentsFolder()
{
    {
        std::lock_guard<std::mutex> guard(overrideMutex);
        if (!contentsOverride.empty()) return contentsOverride;
    }
    std::string module = loadedModulePath();
    if (module.empty()) return {};
    // For "/b/Contents/x86_64-linux/m.so", two parents up gives "/b/Contents".
    return parentFolder(parentFolder(module));
}

void setBundleContentsFolder(const std::string& contentsPath)
{
    std::lock_guard<std::mutex> guard(overrideMutex);
    contentsOverride = contentsPath;
}

std::string bundleResourcePath(const char* name, const char* type)
{
    std::string contents = bundleContentsFolder();
    if (contents.empty() || !name || !*name) return {};
    const std::string folder = contents + "/Resources/";
    std::string file = name;
    if (type && *type) file += std::string(".") + type;
    std::string path = folder + file;
    // When neither an exact nor a case-insensitive match exists, the exact path is still answered,
    // so readBundleResource then fails at fopen.
    if (access(path.c_str(), F_OK) == 0) return path;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, file.c_str()) == 0) {
                path = folder + entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return path;
}

std::string bitmapResourceName(int resourceId)
{
    char name[32];
    // An id of 7 gives "bmp00007"; ids longer than five digits are printed in full.
    std::snprintf(name, sizeof name, "bmp%05d", resourceId);
    return name;
}

bool readBundleResource(const char* name, const char* type, char** buffer, long* size)
{
    if (buffer) *buffer = nullptr;
    if (size) *size = 0;
    std::string path = bundleResourcePath(name, type);
    if (path.empty() || !buffer) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    // One extra byte holds the NUL terminator written after the read.
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!text) {
        std::fclose(file);
        return false;
    }
    size_t got = std::fread(text, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    if (got != static_cast<size_t>(length)) {
        std::free(text);
        return false;
    }
    text[got] = '\0';
    *buffer = text;
    if (size) *size = static_cast<long>(got);
    return true;
}
