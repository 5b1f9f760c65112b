#include "Platform/os/BundleResources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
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
    std::string path = contents + "/Resources/" + name;
    if (type && *type) path += std::string(".") + type;
    return path;
}

int loadBundleResource(const char* name, const char* type, char** buffer, long* size)
{
    std::string path = bundleResourcePath(name, type);
    if (path.empty() || !buffer) return 1;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 1;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return 1;
    }
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!text) {
        std::fclose(file);
        return 1;
    }
    size_t got = std::fread(text, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    if (got != static_cast<size_t>(length)) {
        std::free(text);
        return 1;
    }
    text[got] = '\0';
    *buffer = text;
    if (size) *size = static_cast<long>(got);
    return 0;
}
