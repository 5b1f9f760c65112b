#include "master/engine/OrvixLink.h"

#include "libOrvix/OrvixLoader.h"

#include <dlfcn.h>

namespace {

template <class Function>
void lookUp(void* library, const char* name, Function& slot)
{
    slot = reinterpret_cast<Function>(dlsym(library, name));
}

// Opens the library when the image loads and closes it at exit.
struct OrvixLibrary {
    void* handle = nullptr;
    OrvixFunctions functions;

    OrvixLibrary() : handle(openOrvixLibrary()), functions(bindOrvixFunctions(handle)) {}
    ~OrvixLibrary()
    {
        if (handle) dlclose(handle);
    }
    OrvixLibrary(const OrvixLibrary&) = delete;
    OrvixLibrary& operator=(const OrvixLibrary&) = delete;
};

OrvixLibrary& library()
{
    static OrvixLibrary instance;
    return instance;
}

// Binds at image load rather than on the first call from some thread.
[[maybe_unused]] const bool boundAtLoad = (library(), true);

signed char asByte(int value) { return static_cast<signed char>(static_cast<uint8_t>(value)); }

}  // namespace

OrvixFunctions bindOrvixFunctions(void* lib)
{
    OrvixFunctions f;
    if (!lib) return f;
    lookUp(lib, "Orvix_HasMaster", f.hasMaster);
    lookUp(lib, "Orvix_RegisterMaster", f.registerMaster);
    lookUp(lib, "Orvix_DeregisterMaster", f.deregisterMaster);
    lookUp(lib, "Orvix_SetScaleName", f.setScaleName);
    lookUp(lib, "Orvix_SetPeriodRatio", f.setPeriodRatio);
    lookUp(lib, "Orvix_SetMapSize", f.setMapSize);
    lookUp(lib, "Orvix_SetMapStartKey", f.setMapStartKey);
    lookUp(lib, "Orvix_SetRefKey", f.setRefKey);
    lookUp(lib, "Orvix_SetNoteTunings", f.setNoteTunings);
    lookUp(lib, "Orvix_SetNoteFilter", f.setNoteFilter);
    lookUp(lib, "Orvix_SetMasterBypassed", f.setMasterBypassed);
    lookUp(lib, "Orvix_SendDump", f.sendDump);
    lookUp(lib, "Orvix_Reinitialize", f.reinitialize);
    lookUp(lib, "Orvix_SupplyTimeInfo", f.supplyTimeInfo);
    lookUp(lib, "Orvix_HasIPC", f.hasIPC);
    lookUp(lib, "Orvix_GetNumOrvixClients", f.getNumOrvixClients);
    lookUp(lib, "Orvix_GetNumMidiClients", f.getNumMidiClients);
    lookUp(lib, "Orvix_GetNumClients", f.getNumClients);
    lookUp(lib, "Orvix_SetNoteTuning", f.setNoteTuning);
    lookUp(lib, "Orvix_GetTuningTable", f.getTuningTable);
    lookUp(lib, "Orvix_FilterNote", f.filterNote);
    lookUp(lib, "Orvix_ClearNoteFilter", f.clearNoteFilter);
    return f;
}

OrvixFunctions& orvixFunctions() { return library().functions; }

bool callHasMaster(const void* client)
{
    auto f = orvixFunctions().hasMaster;
    return f ? f(client) : false;
}

void callRegisterMaster(void* master)
{
    if (auto f = orvixFunctions().registerMaster) f(master);
}

void callDeregisterMaster()
{
    if (auto f = orvixFunctions().deregisterMaster) f();
}

void callSetScaleName(const char* name)
{
    if (auto f = orvixFunctions().setScaleName) f(name ? name : "");
}

void callSetPeriodRatio(double ratio)
{
    if (auto f = orvixFunctions().setPeriodRatio) f(ratio);
}

void callSetMapSize(int size)
{
    if (auto f = orvixFunctions().setMapSize) f(asByte(size));
}

void callSetMapStartKey(int key)
{
    if (auto f = orvixFunctions().setMapStartKey) f(asByte(key));
}

void callSetRefKey(int key)
{
    if (auto f = orvixFunctions().setRefKey) f(asByte(key));
}

void callSetNoteTunings(const double* frequencies)
{
    if (auto f = orvixFunctions().setNoteTunings) f(frequencies);
}

void callSetNoteFilter(const uint32_t* words)
{
    if (auto f = orvixFunctions().setNoteFilter) f(words);
}

void callSetMasterBypassed(bool bypassed)
{
    if (auto f = orvixFunctions().setMasterBypassed) f(bypassed);
}

void callSendDump()
{
    if (auto f = orvixFunctions().sendDump) f();
}

void callReinitialize()
{
    if (auto f = orvixFunctions().reinitialize) f();
}

void callSupplyTimeInfo(const VstTimeInfo* info, int size)
{
    if (auto f = orvixFunctions().supplyTimeInfo) f(info, size);
}

bool callHasIPC()
{
    auto f = orvixFunctions().hasIPC;
    return f ? f() : false;
}

int callGetNumOrvixClients()
{
    auto f = orvixFunctions().getNumOrvixClients;
    return f ? f() : 0;
}

int callGetNumMidiClients()
{
    auto f = orvixFunctions().getNumMidiClients;
    return f ? f() : 0;
}
