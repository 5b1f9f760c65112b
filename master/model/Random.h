#pragma once
// The process-wide random generator of the Randomise macros: L'Ecuyer's
// combined congruential generator with a Bays-Durham shuffle (the classic
// "ran2"). Every process draws the same sequence, starting from seed 1.
// Draws from any thread are serialised by one process-wide mutex.

#include <array>
#include <cstdint>

namespace rareri {

// The whole state of the generator, word by word: the first seed, the
// second seed, the 32 shuffle slots and the last output. The draws that
// follow a state depend on nothing else, so a run of draws can be replayed
// from the state it started at.
constexpr int kRandomStateWords = 35;
using RandomState = std::array<int64_t, kRandomStateWords>;

// One uniform value in (0, 0.99999988]. A seed of 0 or below (re)initialises
// the shared state from its absolute value (1 for 0).
double randomUniform(int64_t* seed);

// 2 × randomUniform − 1, from the process-wide seed: a value in (−1, 1).
double randomBipolar();

// Takes the next count draws of randomBipolar for the caller in one locked
// run: the process-wide generator moves past them and the state they start
// from is answered, for a RandomReplay to give them.
RandomState takeRandomBipolarRun(int count);

// True when every word of state lies in the range the generator keeps it
// in, so that replaying it stays within the shuffle table.
bool isRandomStateValid(const RandomState& state);

// The draws of randomBipolar that follow a valid state, from a private copy
// of it (the process-wide generator is not touched).
class RandomReplay {
public:
    explicit RandomReplay(const RandomState& from) : state(from) {}
    double nextBipolar();

private:
    RandomState state;
};

}  // namespace rareri
