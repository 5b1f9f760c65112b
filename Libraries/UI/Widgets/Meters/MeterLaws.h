#pragma once
// The meter scales: where a linear amplitude (1 = 0 dB, 8 = the top of
// every scale, 0 = minus infinity) lies on a bar of barLength pixels,
// measured down from the top, and back. Law 0 is a power law with the given
// exponent, law 1 a rational law that puts 0.9 at (1 - sqrt(0.5)) of the
// bar. The two functions are inverses of each other for each law.

constexpr double kMeterTop = 8.0;

double meterValueToPixel(double value, int law, double exponent, double barLength);
double meterPixelToValue(double distance, int law, double exponent, double barLength);
