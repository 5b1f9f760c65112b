#pragma once
// Nearest-key searches: which key of a frequency table sounds closest to a
// frequency, judged at the geometric midpoint between the neighbours.

#include <cmath>

namespace midiclient {

// frequencyOf(key) gives a table entry; skip(key) leaves a key out. Keys are
// walked 0..127: an exact match wins at once; among equal neighbours the
// first found wins. -1 when every key is skipped.
template <class FrequencyOf, class Skip>
int nearestKey(double frequency, FrequencyOf frequencyOf, Skip skip)
{
    int below = -1, above = -1;
    double belowFrequency = 0.0, aboveFrequency = 0.0;
    for (int key = 0; key < 128; ++key) {
        if (skip(key)) continue;
        const double value = frequencyOf(key);
        if (value == frequency) return key;
        if (value < frequency) {
            if (below < 0 || value > belowFrequency) {
                below = key;
                belowFrequency = value;
            }
        } else if (above < 0 || value < aboveFrequency) {
            above = key;
            aboveFrequency = value;
        }
    }
    if (below < 0) return above;
    if (above < 0 || above == below) return below;
    const double midpoint = belowFrequency * std::sqrt(aboveFrequency / belowFrequency);
    return frequency < midpoint ? below : above;
}

// The same search on 12-TET (440 Hz at key 69), by bisection.
int nearestTwelveTetKey(double frequency);

}  // namespace midiclient
