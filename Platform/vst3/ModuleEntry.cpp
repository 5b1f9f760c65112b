// The exported entry points of a Linux VST3 module. Hosts call ModuleEntry
// and ModuleExit around their use of GetPluginFactory (which the plug-in
// defines); bundleEntry and bundleExit are the same for hosts that use them.
// Nested entries are counted so the plug-in's hooks run once.

#include "Platform/vst3/ModuleEntry.h"

namespace {
int entryCount = 0;

bool enter()
{
    if (++entryCount == 1) return InitModule();
    return true;
}

bool leave()
{
    if (entryCount == 0) return false;  // exit without entry
    if (--entryCount == 0) return DeinitModule();
    return true;
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) bool ModuleEntry(void*) { return enter(); }
__attribute__((visibility("default"))) bool ModuleExit() { return leave(); }
__attribute__((visibility("default"))) bool bundleEntry(void*) { return enter(); }
__attribute__((visibility("default"))) bool bundleExit() { return leave(); }
}
