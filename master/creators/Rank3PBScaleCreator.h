#pragma once
// "Rank 3 PB": the lattice points of two generators that fall inside one
// periodicity block. The block is spanned by two edge vectors built from the
// COEFF A and COEFF B coefficients scaled by MULT 1 and MULT 2, shaped as a
// parallelogram or one of two hexagons, and shifted by POS 1, POS 2 and HEX
// POSITION. TEMPER applies the relation of generator 1 or 2 to the
// generator ratios, as in the Rank 3 creator.

#include <algorithm>
#include <cmath>

#include "master/creators/Rank3ScaleCreator.h"

namespace rareri {

// The shape and position of a block over the lattice exponents (i, j).
struct PeriodicityBlock {
    double v = 1, c = 0, d = 0, w = 1;  // edges (v, d) and (c, w) in exponent space
    double p1 = 0, p2 = 0;              // POS 1, POS 2
    int32_t shape = 0;                  // 0 parallelogram, 1 hexagon +, 2 hexagon -
    double skew = 0.5;
    double hexPos = 0;

    double determinant() const { return v * w - c * d; }
    // Whether the lattice point (i, j) lies inside the block.
    bool contains(int64_t i, int64_t j) const;
    // The points of row i with j in [jLow, jHigh] that lie inside the block:
    // one run [first, last] (the block is convex); false when none.
    bool rowRun(int64_t i, int64_t jLow, int64_t jHigh, int64_t& first, int64_t& last) const;
};

// The places of a row of lattice points: place(k) = frac(x + k delta), a
// position within the period in [0, 1). The scan walks the row in `stride`
// interleaved sub-rows, along which the place moves by the small `drift`
// (stride delta less its nearest whole number), so that it can jump over
// the stretches above the threshold instead of visiting every point.
struct PlaceScan {
    double delta;
    int64_t stride;
    double drift;
};
// The cheapest stride (1 to 64) for rows of about rowLength points.
PlaceScan makePlaceScan(double delta, int64_t rowLength);

// Calls hit(k, place) for each k in [0, count) whose place is at most the
// threshold, which hit may lower as it goes. Places are accurate to a few
// ulps of their sum.
template <class Hit>
void scanPlaces(const PlaceScan& scan, double x, int64_t count, const double& threshold, Hit hit)
{
    double start = x;
    for (int64_t r = 0; r < scan.stride && r < count; ++r) {
        const int64_t n = (count - 1 - r) / scan.stride + 1;
        const double drift = scan.drift;
        double v = start;
        int64_t m = 0;
        while (m < n) {
            if (v <= threshold) {
                hit(r + m * scan.stride, v);
                ++m;
                v += drift;
                if (v >= 1.0) v -= 1.0;
                if (v < 0.0) v += 1.0;
                continue;
            }
            if (drift == 0.0) break;
            // Jump to the first sub-row point at or below the threshold:
            // upwards that is past the next wrap, downwards down to it.
            const double gap = drift > 0.0 ? (1.0 - v) / drift : (v - threshold) / -drift;
            const double steps = std::max(1.0, std::ceil(gap));
            if (steps >= static_cast<double>(n - m)) break;
            const int64_t k = static_cast<int64_t>(steps);
            m += k;
            v += static_cast<double>(k) * drift;
            v -= std::floor(v);
        }
        start += scan.delta;
        if (start >= 1.0) start -= 1.0;
    }
}

// How many of the lowest distinct steps a walk with the pattern can reach
// while it takes at most `takes` steps (an empty pattern takes each step in
// turn, entries below 1 count as 1); never more than cap.
std::size_t patternReach(const std::vector<int>& pattern, std::size_t takes, std::size_t cap);

class Rank3PBScaleCreator : public ScaleCreator {
public:
    Rank3PBScaleCreator(const std::vector<CreatorParamGroup>& groups, CurrentScaleAccessor currentScale);

    std::vector<CreatorStep> create(LockedAccessPtr<Scale>& scale, bool rescale) override;
    std::vector<GeneratorInfo> generators(LockedAccessPtr<Scale>& scale) override;
    void setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value) override;
    void parameterText(int index, char* buffer, bool alternate, int precision) override;
    double valueFromText(int index, const char* text) override;
    bool isParameterEnabled(int index, bool notSelected) override;

private:
    void updateLinks(LockedAccessPtr<Scale>& scale, bool rescale, int n);
    void updateShapeEntries(Scale* scale);
    PeriodicityBlock blockOf(Scale* scale) const;

    bool enabledStatePending = true;
    PeriodSizeMemory lastPeriodSize;
};

}  // namespace rareri
