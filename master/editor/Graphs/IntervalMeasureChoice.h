#pragma once
// The interval measures the display menu offers: cents (1200 per 2/1), or
// commas (one unit per comma) of the "Comma Ratio" preference, and the
// commas the comma menu names.

#include "master/model/LIMConvert.h"

#include <cJSON.h>

#include <optional>

namespace rareri {

LIMConvert centsMeasure();
// One unit per comma of a {"num", "den"} object; none when the object is
// missing or is not a comma above 1/1 (the measure then stays as it is).
std::optional<LIMConvert> commaMeasure(const cJSON* commaRatio);
// The comma menu's items 0..3 (syntonic, pythagorean, septimal, diesis) as
// {"num", "den"}; none for "Custom..." and anything else.
std::optional<Ratio> menuComma(int item);

}  // namespace rareri
