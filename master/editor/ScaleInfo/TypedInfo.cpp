#include "master/editor/ScaleInfo/TypedInfo.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace rareri {

std::optional<int> typedCount(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end || !std::isfinite(value) || value != std::floor(value) || std::fabs(value) > INT_MAX) return std::nullopt;
    return int(value);
}

}  // namespace rareri
