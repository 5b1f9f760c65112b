#ifndef ORVIX_H
#define ORVIX_H
/* The shared tuning library carries the tuning from the master plug-in to
 * every client: within a host process, and between the processes of one
 * user through a shared-memory segment (Orvix_HasIPC). Plug-ins load it with
 * dlopen and look each function up by name, so every name here is part of
 * the ABI.
 *
 * The first call of a process, which the plug-ins make as they are built,
 * opens the segment. Tables returned by the getters stay at the same address
 * for the life of the process and are updated in place. The client side's
 * getters never lock, block or make system calls after that; no call calls
 * back into a plug-in. When a master deregisters or its process ends, every
 * reader gets 12-TET back. */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct VstTimeInfo; /* the 88-byte VST 2 time-information record */

/* Master side */
bool Orvix_HasMaster(const void* client);
void Orvix_RegisterMaster(void* master);
void Orvix_DeregisterMaster(void);
void Orvix_SetScaleName(const char* name);
void Orvix_SetPeriodRatio(double ratio);
void Orvix_SetMapSize(signed char size);
void Orvix_SetMapStartKey(signed char key);
void Orvix_SetRefKey(signed char key);
void Orvix_SetNoteTunings(const double* frequencies);
void Orvix_SetNoteFilter(const uint32_t* words);
void Orvix_SetMasterBypassed(bool bypassed);
void Orvix_SendDump(void);
void Orvix_Reinitialize(void);
void Orvix_SupplyTimeInfo(const struct VstTimeInfo* info, int size);
bool Orvix_HasIPC(void);
/* The process id of the registered master, 0 when there is none. */
int Orvix_GetMasterProcessId(void);
/* Clients registered in every process of the user that still runs; these
 * read /proc, so call them from an editor, not an audio thread. */
int Orvix_GetNumOrvixClients(void);
int Orvix_GetNumMidiClients(void);

/* Client side. A MIDI client retunes MIDI for instruments; an Orvix client
 * reads the tuning table itself. Each registers under an identity of its own
 * (never dereferenced) and deregisters when it goes; a client whose process
 * ends stops counting. */
void Orvix_RegisterMidiClient(void* client);
void Orvix_DeregisterMidiClient(void* client);
void Orvix_RegisterOrvixClient(void* client);
void Orvix_DeregisterOrvixClient(void* client);
bool Orvix_ShouldFilterNote(int key, int channel);
bool Orvix_ShouldFilterNoteMultiChannel(int key, int channel);
const double* Orvix_GetTuningTable(void);
const double* Orvix_GetMultiChannelTuningTable(int channel);
bool Orvix_UseMultiChannelTuning(int channel);
const char* Orvix_GetScaleName(void);
double Orvix_GetPeriodRatio(void);
int Orvix_GetMapSize(void);
int Orvix_GetMapStartKey(void);
int Orvix_GetRefKey(void);
bool Orvix_MasterIsBypassed(void);
const struct VstTimeInfo* Orvix_GetTimeInfo(int filter);
int Orvix_GetNotifyKeyForRetuning(void);
int Orvix_GetNotifyKeyForDump(void);

#ifdef __cplusplus
}
#endif

#endif
