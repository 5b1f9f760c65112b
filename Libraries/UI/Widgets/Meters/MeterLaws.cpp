/*
 * Implements both meter laws as a forward map from value to distance below the bar's top, and its
 * inverse. NaN values become 0, values are clamped to [0, kMeterTop], and a non-finite distance or
 * a bar length of 0 or less gives share 0. Law 1 solves a quadratic for e, the squared share
 * measured from the bottom; the inverse solves the matching quadratic for the value.
 */
#include "Libraries/UI/Widgets/Meters/MeterLaws.h"

#include <algorithm>
#include <cmath>

double meterValueToPixel(double value, int law, double exponent, double barLength)
{
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, kMeterTop);
    double d = 0;
    if (law == 1) {
        double e = 0;
        if (v >= kMeterTop) {
            e = 1;
        } else if (v > 0) {
            // Of the two equal forms, the one without cancellation (the
            // second also holds at 0.9, where a is 0).
            const double a = (v - 0.9) / ((kMeterTop - v) * v) * 100;
            const double root = std::sqrt((a - 1) * (a - 1) + 2 * a);
            e = a >= 1 ? (root + a - 1) / (2 * a) : 1 / (root - a + 1);
        }
        d = std::sqrt(e);
    } else {
        // Every law other than 1 lands here. Example: value 2 with exponent 2 gives sqrt(0.25) =
        // 0.5, a mark halfway down.
        d = std::pow(v / kMeterTop, 1.0 / exponent);
    }
    return (1 - d) * barLength;
}

double meterPixelToValue(double distance, int law, double exponent, double barLength)
{
    const double share = barLength > 0 && std::isfinite(distance) ? distance / barLength : 0.0;
    if (law == 1) {
        const double d = std::clamp(1 - share, 0.0, 1.0);
        const double a = d * d;
        if (a == 0) return 0;
        if (a == 1) return kMeterTop;
        const double big = (a - 0.5) / ((1 - a) * a) / 100;
        const double c = kMeterTop * big - 1;
        const double root = std::sqrt(3.6 * big + c * c);
        // Each branch keeps the quadratic's root without cancellation. A distance of 0 returns
        // kMeterTop and a full bar returns 0.
        return c > 0 ? (root + c) / (2 * big) : 1.8 / (root - c);
    }
    return kMeterTop * std::pow(1 - std::clamp(share, 0.0, 1.0), exponent);
}
