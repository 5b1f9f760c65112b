#pragma once
// Runs every reading a client (and the library's own upkeep) makes of a
// tuning record and lists what came out unusable; empty when all is usable.
// Shared by the random-bytes test and the fuzzer.

#include "libOrvix/SharedTuning.h"

#include <cmath>
#include <cstring>
#include <string>

inline std::string unusableReadings(SharedTuning& view)
{
    std::string problems;
    const auto check = [&](bool ok, const char* what) {
        if (!ok) problems += std::string(what) + "\n";
    };
    view.hasMaster();
    const double* table = view.table();
    for (int key = 0; key < TuningSegment::kKeys; ++key)
        check(std::isfinite(table[key]) && table[key] > 0.0, "frequency");
    char name[TuningSegment::kNameBytes] = {};
    view.readName(name);
    check(std::memchr(name, '\0', sizeof name) != nullptr, "name terminated");
    unsigned char time[TuningSegment::kTimeInfoBytes] = {};
    view.readTimeInfo(time);
    for (int field = 0; field < 8; ++field) {
        double value;
        std::memcpy(&value, time + field * sizeof(double), sizeof value);
        check(std::isfinite(value), "time information");
    }
    for (int key : {0, 64, 127, 300, -5})
        for (int channel : {-1, 0, 15, 16, 255}) view.filterBit(key, channel);
    const double period = view.periodRatio();
    check(std::isfinite(period) && period > 0.0, "period");
    check(view.mapSize() >= 0 && view.mapSize() <= 128, "map size");
    check(view.mapStartKey() >= 0 && view.mapStartKey() <= 127, "map start");
    check(view.refKey() >= 0 && view.refKey() <= 127, "reference key");
    check(view.midiClientCount() >= 0, "client count");
    view.masterBypassed();
    view.retuningKey();
    view.dumpKey();
    return problems;
}
