#pragma once
// Reading what a user typed into a tuning cell: a number or a ratio, with an
// optional unit after it ("3/2", "1.5", "701.955 cents", "440 Hz"). This is
// the table's one entry to the typed-value grammar: anything else, a zero
// denominator, or a value that is not finite and positive is refused.

#include "master/model/Ratio.h"

#include <optional>
#include <string>

namespace rareri {

// A ratio or a plain number (den 1); none when the text is not one.
std::optional<Ratio> typedRatio(const std::string& text);
// A plain number, negative ones included (measure cells); none otherwise.
std::optional<double> typedNumber(const std::string& text);

}  // namespace rareri
