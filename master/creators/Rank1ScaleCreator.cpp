/*
 * Equal division of the period: create returns the DIVISIONS - 1 steps strictly between unison and
 * the period, each tagged with its step number, and generators reports the single equal step.
 */
#include "master/creators/Rank1ScaleCreator.h"

#include <cmath>

#include "master/model/Scale.h"

namespace rareri {

namespace {
constexpr int kDivisions = 0;
}

Rank1ScaleCreator::Rank1ScaleCreator(const std::vector<CreatorParamGroup>& groupList, CurrentScaleAccessor accessor)
    : ScaleCreator(groupList, std::move(accessor))
{
    creatorName = "Rank 1 ET";
    CreatorParamEntry divisions;
    divisions.groupId = "HalvaneRank1";
    divisions.column = 0;
    divisions.y = 11;
    divisions.width = 288;
    divisions.height = 20;
    divisions.labelWidth = 112;
    divisions.name = "DIVISIONS";
    divisions.description = "Set the number of divisions of the period.";
    entries.push_back(divisions);
    finishEntries();
}

std::vector<CreatorStep> Rank1ScaleCreator::create(LockedAccessPtr<Scale>& scale, bool)
{
    std::vector<CreatorStep> steps;
    if (!scale) return steps;
    // A stored value below 1 (from a file) divides as 1: no steps.
    const int32_t n = intForUse(scale.get(), kDivisions);
    const Ratio period = scalePeriod(scale.get());
    // Steps are spaced evenly in log size: period 2 with 12 divisions gives 2^(i/12) for i from 1
    // to 11.
    const double octaves = std::log(period.num / period.den) / std::log(2.0);
    steps.reserve(static_cast<std::size_t>(n > 1 ? n - 1 : 0));
    for (int32_t i = 1; i < n; ++i) steps.push_back({Ratio{std::pow(2.0, octaves * i / n), 1.0}, {i}});
    return steps;
}

std::vector<GeneratorInfo> Rank1ScaleCreator::generators(LockedAccessPtr<Scale>& scale)
{
    std::vector<GeneratorInfo> list;
    if (!scale) return list;
    const int32_t n = intForUse(scale.get(), kDivisions);
    const Ratio period = scalePeriod(scale.get());
    GeneratorInfo info;
    // The generator is the n-th root of the period, one step's size: period 3 with 13 divisions
    // gives 3^(1/13).
    info.ratio = Ratio{std::pow(2.0, std::log2(period.num / period.den) / n), 1.0};
    info.maxSpan = 0;
    info.maxPrime = -1;
    list.push_back(info);
    return list;
}

}  // namespace rareri
