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
    double phaseFraction() const { return phase / kPeriod; }
    // The square's sign for the current phase.
    double rawSquare() const { return phase < kPeriod / 2 ? 1.0 : -1.0; }
    // Leaky integration of a square into a triangle.
    double integrate(double square);
    void advance();

    static constexpr double kPeriod = 6.283185307179586;

private:
    void deriveTerms();

    int shape = kSaw;
    double sampleRate = 44100.0;
    double frequency = 440.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    // Sine recurrence: cosine term, tangent term, the two state words and
    // the gain that rescales the state once after a change of frequency.
    double cosTerm = 1.0;
    double tanTerm = -1.0;
    double s0 = 1.0;
    double s1 = 0.0;
    double rescale = 1.0;
    double triangleState = 0.0;
};

class PolyBLEPOscillator final : public Oscillator {
public:
    double renderSample() override;
};
