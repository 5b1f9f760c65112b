// The sine's recurrence follows cos(2 pi f n / sr) from a reset and keeps its
// amplitude across a change of frequency.
#include "master/engine/synth/Oscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The first three expected values are the closed form worked by hand: for n = 1 the phase is
// 2π·440/44100 ≈ 0.062689 rad, whose cosine is 0.998035664, and n = 2 gives 0.125379 rad and
// 0.992150375.
TEST(Oscillator, SineRecurrenceStartsAtTheCosine)
{
    PolyBLEPOscillator osc;
    osc.setShape(Oscillator::kSine);
    osc.setSampleRate(44100);
    osc.setFrequency(440);
    // The expected values count from this reset, so the first rendered sample is n = 0 and must be
    // cos 0 = 1.
    osc.reset();
    const double expected[] = {1.0, 0.998035664, 0.992150375};
    for (double e : expected) EXPECT_NEAR(osc.renderSample(), e, 1e-9);
    // From n = 3 to 1999 each sample must match the closed form within 1e-9, so rounding in the
    // recurrence may not build up over these roughly 20 cycles.
    for (int n = 3; n < 2000; ++n)
        ASSERT_NEAR(osc.renderSample(), std::cos(2 * M_PI * 440 * n / 44100.0), 1e-9) << "sample " << n;
}

TEST(Oscillator, SineKeepsItsAmplitudeAcrossAFrequencyChange)
{
    PolyBLEPOscillator osc;
    osc.setShape(Oscillator::kSine);
    osc.setSampleRate(44100);
    osc.setFrequency(440);
    osc.reset();
    // A 440 Hz cycle at 44100 Hz lasts about 100.2 samples, so 37 samples leave the phase near
    // 0.37 of a cycle, away from both a peak and a zero crossing.
    for (int n = 0; n < 37; ++n) osc.renderSample();  // mid-cycle
    osc.setFrequency(660);
    double peak = 0;
    // One second at 660 Hz holds 660 cycles, and its largest magnitude must come within 1e-6 of 1,
    // so the change of frequency neither grew nor shrank the wave.
    for (int n = 0; n < 44100; ++n) peak = std::max(peak, std::fabs(osc.renderSample()));
    EXPECT_NEAR(peak, 1.0, 1e-6);
}

TEST(Oscillator, BandLimitedShapesStayInRange)
{
    // For each shape, 4800 samples of 1 kHz at 48 kHz make 100 cycles.
    for (int shape : {Oscillator::kSaw, Oscillator::kSquare, Oscillator::kTriangle}) {
        PolyBLEPOscillator osc;
        osc.setShape(shape);
        osc.setSampleRate(48000);
        osc.setFrequency(1000);
        osc.reset();
        double low = 0, high = 0;
        for (int n = 0; n < 4800; ++n) {
            const double y = osc.renderSample();
            low = std::min(low, y);
            high = std::max(high, y);
        }
        // Each shape must swing past ±0.5 and stay inside ±1.1, so a small overshoot past ±1
        // passes but nothing larger does.
        EXPECT_GT(high, 0.5) << shape;
        EXPECT_LT(low, -0.5) << shape;
        EXPECT_LE(high, 1.1) << shape;
        EXPECT_GE(low, -1.1) << shape;
    }
}
