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

// Where each part of the generator lives in a RandomState.
constexpr size_t kSeedWord = 0;
constexpr size_t kSeed2Word = 1;
constexpr size_t kShuffleWord = 2;
constexpr size_t kLastWord = kShuffleWord + kTableSize;
static_assert(kLastWord + 1 == kRandomStateWords);

// One shared state: a draw reads and rewrites all of it (the shuffle slot is
// derived from the last output), so draws must never overlap.
struct GeneratorState {
    std::mutex mutex;
    RandomState words{};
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

double draw(RandomState& s, int64_t* seed)
{
    int64_t* shuffle = s.data() + kShuffleWord;
    int64_t& seed2 = s[kSeed2Word];
    int64_t& last = s[kLastWord];
    if (*seed <= 0) {
        *seed = *seed == 0 ? 1 : -*seed;
        seed2 = *seed;
        for (int j = kTableSize + 7; j >= 0; --j) {
            *seed = step(*seed, kA1, kM1, kQ1, kR1);
            if (j < kTableSize) shuffle[j] = *seed;
        }
        last = shuffle[0];
    }
    *seed = step(*seed, kA1, kM1, kQ1, kR1);
    seed2 = step(seed2, kA2, kM2, kQ2, kR2);
    const int64_t j = last / kDivisor;
    last = shuffle[j] - seed2;
    shuffle[j] = *seed;
    if (last < 1) last += kM1 - 1;
    return std::min(kScale * static_cast<double>(last), kLargest);
}

double drawBipolar(RandomState& s) { return 2.0 * draw(s, &s[kSeedWord]) - 1.0; }

bool within(int64_t value, int64_t low, int64_t high) { return value >= low && value < high; }

}  // namespace

double randomUniform(int64_t* seed)
{
    GeneratorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return draw(s.words, seed);
}

double randomBipolar()
{
    GeneratorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return drawBipolar(s.words);
}

RandomState takeRandomBipolarRun(int count)
{
    GeneratorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const RandomState start = s.words;
    for (int i = 0; i < count; ++i) drawBipolar(s.words);
    return start;
}

bool isRandomStateValid(const RandomState& state)
{
    // A seed of 0 or below is one not yet used (the first draw starts from
    // its absolute value); the shuffle slots and the last output index the
    // table by their size, so they must stay below the first modulus.
    if (!within(state[kSeedWord], 1 - kM1, kM1) || !within(state[kSeed2Word], 0, kM2)) return false;
    return std::all_of(state.begin() + kShuffleWord, state.end(),
                       [](int64_t word) { return within(word, 0, kM1); });
}

double RandomReplay::nextBipolar() { return drawBipolar(state); }

}  // namespace rareri
