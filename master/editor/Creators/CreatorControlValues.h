#pragma once
// What the creator parameter controls of the editor send to the engine: a
// cell's control value as the plain value a creator record carries, and the
// option a step button moves to.

#include <optional>
#include <string>
#include <vector>

namespace rareri {

class ScaleCreators;
struct CreatorParamSpec;
struct CreatorValue;
struct Ratio;

// Tag forms of creator c's parameter p.
inline constexpr int kCreatorValueTags = 100000;    // the value cell
inline constexpr int kCreatorMenuTags = 1000000;    // builds its option menu
inline constexpr int kCreatorOptionTags = 2000000;  // steps its option (-1 next, -2 previous)

struct CreatorParameter {
    int creator;
    int parameter;
};
// The creator and parameter of a tag of the form base + 1000 c + p; none
// when the tag is below the base or names no parameter of a creator.
std::optional<CreatorParameter> creatorParameterOf(const ScaleCreators& creators, int tag, int base);

// The two values of a parameter-change record for a control value: a ratio
// from its slider value (1/1 at 0.5, 2^20 at 1), a number through its
// curve, an integer as it stands.
struct CreatorRecordValues {
    double first = 0.0;
    double second = 0.0;
};
std::optional<CreatorRecordValues> creatorRecordValues(const ScaleCreators& creators, int tag, float value);

// The control value that shows a stored cell: the inverse of the record
// values above (a ratio as its slider value, a number on its curve, an
// integer as it stands).
float creatorControlValue(const CreatorParamSpec& spec, const CreatorValue& cell);
// A ratio as a slider value: 1/1 at 0.5, 2^20 at 1; 0.5 for a ratio that is
// not positive and finite.
float creatorRatioSliderValue(const Ratio& ratio);

// The option a step of the option list moves to from the current value:
// value -1 the next, -2 the previous option; none at either end, for other
// values, or when the current value is not one of the options.
std::optional<int> steppedCreatorOption(const std::vector<std::string>& options, int current, int value);

}  // namespace rareri
