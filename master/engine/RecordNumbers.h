#pragma once
// Whole numbers that edit records carry in doubles. A value that is not
// finite or lies beyond int32 is no number a record can mean (and casting
// it would be undefined): the record is refused, changing nothing.

#include <cstdint>
#include <optional>

namespace rareri {

// v truncated towards zero, or none when v is NaN, infinite or beyond int32.
inline std::optional<int32_t> recordInt32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::nullopt;
    return static_cast<int32_t>(v);
}

}  // namespace rareri
