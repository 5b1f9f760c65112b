#include "master/engine/synth/Oscillator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// The band-limited step's correction at phase fraction t for an increment
// of dt of a period.
double blep(double t, double dt)
{
    if (t < dt) {
        const double u = t / dt;
        return 2 * u - u * u - 1;
    }
    if (t > 1 - dt) {
        const double u = (t - 1) / dt;
        return u * u + 2 * u + 1;
    }
    return 0.0;
}

}  // namespace

void Oscillator::setFrequency(double hz)
{
    if (hz == frequency) return;
    const double oldTan = tanTerm;
    frequency = hz;
    deriveTerms();
    // The state's sine part is scaled by the tangent term: carry it over.
    rescale = oldTan / tanTerm;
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
    cosTerm = std::cos(phaseIncrement);
    tanTerm = -1.0 / std::tan(kPi * frequency / sampleRate);
}

void Oscillator::reset()
{
    deriveTerms();
    phase = 0.0;
    s0 = std::cos(-phaseIncrement);
    s1 = std::sin(-phaseIncrement) / tanTerm;
    rescale = 1.0;
    triangleState = 0.0;
}

double Oscillator::sine()
{
    const double scaled = s1 * rescale;
    const double l = (scaled + s0) * cosTerm;
    const double y = scaled + l;
    s1 = l - s0;
    s0 = y;
    rescale = 1.0;
    return y;
}

double Oscillator::integrate(double square)
{
    const double d = std::min(1.0, phaseIncrement);
    triangleState = d * square + (1 - d) * triangleState;
    return triangleState;
}

void Oscillator::advance()
{
    phase += phaseIncrement;
    if (phase >= kPeriod) phase -= kPeriod * std::floor(phase / kPeriod);
}

double Oscillator::renderSample()
{
    double y = 0.0;
    switch (shape) {
        case kSine: y = sine(); break;
        case kSaw: y = 2 * phaseFraction() - 1; break;
        case kSquare: y = rawSquare(); break;
        case kTriangle: y = integrate(rawSquare()); break;
        default: break;
    }
    advance();
    return y;
}

double PolyBLEPOscillator::renderSample()
{
    if (getShape() == kSine) {
        const double y = sine();
        advance();
        return y;
    }
    const double t = phaseFraction();
    const double dt = increment() / kPeriod;
    double y = 0.0;
    if (getShape() == kSaw) {
        y = 2 * t - 1 - blep(t, dt);
    } else {
        double half = t + 0.5;
        if (half >= 1.0) half -= 1.0;
        y = rawSquare() + blep(t, dt) - blep(half, dt);
        if (getShape() == kTriangle) y = integrate(y);
    }
    advance();
    return y;
}
