#pragma once
// "Rank 2": a generator stacked UP times upwards and DOWN times downwards,
// every power brought into the scale's period. Also the pieces that the
// Rank 2 MOS creator shares: the two-way chain and the generator size text.

#include "master/creators/ScaleCreator.h"
#include "master/model/ScaleDefinition.h"

namespace rareri {

class Rank2ScaleCreator : public ScaleCreator {
public:
    Rank2ScaleCreator(const std::vector<CreatorParamGroup>& groups, CurrentScaleAccessor currentScale);

    std::vector<CreatorStep> create(LockedAccessPtr<Scale>& scale, bool rescale) override;
    std::vector<GeneratorInfo> generators(LockedAccessPtr<Scale>& scale) override;
    void setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value) override;
    void parameterText(int index, char* buffer, bool alternate, int precision) override;
};

// Multiplies a chain value by a step; when a product overflows the value
// continues as a decimal over 1. False when the chain dies (the value became
// 0, infinite or not a number).
bool advanceChainValue(Ratio& value, const Ratio& step);

// The generator (a/b) stacked up to `up` times upwards and `down` times
// downwards, alternating, each power reduced into the scale's period, with
// the exponents [i] and [-i]; at most 2048 steps.
// `reduce` brings a ratio into the period.
template <class Reduce>
std::vector<CreatorStep> twoWayChain(const Ratio& generator, int32_t up, int32_t down, Reduce reduce)
{
    std::vector<CreatorStep> steps;
    if (up <= 0 && down <= 0) return steps;
    const Ratio upStep = generator;
    const Ratio downStep{generator.den, generator.num};
    Ratio upValue = upStep;
    Ratio downValue = downStep;
    bool upAlive = true;
    bool downAlive = true;
    for (int32_t i = 1; steps.size() < static_cast<std::size_t>(kStepSlots) && (upAlive || downAlive); ++i) {
        if (upAlive && i <= up) {
            steps.push_back({reduce(upValue), {i}});
            upAlive = advanceChainValue(upValue, upStep);
        }
        if (downAlive && i <= down) {
            steps.push_back({reduce(downValue), {-i}});
            downAlive = advanceChainValue(downValue, downStep);
        }
        if (i >= up && i >= down) break;
    }
    return steps;
}

// "<size> <unit>" of the generator in the measure's units; with a negative
// precision, whole sizes print without decimals and others with two.
void formatGeneratorSize(char* buffer, const Ratio& generator, const LIMConvert& measure, int precision);

}  // namespace rareri
