#pragma once
// Stands in for the master plug-in: publishes tunings through the shared
// tuning library named by $ORVIX_LIBRARY.

#include "Platform/vst2/VstRecords.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

struct TestMaster {
    void* library = dlopen(std::getenv("ORVIX_LIBRARY"), RTLD_NOW);
    template <class F>
    F find(const char* name)
    {
        return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    }
    void (*registerMaster)(void*) = find<void (*)(void*)>("Orvix_RegisterMaster");
    void (*deregisterMaster)() = find<void (*)()>("Orvix_DeregisterMaster");
    void (*setNoteTunings)(const double*) = find<void (*)(const double*)>("Orvix_SetNoteTunings");
    void (*setNoteFilter)(const uint32_t*) = find<void (*)(const uint32_t*)>("Orvix_SetNoteFilter");
    void (*setScaleName)(const char*) = find<void (*)(const char*)>("Orvix_SetScaleName");
    void (*sendDump)() = find<void (*)()>("Orvix_SendDump");
    void (*supplyTimeInfo)(const void*, int) = find<void (*)(const void*, int)>("Orvix_SupplyTimeInfo");

    double table[128];

    bool loaded() const { return library && registerMaster && setNoteTunings; }

    TestMaster() { twelveTet(); }
    ~TestMaster()
    {
        if (deregisterMaster) deregisterMaster();
        if (library) dlclose(library);
    }

    void twelveTet() { equalDivisions(12); }
    // Equal steps, steps to the octave, key 69 at 440 Hz.
    void equalDivisions(int steps)
    {
        for (int k = 0; k < 128; ++k) table[k] = 440.0 * std::pow(2.0, (k - 69) / static_cast<double>(steps));
    }
    // Key k sounds cents away from its 12-TET pitch.
    void detune(int key, double cents) { table[key] = 440.0 * std::pow(2.0, (key - 69 + cents / 100.0) / 12.0); }
    void publish()
    {
        static int self;
        registerMaster(&self);
        setNoteTunings(table);
    }
    // The master's transport as the client reads it.
    void transport(double samplePos, double sampleRate, bool playing)
    {
        VstTimeInfo info{};
        info.samplePos = samplePos;
        info.sampleRate = sampleRate;
        info.tempo = 120.0;
        info.flags = playing ? kVstTransportPlaying : 0;
        supplyTimeInfo(&info, sizeof info);
    }
    void clearFilter()
    {
        const uint32_t none[64] = {};
        setNoteFilter(none);
    }
    // 12-TET with no note filtered, published.
    void publishTwelveTet()
    {
        twelveTet();
        clearFilter();
        publish();
    }
};
