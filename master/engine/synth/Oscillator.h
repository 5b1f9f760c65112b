#pragma once
// The preview synth's oscillators. The base renders the four shapes plainly;
// PolyBLEPOscillator smooths the saw and square steps (and so the triangle
// integrated from the square) with a polynomial band-limited step. The sine
// is a recursive quadrature oscillator in both: no sine call per sample.

class Oscillator {
public:
    enum Shape { kSine = 0, kSaw = 1, kSquare = 2, kTriangle = 3 };

    Oscillator() { reset(); }
    virtual ~Oscillator() = default;

    void setShape(int newShape) { shape = newShape; }
    int getShape() const { return shape; }
    // Re-derives the increment and the sine terms; the sine keeps its phase.
    void setFrequency(double hz);
    double getFrequency() const { return frequency; }
    void setSampleRate(double rate);
    // Phase 0, sine at its start and the triangle's integrator cleared.
    void reset();

    virtual double renderSample();

protected:
    double sine();
    double increment() const { return phaseIncrement; }
    // The increment as a fraction of a period, and its inverse (0 at 0 Hz).
    double incrementFraction() const { return fractionStep; }
    double inverseIncrementFraction() const { return inverseFractionStep; }
    double phaseFraction() const { return phase * kInversePeriod; }
    // The square's sign for the current phase.
    double rawSquare() const { return phase < kPeriod / 2 ? 1.0 : -1.0; }
    // Leaky integration of a square into a triangle.
    double integrate(double square);
    void advance();

    static constexpr double kPeriod = 6.283185307179586;
    static constexpr double kInversePeriod = 1.0 / kPeriod;

private:
    void deriveTerms();

    int shape = kSaw;
    double sampleRate = 44100.0;
    double frequency = 440.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    double fractionStep = 0.0;
    double inverseFractionStep = 0.0;
    // Sine recurrence: cosine term, tangent term and the two state words;
    // s1 carries the tangent term, so a change of frequency rescales it.
    double cosTerm = 1.0;
    double tanTerm = -1.0;
    double s0 = 1.0;
    double s1 = 0.0;
    double triangleState = 0.0;
};

class PolyBLEPOscillator final : public Oscillator {
public:
    double renderSample() override;
};

// ---- The per-sample work, inline for the voice loop ----

inline double Oscillator::sine()
{
    const double l = (s1 + s0) * cosTerm;
    const double y = s1 + l;
    s1 = l - s0;
    s0 = y;
    return y;
}

inline double Oscillator::integrate(double square)
{
    const double d = phaseIncrement < 1.0 ? phaseIncrement : 1.0;
    triangleState = d * square + (1 - d) * triangleState;
    return triangleState;
}

inline void Oscillator::advance()
{
    phase += phaseIncrement;
    if (phase >= kPeriod) phase -= kPeriod * static_cast<double>(static_cast<long long>(phase * kInversePeriod));
}

// The band-limited step's correction at phase fraction t for an increment
// of dt of a period (inverse: 1 / dt).
inline double polyBlep(double t, double dt, double inverse)
{
    if (t < dt) {
        const double u = t * inverse;
        return 2 * u - u * u - 1;
    }
    if (t > 1 - dt) {
        const double u = (t - 1) * inverse;
        return u * u + 2 * u + 1;
    }
    return 0.0;
}

inline double PolyBLEPOscillator::renderSample()
{
    if (getShape() == kSine) return sine();  // the recurrence needs no phase
    const double t = phaseFraction();
    const double dt = incrementFraction(), inverse = inverseIncrementFraction();
    double y = 0.0;
    if (getShape() == kSaw) {
        y = 2 * t - 1 - polyBlep(t, dt, inverse);
    } else {
        double half = t + 0.5;
        if (half >= 1.0) half -= 1.0;
        y = rawSquare() + polyBlep(t, dt, inverse) - polyBlep(half, dt, inverse);
        if (getShape() == kTriangle) y = integrate(y);
    }
    advance();
    return y;
}
