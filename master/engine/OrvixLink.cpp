/*
 * Loads the shared tuning library once per process and forwards each engine request to the
 * function bound for it. A function-local static owns the library handle and the table of bound
 * functions. A namespace-scope initialiser touches that static, so binding happens during static
 * initialisation. Every wrapper reads its slot from that table and, when the slot is null, does
 * nothing or answers false or 0. Callers therefore work the same with or without the library.
 */
#include "master/engine/OrvixLink.h"

#include "libOrvix/OrvixLoader.h"

#include <dlfcn.h>

#include <cstdio>

namespace rareri {

namespace {

// Opens the library when the image loads and closes it at exit.
struct OrvixLibrary {
    void* handle = nullptr;
    OrvixFunctions functions;

    // handle is declared before functions, so it is opened before bindOrvixFunctions reads it;
    // reordering the two fields would bind against a still-null handle.
    OrvixLibrary() : handle(openOrvixLibrary()), functions(bindOrvixFunctions(handle)) {}
    ~OrvixLibrary()
    {
        // A library that failed to open leaves handle null, and nothing is closed.
        if (handle) dlclose(handle);
    }
    OrvixLibrary(const OrvixLibrary&) = delete;
    OrvixLibrary& operator=(const OrvixLibrary&) = delete;
};

OrvixLibrary& library()
{
    // Built on the first call, under the thread-safe initialisation of function-local statics, and
    // destroyed at process exit.
    static OrvixLibrary instance;
    return instance;
}

// Binds at image load rather than on the first call from some thread.
[[maybe_unused]] const bool boundAtLoad = (library(), true);

// Narrows through uint8_t, keeping only the low eight bits: 128 becomes the byte 0x80 (-128 as a
// signed char), and 300 becomes 44.
signed char asByte(int value) { return static_cast<signed char>(static_cast<uint8_t>(value)); }

}  // namespace

// Hands out a reference, so a slot replaced through it is what every wrapper below calls next.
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
    // A null name is passed on as an empty string, so the library never receives null.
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

int callGetMasterProcessId()
{
    auto f = orvixFunctions().getMasterProcessId;
    // 0 stands both for no library and for no registered master.
    return f ? f() : 0;
}

void sayAnotherMasterHoldsTheTuning()
{
    // A nonzero id is printed; 0, from either cause, gives the line without it.
    if (const int process = callGetMasterProcessId())
        std::fprintf(stderr, "another master, process %d, holds the tuning: this one publishes nothing\n", process);
    else
        std::fputs("another master holds the tuning: this one publishes nothing\n", stderr);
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

}  // namespace rareri
