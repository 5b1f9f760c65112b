// The C interface of the shared tuning library.

#include "libOrvix/Orvix.h"

#include "libOrvix/SharedTuning.h"
#include "Platform/vst2/VstRecords.h"

#define ORVIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
SharedTuning& shared() { return SharedTuning::instance(); }
}  // namespace

// Master side ---------------------------------------------------------------

ORVIX_EXPORT bool Orvix_HasMaster(const void*) { return shared().hasMaster(); }

ORVIX_EXPORT void Orvix_RegisterMaster(void*) { shared().registerMaster(); }

ORVIX_EXPORT void Orvix_DeregisterMaster(void) { shared().deregisterMaster(); }

ORVIX_EXPORT void Orvix_SetScaleName(const char* name) { shared().setName(name); }

ORVIX_EXPORT void Orvix_SetPeriodRatio(double ratio) { shared().setPeriodRatio(ratio); }

// Sizes and keys arrive as signed chars; a map size of 128 arrives as -128,
// so the byte is kept unsigned.
ORVIX_EXPORT void Orvix_SetMapSize(signed char size) { shared().setMapSize(static_cast<unsigned char>(size)); }

ORVIX_EXPORT void Orvix_SetMapStartKey(signed char key) { shared().setMapStartKey(static_cast<unsigned char>(key)); }

ORVIX_EXPORT void Orvix_SetRefKey(signed char key) { shared().setRefKey(static_cast<unsigned char>(key)); }

ORVIX_EXPORT void Orvix_SetNoteTunings(const double* frequencies)
{
    if (frequencies) shared().setTable(frequencies);
}

ORVIX_EXPORT void Orvix_SetNoteFilter(const uint32_t* words)
{
    if (words) shared().setFilter(words);
}

ORVIX_EXPORT void Orvix_SetMasterBypassed(bool bypassed) { shared().setBypassed(bypassed); }

ORVIX_EXPORT void Orvix_SendDump(void) { shared().sendDump(); }

ORVIX_EXPORT void Orvix_Reinitialize(void) { shared().reinitialize(); }

ORVIX_EXPORT void Orvix_SupplyTimeInfo(const struct VstTimeInfo* info, int size) { shared().setTimeInfo(info, size); }

// True when the state is shared with the user's other processes, false when
// the segment could not be used and plug-ins share it within this process.
ORVIX_EXPORT bool Orvix_HasIPC(void) { return shared().sharesBetweenProcesses(); }

ORVIX_EXPORT int Orvix_GetMasterProcessId(void) { return shared().masterProcessId(); }

ORVIX_EXPORT int Orvix_GetNumOrvixClients(void) { return shared().orvixClientCount(); }

ORVIX_EXPORT int Orvix_GetNumMidiClients(void) { return shared().midiClientCount(); }

// Client side ---------------------------------------------------------------

ORVIX_EXPORT void Orvix_RegisterMidiClient(void* client) { shared().registerMidiClient(client); }

ORVIX_EXPORT void Orvix_DeregisterMidiClient(void* client) { shared().deregisterMidiClient(client); }

ORVIX_EXPORT void Orvix_RegisterOrvixClient(void* client) { shared().registerOrvixClient(client); }

ORVIX_EXPORT void Orvix_DeregisterOrvixClient(void* client) { shared().deregisterOrvixClient(client); }

ORVIX_EXPORT bool Orvix_ShouldFilterNote(int key, int channel) { return shared().filterBit(key, channel); }

ORVIX_EXPORT bool Orvix_ShouldFilterNoteMultiChannel(int key, int channel) { return shared().filterBit(key, channel); }

ORVIX_EXPORT const double* Orvix_GetTuningTable(void) { return shared().table(); }

// Multi-channel tuning is not published by this master.
ORVIX_EXPORT const double* Orvix_GetMultiChannelTuningTable(int) { return nullptr; }

ORVIX_EXPORT bool Orvix_UseMultiChannelTuning(int) { return false; }

ORVIX_EXPORT const char* Orvix_GetScaleName(void)
{
    // Kept when no whole name could be read this time.
    thread_local char copy[TuningSegment::kNameBytes];
    shared().readName(copy);
    return copy;
}

ORVIX_EXPORT double Orvix_GetPeriodRatio(void) { return shared().periodRatio(); }

ORVIX_EXPORT int Orvix_GetMapSize(void) { return shared().mapSize(); }

ORVIX_EXPORT int Orvix_GetMapStartKey(void) { return shared().mapStartKey(); }

ORVIX_EXPORT int Orvix_GetRefKey(void) { return shared().refKey(); }

ORVIX_EXPORT bool Orvix_MasterIsBypassed(void) { return shared().masterBypassed(); }

ORVIX_EXPORT const struct VstTimeInfo* Orvix_GetTimeInfo(int)
{
    // Kept when no whole record could be read this time.
    alignas(VstTimeInfo) thread_local unsigned char copy[TuningSegment::kTimeInfoBytes];
    shared().readTimeInfo(copy);
    return reinterpret_cast<const VstTimeInfo*>(copy);
}

ORVIX_EXPORT int Orvix_GetNotifyKeyForRetuning(void) { return shared().retuningKey(); }

ORVIX_EXPORT int Orvix_GetNotifyKeyForDump(void) { return shared().dumpKey(); }
