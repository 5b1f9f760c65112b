#pragma once
// "Rank 1 ET": the equal division of the scale's period into DIVISIONS steps.

#include "master/creators/ScaleCreator.h"

namespace rareri {

class Rank1ScaleCreator : public ScaleCreator {
public:
    Rank1ScaleCreator(const std::vector<CreatorParamGroup>& groups, CurrentScaleAccessor currentScale);

    std::vector<CreatorStep> create(LockedAccessPtr<Scale>& scale, bool rescale) override;
    std::vector<GeneratorInfo> generators(LockedAccessPtr<Scale>& scale) override;
};

}  // namespace rareri
