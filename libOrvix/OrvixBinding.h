/*
 * The X-macro ORVIX_LIBRARY_FUNCTIONS is expanded twice: once here to declare one pointer slot per
 * entry in OrvixFunctions, and once in bindOrvixFunctions to look each entry up by name. A
 * function is added by declaring it in Orvix.h and adding one entry to the list. The slot's type
 * then follows the header's signature, and its lookup follows the entry. Callers must test a slot
 * for null before calling it, since a library without that name leaves it empty.
 */
#pragma once
// The one table of the shared library's functions that the plug-ins call
// through. Each Orvix_ name is listed once here; a plug-in fills the table
// from the handle openOrvixLibrary gives, and a name the library lacks leaves
// its slot null.

#include "libOrvix/Orvix.h"

// Each entry is X(suffix, slot). The suffix is the exported name after "Orvix_", and the slot is
// the member name in OrvixFunctions. The last entry has no trailing backslash, so a new last entry
// needs one added to the line above it.
#define ORVIX_LIBRARY_FUNCTIONS(X)                                  \
    X(HasMaster, hasMaster)                                         \
    X(RegisterMaster, registerMaster)                               \
    X(DeregisterMaster, deregisterMaster)                           \
    X(SetScaleName, setScaleName)                                   \
    X(SetPeriodRatio, setPeriodRatio)                               \
    X(SetMapSize, setMapSize)                                       \
    X(SetMapStartKey, setMapStartKey)                               \
    X(SetRefKey, setRefKey)                                         \
    X(SetNoteTunings, setNoteTunings)                               \
    X(SetNoteFilter, setNoteFilter)                                 \
    X(SetMasterBypassed, setMasterBypassed)                         \
    X(SendDump, sendDump)                                           \
    X(Reinitialize, reinitialize)                                   \
    X(SupplyTimeInfo, supplyTimeInfo)                               \
    X(HasIPC, hasIPC)                                               \
    X(GetMasterProcessId, getMasterProcessId)                       \
    X(GetNumOrvixClients, getNumOrvixClients)                       \
    X(GetNumMidiClients, getNumMidiClients)                         \
    X(RegisterMidiClient, registerMidiClient)                       \
    X(DeregisterMidiClient, deregisterMidiClient)                   \
    X(ShouldFilterNote, shouldFilterNote)                           \
    X(ShouldFilterNoteMultiChannel, shouldFilterNoteMultiChannel)   \
    X(GetTuningTable, getTuningTable)                               \
    X(GetMultiChannelTuningTable, getMultiChannelTuningTable)       \
    X(UseMultiChannelTuning, useMultiChannelTuning)                 \
    X(GetScaleName, getScaleName)                                   \
    X(GetPeriodRatio, getPeriodRatio)                               \
    X(GetMapSize, getMapSize)                                       \
    X(GetMapStartKey, getMapStartKey)                               \
    X(GetRefKey, getRefKey)                                         \
    X(MasterIsBypassed, masterIsBypassed)                           \
    X(GetTimeInfo, getTimeInfo)                                     \
    X(GetNotifyKeyForRetuning, getNotifyKeyForRetuning)             \
    X(GetNotifyKeyForDump, getNotifyKeyForDump)

struct OrvixFunctions {
// The slot type comes from the declaration, so for example SetMapSize gets void(*)(signed char);
// an entry with no matching Orvix_ declaration fails to compile. Every slot starts null, so a
// default table is empty.
#define ORVIX_FUNCTION_SLOT(name, slot) decltype(&Orvix_##name) slot = nullptr;
    ORVIX_LIBRARY_FUNCTIONS(ORVIX_FUNCTION_SLOT)
#undef ORVIX_FUNCTION_SLOT
};

// Fills a table from an open library handle (null: every slot null).
OrvixFunctions bindOrvixFunctions(void* library);
