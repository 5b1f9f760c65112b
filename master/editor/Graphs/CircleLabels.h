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

// A label's box around its point outside the ring.
struct LabelBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const LabelBox& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// Which step labels the ring shows, markers in ring order (the last one
// normally the period, at 12 o'clock beside the tonic): never the first; the
// last unless a step is dragged whose box it overlaps; any other when its box
// overlaps neither neighbour's and, while nothing is dragged, neither it nor
// the one before it (but the first) overlaps the last one. dragged: an
// index, -1 for none.
std::vector<bool> ringLabelsShown(const std::vector<LabelBox>& boxes, int dragged);
// The reference scale's labels: one shows when its box does not overlap the
// next one's (the last's next is the first) and the one before did not
// overlap its own.
std::vector<bool> referenceLabelsShown(const std::vector<LabelBox>& boxes);

}  // namespace rareri
