#include "libOrvix/SharedTuning.h"

#include "Platform/vst2/VstRecords.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

void storeTwelveTet(double* table)
{
    for (int key = 0; key < SharedTuning::kKeys; ++key)
        std::atomic_ref<double>(table[key]).store(440.0 * std::pow(2.0, (key - 69) / 12.0), std::memory_order_relaxed);
}

}  // namespace

SharedTuning& SharedTuning::instance()
{
    // Built in static storage and never destroyed: clients may still read
    // the tables while the process exits.
    alignas(SharedTuning) static unsigned char storage[sizeof(SharedTuning)];
    static SharedTuning* shared = new (storage) SharedTuning();
    return *shared;
}

SharedTuning::SharedTuning()
{
    for (auto& word : filter) word.store(0, std::memory_order_relaxed);
    resetPublished();
    // Until a host supplies one: tempo 120, 4/4, everything else 0.
    VstTimeInfo fallback{};
    fallback.tempo = 120.0;
    fallback.timeSigNumerator = 4;
    fallback.timeSigDenominator = 4;
    timeInfo.write(&fallback, sizeof fallback);
}

void SharedTuning::resetPublished()
{
    storeTwelveTet(table);
    setName("12-TET");
    periodRatio.store(2.0);
    mapSize.store(12);
    mapStartKey.store(60);
    refKey.store(69);
    for (auto& word : filter) word.store(0, std::memory_order_relaxed);
    hasMaster.store(false);
    masterBypassed.store(false);
}

void SharedTuning::setTable(const double* frequencies)
{
    for (int key = 0; key < kKeys; ++key)
        std::atomic_ref<double>(table[key]).store(frequencies[key], std::memory_order_relaxed);
    bumpRetuningKey();
}

void SharedTuning::setName(const char* text)
{
    char copy[kNameBytes] = {};
    if (text) std::strncpy(copy, text, kNameBytes - 1);
    std::lock_guard<std::mutex> lock(nameWriter);
    name.write(copy, sizeof copy);
}

void SharedTuning::setTimeInfo(const void* info, int size)
{
    if (!info || size <= 0) return;
    unsigned char record[kTimeInfoBytes] = {};
    timeInfo.read(record);  // bytes beyond a short record keep their values
    std::memcpy(record, info, size < kTimeInfoBytes ? size : kTimeInfoBytes);
    // The audio thread supplies this every block: never wait, a concurrent
    // supplier's record is as current as ours.
    if (timeInfoWriter.test_and_set(std::memory_order_acquire)) return;
    timeInfo.write(record, sizeof record);
    timeInfoWriter.clear(std::memory_order_release);
}

bool SharedTuning::filterBit(int key, int channel) const
{
    key &= 127;
    auto bit = [&](int c) {
        const std::uint32_t word = filter[4 * c + key / 32].load(std::memory_order_relaxed);
        return (word >> (key % 32)) & 1u;
    };
    if (channel >= 0 && channel < 16) return bit(channel);
    // No usable channel: filtered only when every channel filters the key.
    for (int c = 0; c < 16; ++c)
        if (!bit(c)) return false;
    return true;
}
