#pragma once
// The process-wide random generator of the Randomise macros: L'Ecuyer's
// combined congruential generator with a Bays-Durham shuffle (the classic
// "ran2"). Every process draws the same sequence, starting from seed 1.
// Draws from any thread are serialised by one process-wide mutex.

#include <cstdint>

namespace rareri {

// One uniform value in (0, 0.99999988]. A seed of 0 or below (re)initialises
// the shared state from its absolute value (1 for 0).
double randomUniform(int64_t* seed);

// 2 × randomUniform − 1, from the process-wide seed: a value in (−1, 1).
double randomBipolar();

// count values of randomBipolar in one locked run.
void fillRandomBipolar(double* out, int count);

}  // namespace rareri
