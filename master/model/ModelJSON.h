#pragma once
// Readers shared by the tuning model's JSON code: numbers taken the way the
// stored files need (truncated towards zero, out-of-range values brought
// into range instead of overflowing an int).

#include <cJSON.h>
#include <optional>

namespace rareri {

// The number of an item truncated towards zero and limited to [lo, hi]; NaN
// counts as lo. None when the item is absent or not a number.
std::optional<int> jsonIntInRange(const cJSON* item, int lo, int hi);

// jsonIntInRange over the whole int range.
std::optional<int> jsonInt(const cJSON* item);

// The number of an item; none when absent or not a number.
std::optional<double> jsonNumber(const cJSON* item);

// True when the item is present and not false.
bool jsonFlag(const cJSON* item);

}  // namespace rareri
