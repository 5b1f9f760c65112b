#include "master/model/Random.h"

#include <algorithm>
#include <mutex>

namespace rareri {

namespace {

constexpr int64_t kM1 = 2147483563, kA1 = 40014, kQ1 = 53668, kR1 = 12211;
constexpr int64_t kM2 = 2147483399, kA2 = 40692, kQ2 = 52774, kR2 = 3791;
constexpr int kTableSize = 32;
constexpr int64_t kDivisor = 1 + (kM1 - 1) / kTableSize;
constexpr double kScale = 1.0 / static_cast<double>(kM1);
constexpr double kLargest = 1.0 - 1.2e-7;

// One shared state: a draw reads and rewrites all of it (the shuffle slot is
// derived from `last`), so draws must never overlap.
struct GeneratorState {
    std::mutex mutex;
    int64_t seed = 0;
    int64_t seed2 = 0;
    int64_t shuffle[kTableSize] = {};
    int64_t last = 0;
};

GeneratorState& state()
{
    static GeneratorState s;
    return s;
}

// Schrage's method: a × x mod m without overflow.
int64_t step(int64_t x, int64_t a, int64_t m, int64_t q, int64_t r)
{
    const int64_t k = x / q;
    x = a * (x - k * q) - k * r;
    return x < 0 ? x + m : x;
}

double drawLocked(GeneratorState& s, int64_t* seed)
{
    if (*seed <= 0) {
        *seed = *seed == 0 ? 1 : -*seed;
        s.seed2 = *seed;
        for (int j = kTableSize + 7; j >= 0; --j) {
            *seed = step(*seed, kA1, kM1, kQ1, kR1);
            if (j < kTableSize) s.shuffle[j] = *seed;
        }
        s.last = s.shuffle[0];
    }
    *seed = step(*seed, kA1, kM1, kQ1, kR1);
    s.seed2 = step(s.seed2, kA2, kM2, kQ2, kR2);
    const int64_t j = s.last / kDivisor;
    s.last = s.shuffle[j] - s.seed2;
    s.shuffle[j] = *seed;
    if (s.last < 1) s.last += kM1 - 1;
    return std::min(kScale * static_cast<double>(s.last), kLargest);
}

}  // namespace

double randomUniform(int64_t* seed)
{
    GeneratorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return drawLocked(s, seed);
}

double randomBipolar()
{
    GeneratorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return 2.0 * drawLocked(s, &s.seed) - 1.0;
}

void fillRandomBipolar(double* out, int count)
{
    GeneratorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (int i = 0; i < count; ++i) out[i] = 2.0 * drawLocked(s, &s.seed) - 1.0;
}

}  // namespace rareri
