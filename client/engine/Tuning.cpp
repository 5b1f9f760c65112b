/*
 * Holds the per-key frequency tables that note retuning is measured against. The constructor fills
 * the current tuning with 12-TET and resets the instrument. takeCurrentAsInstrument turns the
 * current tuning into a sorted instrument table plus a key map, and the lookups either measure
 * offsets or search that table. instrumentHoldsDump decides which reciprocal table counts.
 */
#include "client/engine/Tuning.h"

#include "client/engine/OrvixClientBinding.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace midiclient {

Tuning::Tuning()
{
    for (int key = 0; key < 128; ++key) {
        current[key] = twelveTetFrequency(key);
        twelveTetReciprocal[key] = reciprocalTwelveTet(key);
    }
    resetInstrument();
}

void Tuning::takeCurrentAsInstrument()
{
    std::iota(keyMap, keyMap + 128, 0);
    // stable_sort keeps keys of equal frequency in ascending key order, so keyMap comes out the
    // same for the same tuning.
    std::stable_sort(keyMap, keyMap + 128, [this](int a, int b) { return current[a] < current[b]; });
    for (int i = 0; i < 128; ++i) {
        instrument[i] = current[keyMap[i]];
        instrumentReciprocal[i] = 1.0 / current[i];
    }
}

void Tuning::resetInstrument()
{
    for (int key = 0; key < 128; ++key) {
        instrument[key] = twelveTetFrequency(key);
        instrumentReciprocal[key] = twelveTetReciprocal[key];
        keyMap[key] = key;
    }
}

double Tuning::reciprocal(int key) const
{
    key = std::clamp(key, 0, 127);
    // Clamping makes any key index safe: -5 reads key 0 and 200 reads key 127.
    return instrumentHoldsDump ? instrumentReciprocal[key] : twelveTetReciprocal[key];
}

double Tuning::tuningOffset(int key) const
{
    key = std::clamp(key, 0, 127);
    // The result is in semitones: a current pitch one 12-TET semitone above the instrument's pitch
    // of the key gives 1.0, and an equal pitch gives 0.
    return 12.0 * std::log2(current[key] * reciprocal(key));
}

int Tuning::nearestKey(double frequency) const
{
    if (!instrumentHoldsDump) {
        const double key = std::round(12.0 * std::log2(frequency / 440.0) + 69.0);
        return std::isfinite(key) ? static_cast<int>(std::clamp(key, 0.0, 127.0)) : 69;
    }
    // Bisection in the sorted table; ties go to the lower entry.
    const double* upper = std::lower_bound(instrument, instrument + 128, frequency);
    int index = static_cast<int>(upper - instrument);
    if (index == 128)
        index = 127;
    else if (index > 0 && frequency - instrument[index - 1] <= instrument[index] - frequency)
        --index;
    return keyMap[index];
}

}  // namespace midiclient
