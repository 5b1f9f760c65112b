#pragma once
// The tuning the test publisher publishes: every key a little off 12-TET, by
// a different amount, within +-40 cents.

#include <cmath>

inline double publishedCents(int key) { return ((key * 37) % 81) - 40.0; }

inline double publishedFrequency(int key)
{
    return 440.0 * std::pow(2.0, (key - 69 + publishedCents(key) / 100.0) / 12.0);
}
