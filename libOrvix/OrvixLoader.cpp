/*
 * Opens the library in the order the header gives, then fills the function table by looking up
 * each listed name with dlsym.
 */
#include "libOrvix/OrvixLoader.h"

#include "libOrvix/OrvixBinding.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

void* openOrvixLibrary()
{
    // A set but empty ORVIX_LIBRARY answers null without searching further.
    if (const char* chosen = std::getenv("ORVIX_LIBRARY")) return *chosen ? dlopen(chosen, RTLD_NOW) : nullptr;
    if (const char* home = std::getenv("HOME")) {
        const std::string userCopy = std::string(home) + "/.local/lib/libOrvix.so";
        if (void* handle = dlopen(userCopy.c_str(), RTLD_NOW)) return handle;
    }
    return dlopen("/usr/local/lib/libOrvix.so", RTLD_NOW);
}

OrvixFunctions bindOrvixFunctions(void* library)
{
    OrvixFunctions f;
    if (!library) return f;
// #name turns SetMapSize into "Orvix_SetMapSize"; a missing symbol stores dlsym's null.
#define ORVIX_LOOK_UP(name, slot) f.slot = reinterpret_cast<decltype(f.slot)>(dlsym(library, "Orvix_" #name));
    ORVIX_LIBRARY_FUNCTIONS(ORVIX_LOOK_UP)
#undef ORVIX_LOOK_UP
    return f;
}
