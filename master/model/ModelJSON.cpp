/*
 * Reads cJSON numbers as ints truncated toward zero and clamped to a range, or as plain doubles,
 * and reads flags where any present item that is not false counts as set.
 */
#include "master/model/ModelJSON.h"

#include <cmath>
#include <limits>

namespace rareri {

std::optional<int> jsonIntInRange(const cJSON* item, int lo, int hi)
{
    if (!cJSON_IsNumber(item)) return std::nullopt;
    const double v = std::trunc(item->valuedouble);
    // NaN is caught here because every comparison with it is false, so it would otherwise reach
    // the int cast.
    if (std::isnan(v) || v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<int>(v);
}

std::optional<int> jsonInt(const cJSON* item)
{
    return jsonIntInRange(item, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

std::optional<double> jsonNumber(const cJSON* item)
{
    if (!cJSON_IsNumber(item)) return std::nullopt;
    return item->valuedouble;
}

bool jsonFlag(const cJSON* item) { return item != nullptr && !cJSON_IsFalse(item); }

}  // namespace rareri
