#pragma once
// The texts of the circle graph's labels: a step's interval (its value in
// units, or its ratio) and its difference from the nearest item of the inner
// circle (a harmonic, a numbered measure value or a reference step).

#include "master/model/Ratio.h"

#include <string>
#include <vector>

namespace rareri {

// "n/d" when the fraction is whole with both terms below termLimit, else its
// value with the decimals format.
std::string fractionLabel(const Ratio& r, int termLimit, const char* decimals);
// The index of the value nearest to v, -1 for none.
int nearestValue(const std::vector<double>& values, double v);
// A step (value in units and fraction) against another: the difference in
// units "%.2f", or the ratio step / other as a fraction label (terms below 1000).
std::string differenceLabel(double value, const Ratio& fraction, double other, const Ratio& otherFraction, bool units);

}  // namespace rareri
