/*
 * Builds the "Rank 2" creator, which stacks one generator UP times upwards and DOWN times
 * downwards and brings every power into the scale's period. It also defines the chain and
 * size-text helpers that the Rank 2 MOS creator shares. The generator appears in two entries, a
 * plain ratio and a size in the scale's units. Changing either entry marks the other as changed so
 * both views stay in step.
 */
#include "master/creators/Rank2ScaleCreator.h"

#include <cmath>
#include <cstdio>

#include "master/model/LIMConvert.h"
#include "master/model/Scale.h"
#include "master/creators/ScaleCreatorText.h"
#include "Libraries/PlugBase/Utilities.h"

namespace rareri {

namespace {

// Indices follow the push order in the constructor: entries 0 and 1 both hold the generator.
constexpr int kGenerator = 0;
constexpr int kGeneratorSize = 1;
constexpr int kUp = 2;
constexpr int kDown = 3;

CreatorParamEntry rank2Entry(const char* name, int column, int32_t kind, int32_t display, float y, float height,
                             const char* description)
{
    CreatorParamEntry entry;
    entry.groupId = "HalvaneGenerators";
    entry.column = column;
    entry.y = y;
    entry.width = 288;
    entry.height = height;
    entry.labelWidth = 112;
    entry.layoutKind = kind;
    entry.ratioDisplay = display;
    entry.name = name;
    entry.description = description;
    return entry;
}

}  // namespace

bool advanceChainValue(Ratio& value, const Ratio& step)
{
    // Numerators and denominators multiply separately so the value stays a ratio, e.g. 3/2 then
    // 9/4.
    Ratio next{value.num * step.num, value.den * step.den};
    if (std::isinf(next.num) || std::isinf(next.den)) {
        next = Ratio{(value.num / value.den) * (step.num / step.den), 1.0};
        if (!std::isfinite(next.num)) return false;
    }
    // A part that became zero, such as one that underflowed, ends the chain rather than leaving a
    // zero value or a zero divisor.
    if (next.num == 0.0 || next.den == 0.0) return false;
    value = next;
    return true;
}

void formatGeneratorSize(char* buffer, const Ratio& generator, const LIMConvert& measure, int precision)
{
    // The size is the generator's share of the period in log terms, scaled to the units: 3/2 in a
    // period of 2 with 1200 units gives about 701.96.
    const double size =
        std::log(generator.num / generator.den) * measure.unitsPerPeriod / std::log(measure.periodValue);
    int decimals = precision;
    if (decimals < 0)
        decimals = std::fabs(size) < 1e12 && std::llround(100.0 * size) == 100 * std::llround(size) ? 0 : 2;
    std::snprintf(buffer, kCreatorTextSize, "%s %s", fixedText(size, decimals).c_str(), measure.unitName.c_str());
}

Rank2ScaleCreator::Rank2ScaleCreator(const std::vector<CreatorParamGroup>& groupList, CurrentScaleAccessor accessor)
    : ScaleCreator(groupList, std::move(accessor))
{
    creatorName = "Rank 2";
    entries.push_back(rank2Entry("GENERATOR", 0, kCreatorLayoutGeneratorRow, kCreatorRatioPlain, 11, 20,
                                 "Set the generator interval."));
    entries.push_back(rank2Entry("GENERATOR", 0, kCreatorLayoutGeneratorRow, kCreatorRatioSizeDisplay, 16, 26,
                                 "Set the generator interval."));
    entries.push_back(rank2Entry("UP", 1, kCreatorLayoutRow, kCreatorRatioPlain, 33, 20,
                                 "Set the positive range of the generator chain."));
    entries.push_back(rank2Entry("DOWN", 2, kCreatorLayoutRow, kCreatorRatioPlain, 55, 20,
                                 "Set the negative range of the generator chain."));
    finishEntries();
}

std::vector<CreatorStep> Rank2ScaleCreator::create(LockedAccessPtr<Scale>& scale, bool)
{
    if (!scale) return {};
    Scale* s = scale.get();
    // The chain comes out alternating up and down powers, not in value order.
    std::vector<CreatorStep> steps = twoWayChain(ratioForUse(s, kGenerator), intForUse(s, kUp), intForUse(s, kDown),
                                                 [s](const Ratio& r) { return reduceIntoPeriod(s, r); });
    sortAndPruneSteps(scale, steps);
    return steps;
}

std::vector<GeneratorInfo> Rank2ScaleCreator::generators(LockedAccessPtr<Scale>& scale)
{
    return ratioGenerators(scale.get(), kGenerator, 1);
}

void Rank2ScaleCreator::setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value)
{
    storeParameterValue(scale, index, value);
    // Both entries show the same generator; refresh the other view too.
    if (index == kGenerator) markChanged(scale.get(), kGeneratorSize);
    if (index == kGeneratorSize) markChanged(scale.get(), kGenerator);
}

void Rank2ScaleCreator::parameterText(int index, char* buffer, bool alternate, int precision)
{
    if (index != kGeneratorSize) {
        ScaleCreator::parameterText(index, buffer, alternate, precision);
        return;
    }
    // The buffer is emptied first so that a missing scale or spec leaves empty text.
    buffer[0] = '\0';
    Scale* shown = shownScale();
    if (!shown || !parameterSpec(index)) return;
    formatGeneratorSize(buffer, cellOf(shown, index).ratio, scaleMeasure(shown), precision);
}

}  // namespace rareri
