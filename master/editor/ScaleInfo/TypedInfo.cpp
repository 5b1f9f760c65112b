/*
 * Parses a typed whole count, accepting only integral values that fit an int.
 */
#include "master/editor/ScaleInfo/TypedInfo.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace rareri {

std::optional<int> typedCount(const std::string& text)
{
    // Read with a point whatever the host's locale.
    const char* begin = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    // A plus sign is skipped for from_chars, except before a minus sign, so "+-3" still fails.
    if (*begin == '+' && begin[1] != '-') ++begin;
    double value = 0.0;
    const char* end = std::from_chars(begin, text.c_str() + text.size(), value).ptr;
    if (end == begin) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Any trailing text, a fraction such as "12.5", or an infinite or oversized value is rejected,
    // while "12.0" and "1e3" are accepted.
    if (*end || !std::isfinite(value) || value != std::floor(value) || std::fabs(value) > INT_MAX) return std::nullopt;
    return int(value);
}

}  // namespace rareri
