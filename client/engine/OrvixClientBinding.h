#pragma once
// The client's binding to the shared tuning library: the functions it looks
// up by name, and the tables it reads in place. Filled once, before any
// instance exists, and read without locks afterwards.

#include <cstdint>

struct VstTimeInfo;

struct OrvixClientBinding {
    void (*registerMidiClient)(void*) = nullptr;
    void (*deregisterMidiClient)(void*) = nullptr;
    bool (*hasMaster)(const void*) = nullptr;
    bool (*shouldFilterNote)(int, int) = nullptr;
    bool (*shouldFilterNoteMultiChannel)(int, int) = nullptr;
    const double* (*getTuningTable)() = nullptr;
    const double* (*getMultiChannelTuningTable)(int) = nullptr;
    bool (*useMultiChannelTuning)(int) = nullptr;
    const char* (*getScaleName)() = nullptr;
    double (*getPeriodRatio)() = nullptr;
    int (*getMapSize)() = nullptr;
    int (*getMapStartKey)() = nullptr;
    int (*getRefKey)() = nullptr;
    bool (*masterIsBypassed)() = nullptr;
    const VstTimeInfo* (*getTimeInfo)(int) = nullptr;
    int (*getNotifyKeyForRetuning)() = nullptr;
    int (*getNotifyKeyForDump)() = nullptr;

    // Read once after loading; the library keeps them at fixed addresses.
    const double* sharedTable = nullptr;
    const double* multiChannelTables[16] = {};

    void* library = nullptr;
};

// The process-wide binding, loaded on first use (the library path rules are
// those of openOrvixLibrary).
const OrvixClientBinding& orvixClientBinding();

// 1 / (12-TET frequency of key k).
double reciprocalTwelveTet(int key);

// 440 * 2^((key - 69) / 12), for keys 0..127.
double twelveTetFrequency(int key);
