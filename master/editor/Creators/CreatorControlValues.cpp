// Creator control values as record values.
#include "master/editor/Creators/CreatorControlValues.h"

#include "Libraries/PlugBase/ValueCurves.h"
#include "master/creators/ScaleCreators.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rareri {

std::optional<CreatorParameter> creatorParameterOf(const ScaleCreators& creators, int tag, int base)
{
    if (tag < base) return std::nullopt;
    // Tags give 1000 parameters to each creator: base + 2005 names creator 2, parameter 5.
    const int c = (tag - base) / 1000, p = (tag - base) % 1000;
    if (c >= creators.creatorCount() || p >= creators.parameterCount(c)) return std::nullopt;
    return CreatorParameter{c, p};
}

std::optional<CreatorRecordValues> creatorRecordValues(const ScaleCreators& creators, int tag, float value)
{
    const auto named = creatorParameterOf(creators, tag, kCreatorValueTags);
    if (!named) return std::nullopt;
    // The spec is looked up by the parameter's group row and its index within that group.
    const CreatorParamSpec* spec = creators.spec(creators.parameterGroupRow(named->creator, named->parameter),
                                                 creators.parameterGroupIndex(named->creator, named->parameter));
    if (!spec) return std::nullopt;
    switch (spec->valueType) {
        // A ratio slider spans 2^-20 to 2^20 on a log scale: 0 gives 2^-20, 0.5 gives 1 and 1
        // gives 2^20; its second value is 1.0, while the other kinds get 0.0.
        case kCreatorValueRatio: return CreatorRecordValues{std::pow(2.0, (2.0 * value - 1.0) * 20.0), 1.0};
        case kCreatorValueFloat:
            return CreatorRecordValues{
                normalisedToPlain(spec->curve, value, spec->minimum.floatValue, spec->maximum.floatValue), 0.0};
        case kCreatorValueInt: return CreatorRecordValues{std::round(value), 0.0};
        default: return std::nullopt;
    }
}

float creatorControlValue(const CreatorParamSpec& spec, const CreatorValue& cell)
{
    switch (spec.valueType) {
        case kCreatorValueRatio: return creatorRatioSliderValue(cell.ratio);
        case kCreatorValueFloat:
            return plainToNormalised(spec.curve, cell.floatValue, spec.minimum.floatValue, spec.maximum.floatValue);
        case kCreatorValueInt: return float(cell.intValue);
        default: return 0.0f;
    }
}

float creatorRatioSliderValue(const Ratio& ratio)
{
    const double r = ratio.num / ratio.den;
    // A ratio that is not positive, or is NaN or infinite, sits at the middle, which is the slider
    // value of 1/1.
    if (!(r > 0.0) || !std::isfinite(r)) return 0.5f;
    // The inverse of the ratio mapping: 2/1 gives (1/20 + 1)/2 = 0.525, clamped to [0, 1].
    return float(std::clamp((std::log2(r) / 20.0 + 1.0) / 2.0, 0.0, 1.0));
}

std::optional<int> steppedCreatorOption(const std::vector<std::string>& options, int current, int value)
{
    for (size_t k = 0; k < options.size(); ++k) {
        // Options are read as integers with atoi, and the first one equal to current is used.
        if (std::atoi(options[k].c_str()) != current) continue;
        // -1 steps to the next option and -2 to the previous one; any other value, or a step past
        // either end, gives nothing.
        if (value == -1 && k + 1 < options.size()) return std::atoi(options[k + 1].c_str());
        if (value == -2 && k >= 1) return std::atoi(options[k - 1].c_str());
        return std::nullopt;
    }
    // A current value that matches no option gives nothing.
    return std::nullopt;
}

}  // namespace rareri
