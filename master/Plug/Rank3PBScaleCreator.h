#pragma once
// "Rank 3 PB": the lattice points of two generators that fall inside one
// periodicity block. The block is spanned by two edge vectors built from the
// COEFF A and COEFF B coefficients scaled by MULT 1 and MULT 2, shaped as a
// parallelogram or one of two hexagons, and shifted by POS 1, POS 2 and HEX
// POSITION. TEMPER applies the relation of generator 1 or 2 to the
// generator ratios, as in the Rank 3 creator.

#include "master/Plug/Rank3ScaleCreator.h"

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
