// The C interface of the shared tuning library.

#include "libOrvix/Orvix.h"

#include "libOrvix/SharedTuning.h"
#include "Platform/vst2/VstRecords.h"

#include <cmath>

#define ORVIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
SharedTuning& shared() { return SharedTuning::instance(); }
}  // namespace

// Master side ---------------------------------------------------------------

ORVIX_EXPORT bool Orvix_HasMaster(const void*) { return shared().hasMaster.load(); }

ORVIX_EXPORT void Orvix_RegisterMaster(void*) { shared().hasMaster.store(true); }

ORVIX_EXPORT void Orvix_DeregisterMaster(void) { shared().hasMaster.store(false); }

ORVIX_EXPORT void Orvix_SetScaleName(const char* name) { shared().setName(name); }

ORVIX_EXPORT void Orvix_SetPeriodRatio(double ratio)
{
    if (std::isfinite(ratio) && ratio > 0.0) shared().periodRatio.store(ratio);
}

// Sizes and keys arrive as signed chars; a map size of 128 arrives as -128,
// so the byte is kept unsigned.
ORVIX_EXPORT void Orvix_SetMapSize(signed char size) { shared().mapSize.store(static_cast<unsigned char>(size)); }

ORVIX_EXPORT void Orvix_SetMapStartKey(signed char key) { shared().mapStartKey.store(static_cast<unsigned char>(key)); }

ORVIX_EXPORT void Orvix_SetRefKey(signed char key) { shared().refKey.store(static_cast<unsigned char>(key)); }

ORVIX_EXPORT void Orvix_SetNoteTunings(const double* frequencies)
{
    if (frequencies) shared().setTable(frequencies);
}

ORVIX_EXPORT void Orvix_SetNoteFilter(const uint32_t* words)
{
    if (!words) return;
    for (int i = 0; i < SharedTuning::kFilterWords; ++i) shared().filter[i].store(words[i], std::memory_order_relaxed);
    shared().bumpRetuningKey();
}

ORVIX_EXPORT void Orvix_SetMasterBypassed(bool bypassed)
{
    shared().masterBypassed.store(bypassed);
    shared().bumpRetuningKey();
}

ORVIX_EXPORT void Orvix_SendDump(void) { shared().dumpKey.fetch_add(1, std::memory_order_acq_rel); }

ORVIX_EXPORT void Orvix_Reinitialize(void) { shared().resetPublished(); }

ORVIX_EXPORT void Orvix_SupplyTimeInfo(const struct VstTimeInfo* info, int size) { shared().setTimeInfo(info, size); }

// The state is shared within one process only.
ORVIX_EXPORT bool Orvix_HasIPC(void) { return false; }

ORVIX_EXPORT int Orvix_GetNumOrvixClients(void) { return 0; }

ORVIX_EXPORT int Orvix_GetNumMidiClients(void) { return shared().midiClientCount.load(); }

// Client side ---------------------------------------------------------------

ORVIX_EXPORT void Orvix_RegisterMidiClient(void* client)
{
    SharedTuning& s = shared();
    std::lock_guard<std::mutex> lock(s.clientsMutex);
    if (client && s.midiClients.insert(client).second) s.midiClientCount.store(static_cast<int>(s.midiClients.size()));
}

ORVIX_EXPORT void Orvix_DeregisterMidiClient(void* client)
{
    SharedTuning& s = shared();
    std::lock_guard<std::mutex> lock(s.clientsMutex);
    if (s.midiClients.erase(client)) s.midiClientCount.store(static_cast<int>(s.midiClients.size()));
}

ORVIX_EXPORT bool Orvix_ShouldFilterNote(int key, int channel) { return shared().filterBit(key, channel); }

ORVIX_EXPORT bool Orvix_ShouldFilterNoteMultiChannel(int key, int channel) { return shared().filterBit(key, channel); }

ORVIX_EXPORT const double* Orvix_GetTuningTable(void) { return shared().table; }

// Multi-channel tuning is not published by this master.
ORVIX_EXPORT const double* Orvix_GetMultiChannelTuningTable(int) { return nullptr; }

ORVIX_EXPORT bool Orvix_UseMultiChannelTuning(int) { return false; }

ORVIX_EXPORT const char* Orvix_GetScaleName(void)
{
    thread_local char copy[SharedTuning::kNameBytes];
    shared().name.read(copy);
    return copy;
}

ORVIX_EXPORT double Orvix_GetPeriodRatio(void) { return shared().periodRatio.load(); }

ORVIX_EXPORT int Orvix_GetMapSize(void) { return shared().mapSize.load(); }

ORVIX_EXPORT int Orvix_GetMapStartKey(void) { return shared().mapStartKey.load(); }

ORVIX_EXPORT int Orvix_GetRefKey(void) { return shared().refKey.load(); }

ORVIX_EXPORT bool Orvix_MasterIsBypassed(void) { return shared().masterBypassed.load(); }

ORVIX_EXPORT const struct VstTimeInfo* Orvix_GetTimeInfo(int)
{
    thread_local VstTimeInfo copy;
    shared().timeInfo.read(&copy);
    return &copy;
}

ORVIX_EXPORT int Orvix_GetNotifyKeyForRetuning(void) { return shared().retuningKey.load(); }

ORVIX_EXPORT int Orvix_GetNotifyKeyForDump(void) { return shared().dumpKey.load(); }
