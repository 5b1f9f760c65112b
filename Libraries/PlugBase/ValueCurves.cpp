/*
 * Converts a parameter's plain value to the 0..1 normalised value and back, for each curve number,
 * and tells a host how many steps a curve has. Both directions first guard against a degenerate
 * range and NaN input, then clamp the input, compute in double for the chosen curve and clamp the
 * result into range. Stepped curves split the normalised range into r + 1 equal bands, so that
 * flooring in normalisedToPlain lands each band on one integer.
 */
#include "Libraries/PlugBase/ValueCurves.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOneThird = 0.3333333333333333;
constexpr double kLn2 = 0.6931471805599453;

// Subtracts the remainder of the integer part, so that the value falls to a
// multiple of step counted from 0 (not from the minimum).
double downToMultiple(double value, int64_t step)
{
    // Example: 13 with step 6 gives 12. The C++ remainder keeps the sign, so -7 gives -6.
    return value - static_cast<double>(static_cast<int64_t>(value) % step);
}

float clampToUnit(double x)
{
    // A NaN or infinite result from a curve becomes 0.
    if (!std::isfinite(x)) return 0.0f;
    return static_cast<float>(std::clamp(x, 0.0, 1.0));
}

}  // namespace

float plainToNormalised(int64_t curve, float plain, float lo, float hi)
{
    // This test is also false for NaN bounds, which then give 0.
    if (!(hi > lo)) return 0.0f;
    const float v = std::isnan(plain) ? lo : std::clamp(plain, lo, hi);
    const float r = hi - lo;
    const double t = (static_cast<double>(v) - lo) / r;
    double x = 0.0;
    switch (curve) {
        case kCurveLinear:
        case kCurveOnOff:
        case kCurveRoundedLinear: x = (v - lo) / r; break;
        // Example: with 20..20000, the value 632.5 gives log(31.6)/log(1000), about 0.5.
        case kCurveLogarithmic: x = std::log(v / lo) / std::log(hi / lo); break;
        case kCurveSquare: x = std::sqrt(t); break;
        case kCurveCube: x = std::pow(t, kOneThird); break;
        case kCurveIntegerSteps:
        case kCurveStepsOfSix:
        // Example: with 0..3, the value 2 gives 2/4 = 0.5. Each integer owns a band of 1/4, so 3
        // gets 0.75..1.
        case kCurveStepsOfTwelve: x = (v - lo) / (r + 1.0f); break;
        case kCurveBipolarCube: {
            const double s = static_cast<float>(2.0 * (static_cast<double>(v) - lo) / r - 1.0);
            const double sign = s < 0 ? -1.0 : (s > 0 ? 1.0 : 0.0);
            x = 0.5 + 0.5 * sign * std::pow(std::fabs(s), kOneThird);
            break;
        }
        case kCurvePowersOfTwo:
            // The plain value first falls to the power of two at or below it: with 1..8, the value
            // 5 gives floor(log2 5) = 2, so 2/3.
            x = std::floor(std::log2(static_cast<double>(v) / lo)) / std::log2(static_cast<double>(hi) / lo);
            break;
        case kCurveQuartic: x = std::pow(t, 0.25); break;
        default: return 0.0f;
    }
    return clampToUnit(x);
}

float normalisedToPlain(int64_t curve, float normalised, float lo, float hi)
{
    if (!(hi > lo)) return lo;
    const float x = std::isnan(normalised) ? 0.0f : std::clamp(normalised, 0.0f, 1.0f);
    const float r = hi - lo;
    const double xd = x;
    double v = lo;
    switch (curve) {
        case kCurveLinear: v = lo + r * x; break;
        case kCurveLogarithmic: v = lo * std::exp(x * std::log(hi / lo)); break;
        case kCurveSquare: v = lo + xd * xd * r; break;
        case kCurveCube: v = lo + xd * xd * xd * r; break;
        case kCurveIntegerSteps: {
            const float sum = x * (r + 1.0f) + lo;
            // Example: with 0..3, x = 0.5 gives 0.5 * 4 = 2, which floors to 2; x = 1 gives 4,
            // which the clamp below brings down to 3.
            v = std::floor(static_cast<double>(sum) + 0.00001);
            break;
        }
        case kCurveStepsOfSix: {
            const float sum = x * (r + 1.0f) + lo;
            // This sum is rounded to nearest before falling to a multiple of 6: with 0..24, x =
            // 0.5 gives 12.5, which rounds to 13 and falls to 12.
            v = downToMultiple(std::floor(static_cast<double>(sum) + 0.5), 6);
            break;
        }
        case kCurveOnOff: v = std::floor(lo + r * x); break;
        case kCurveStepsOfTwelve: {
            // The offset of curve 4: a plain value's own normalised value may
            // come back a rounding error below it (12 as 11.99999).
            const float sum = x * (r + 1.0f) + lo;
            v = downToMultiple(std::floor(static_cast<double>(sum) + 0.00001), 12);
            break;
        }
        case kCurveBipolarCube: {
            const double s = 2.0 * xd - 1.0;
            v = lo + r * (0.5 + 0.5 * s * s * s);
            break;
        }
        case kCurvePowersOfTwo: {
            const float exponent = x * static_cast<float>(std::log(static_cast<double>(hi) / lo));
            // The exponent is counted in whole octaves and floored, so only lo times a power of
            // two comes back, itself floored to an integer.
            v = std::floor(lo * std::pow(2.0, std::floor(exponent / kLn2)));
            break;
        }
        case kCurveRoundedLinear: v = std::floor(lo + r * x + 0.000002); break;
        case kCurveQuartic: v = lo + xd * xd * xd * xd * r; break;
        default: v = 0.0; break;
    }
    // A non-finite result becomes lo instead of being clamped.
    if (!std::isfinite(v)) return lo;
    return std::clamp(static_cast<float>(v), lo, hi);
}

int32_t curveStepCount(int64_t curve, float minimum, float maximum)
{
    // n truncates the range to an integer. With 0..24, n is 24, so kCurveStepsOfSix offers 24/6 +
    // 1 = 5 steps and kCurveIntegerSteps offers 25.
    const auto n = static_cast<int32_t>(maximum - minimum);
    switch (curve) {
        case kCurveIntegerSteps:
        case kCurvePowersOfTwo:
        case kCurveRoundedLinear: return n + 1;
        case kCurveStepsOfSix: return n / 6 + 1;
        case kCurveStepsOfTwelve: return n / 12 + 1;
        case kCurveOnOff: return 1;
        default: return 0;
    }
}

int32_t curveStepSize(int64_t curve)
{
    switch (curve) {
        case kCurveStepsOfTwelve: return 12;
        case kCurveStepsOfSix: return 6;
        default: return 1;
    }
}
