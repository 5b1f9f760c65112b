#include "master/editor/Graphs/CircleLabels.h"

#include <cmath>
#include <cstdio>

namespace rareri {

std::string fractionLabel(const Ratio& r, int termLimit, const char* decimals)
{
    char text[64];
    if (isIntegerRatio(r) && r.num < termLimit && r.den < termLimit)
        std::snprintf(text, sizeof text, "%.0f/%.0f", r.num, r.den);
    else
        std::snprintf(text, sizeof text, decimals, r.den == 0 ? 0.0 : r.num / r.den);
    return text;
}

int nearestValue(const std::vector<double>& values, double v)
{
    int best = -1;
    for (size_t i = 0; i < values.size(); ++i)
        if (best < 0 || std::fabs(values[i] - v) < std::fabs(values[size_t(best)] - v)) best = int(i);
    return best;
}

std::string differenceLabel(double value, const Ratio& fraction, double other, const Ratio& otherFraction, bool units)
{
    if (units) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value - other);
        return text;
    }
    Ratio quotient{fraction.num * otherFraction.den, fraction.den * otherFraction.num};
    reduceRatio(quotient.num, quotient.den);
    return fractionLabel(quotient, 1000, "%.3f");
}

}  // namespace rareri
