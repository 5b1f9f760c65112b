/*
 * Defines the record's default contents and the checks that turn values read from a record,
 * possibly written by another process, into usable ones. Writers reset a record with
 * writeTwelveTetState and writeFallbackTimeInfo. Readers pass the fields through the usable*
 * helpers, whose fallbacks are the values those writers store.
 */
#include "libOrvix/SegmentValues.h"

#include "Platform/vst2/VstRecords.h"

#include <bit>
#include <cmath>
#include <cstring>

// The fallback record is written whole, so its size must equal the record's time-information
// block.
static_assert(sizeof(VstTimeInfo) == TuningSegment::kTimeInfoBytes);

// Key 69 gives 440 Hz; key 60 gives 440 * 2^(-9/12), about 261.63 Hz.
double twelveTetFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

std::uint64_t periodRatioBits(double ratio) { return std::bit_cast<std::uint64_t>(ratio); }

void writeTwelveTetState(TuningSegment& s)
{
    double table[TuningSegment::kKeys];
    for (int key = 0; key < TuningSegment::kKeys; ++key) table[key] = twelveTetFrequency(key);
    s.table.write(table, sizeof table);
    // The bytes after the text are zero-filled, so the whole block is written terminated.
    char name[TuningSegment::kNameBytes] = "12-TET";
    s.name.write(name, sizeof name);
    s.periodRatioBits.store(periodRatioBits(2.0));
    s.mapSize.store(12);
    s.mapStartKey.store(60);
    s.refKey.store(69);
    for (auto& word : s.filter) word.store(0, std::memory_order_relaxed);
    s.masterBypassed.store(0);
}

void writeFallbackTimeInfo(TuningSegment& s)
{
    VstTimeInfo fallback{};
    fallback.tempo = 120.0;
    fallback.timeSigNumerator = 4;
    fallback.timeSigDenominator = 4;
    s.timeInfo.write(&fallback, sizeof fallback);
}

double usableFrequency(int key, double value)
{
    return std::isfinite(value) && value > 0.0 ? value : twelveTetFrequency(key);
}

double usablePeriodRatio(std::uint64_t bits)
{
    const double ratio = std::bit_cast<double>(bits);
    return std::isfinite(ratio) && ratio > 0.0 ? ratio : 2.0;
}

// 0 is an empty mapping, as a master may publish one; only sizes beyond the
// keyboard are damage.
int usableMapSize(std::uint8_t size) { return size <= 128 ? size : 12; }

int usableKey(std::uint8_t key, int fallback) { return key <= 127 ? key : fallback; }

void makeTimeInfoUsable(unsigned char (&record)[TuningSegment::kTimeInfoBytes])
{
    // The eight leading fields are doubles.
    for (std::size_t at = 0; at < 8 * sizeof(double); at += sizeof(double)) {
        double value;
        std::memcpy(&value, record + at, sizeof value);
        // memcpy avoids unaligned double access in the byte array, and the zeroed bytes read back
        // as +0.0.
        if (!std::isfinite(value)) std::memset(record + at, 0, sizeof value);
    }
}
