#pragma once
// The master's binding to the shared tuning library. The library is opened
// once, from a static initialiser, and its functions are bound into the
// shared table; a missing library or name leaves its slot null. Every call goes
// through a wrapper that does nothing (or answers 0, false or null) when its
// slot is null, so the engine never tests for the library itself.

#include <cstdint>

#include "libOrvix/OrvixBinding.h"

namespace rareri {

// The process-wide table the wrappers call through. Bound when the image
// loads; a test may replace its slots with fakes before making an instance.
OrvixFunctions& orvixFunctions();

// Wrappers. A missing HasMaster counts as "no master".
bool callHasMaster(const void* client);
void callRegisterMaster(void* master);
void callDeregisterMaster();
void callSetScaleName(const char* name);
void callSetPeriodRatio(double ratio);
// Sizes and keys travel as signed chars (the library reads the byte as
// unsigned, so a map size of 128 arrives intact).
void callSetMapSize(int size);
void callSetMapStartKey(int key);
void callSetRefKey(int key);
void callSetNoteTunings(const double* frequencies);
void callSetNoteFilter(const uint32_t* words);
void callSetMasterBypassed(bool bypassed);
void callSendDump();
void callReinitialize();
void callSupplyTimeInfo(const VstTimeInfo* info, int size);
bool callHasIPC();
// The registered master's process id; 0 for none, or when the library
// cannot say.
int callGetMasterProcessId();
// One line on standard error for a master that found another registered:
// it publishes nothing, and whoever started it should know.
void sayAnotherMasterHoldsTheTuning();
int callGetNumOrvixClients();
int callGetNumMidiClients();

}  // namespace rareri
