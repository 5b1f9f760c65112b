#pragma once
// "Harmonic Series": harmonics (n over DIVISOR) or subharmonics (DIVISOR over
// n) of a run of harmonic indexes, each brought into the scale's period.
// UPPER and LOWER hold an index k; the harmonic number shown and typed is
// k + 1 for k >= 1, 1 for k = 0 and k - 1 for k <= -1.

#include "master/creators/ScaleCreator.h"

namespace rareri {

class HarmonicSeriesScaleCreator : public ScaleCreator {
public:
    HarmonicSeriesScaleCreator(const std::vector<CreatorParamGroup>& groups, CurrentScaleAccessor currentScale);

    std::vector<CreatorStep> create(LockedAccessPtr<Scale>& scale, bool rescale) override;
    void setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value) override;
    void parameterText(int index, char* buffer, bool alternate, int precision) override;
    double valueFromText(int index, const char* text) override;
};

}  // namespace rareri
