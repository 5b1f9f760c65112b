#include "libOrvix/OrvixLoader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

void* openOrvixLibrary()
{
    if (const char* chosen = std::getenv("ORVIX_LIBRARY")) return *chosen ? dlopen(chosen, RTLD_NOW) : nullptr;
    if (const char* home = std::getenv("HOME")) {
        const std::string userCopy = std::string(home) + "/.local/lib/libOrvix.so";
        if (void* handle = dlopen(userCopy.c_str(), RTLD_NOW)) return handle;
    }
    return dlopen("/usr/local/lib/libOrvix.so", RTLD_NOW);
}
