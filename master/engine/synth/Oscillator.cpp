/*
 * Renders one sample per call for the selected shape and then advances the phase. The sine uses
 * its own recurrence state instead.
 */
#include "master/engine/synth/Oscillator.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

void Oscillator::setFrequency(double hz)
{
    // An unchanged frequency would leave the rescale factor at 1, so it returns early.
    if (hz == frequency) return;
    const double oldTan = tanTerm;
    frequency = hz;
    deriveTerms();
    // The state's sine part is scaled by the tangent term: carry it over.
    s1 *= oldTan / tanTerm;
}

void Oscillator::setSampleRate(double rate)
{
    sampleRate = rate;
    deriveTerms();
    reset();
}

void Oscillator::deriveTerms()
{
    phaseIncrement = kPeriod * frequency / sampleRate;
    fractionStep = frequency / sampleRate;
    inverseFractionStep = fractionStep > 0 ? 1.0 / fractionStep : 0.0;
    cosTerm = std::cos(phaseIncrement);
    tanTerm = -1.0 / std::tan(kPi * frequency / sampleRate);
}

void Oscillator::reset()
{
    deriveTerms();
    phase = 0.0;
    // Primes the sine recurrence at one increment before phase 0.
    s0 = std::cos(-phaseIncrement);
    s1 = std::sin(-phaseIncrement) / tanTerm;
    triangleState = 0.0;
}

double Oscillator::renderSample()
{
    double y = 0.0;
    switch (shape) {
        // The sine returns before advance, so the phase does not move while the sine is selected.
        case kSine: return sine();  // the recurrence needs no phase
        case kSaw: y = 2 * phaseFraction() - 1; break;
        case kSquare: y = rawSquare(); break;
        // The triangle is the square passed through the leaky integrator.
        case kTriangle: y = integrate(rawSquare()); break;
        default: break;
    }
    advance();
    return y;
}
