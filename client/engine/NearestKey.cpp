/*
 * Finds the 12-TET key closest to a frequency by bisecting keys 0..127, then choosing between the
 * two neighbours at their geometric midpoint.
 */
#include "client/engine/NearestKey.h"

#include "client/engine/OrvixClientBinding.h"

namespace midiclient {

int nearestTwelveTetKey(double frequency)
{
    // The negated test also sends NaN to key 0.
    if (!(frequency > twelveTetFrequency(0))) return 0;
    if (frequency >= twelveTetFrequency(127)) return 127;
    int low = 0, high = 127;  // frequency lies in (f[low], f[high])
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (twelveTetFrequency(middle) == frequency) return middle;
        (twelveTetFrequency(middle) < frequency ? low : high) = middle;
    }
    const double midpoint = twelveTetFrequency(low) * std::sqrt(twelveTetFrequency(high) / twelveTetFrequency(low));
    return frequency < midpoint ? low : high;
}

}  // namespace midiclient
