#include "TUN_Number.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

namespace TUN {

namespace {

// Whether the number text that overflowed or underflowed is too small: an
// exponent with a minus sign, or no non-zero digit before the point.
bool tooSmall(const char* first, const char* last)
{
    for (const char* p = first; p < last; ++p)
        if (*p == 'e' || *p == 'E') return p + 1 < last && p[1] == '-';
    for (const char* p = first; p < last && *p != '.'; ++p)
        if (*p >= '1' && *p <= '9') return false;
    return true;
}

// Skips leading whitespace and one sign; answers where the digits start.
const char* skipSpaceAndSign(const char* text, bool& negative)
{
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    negative = *text == '-';
    return *text == '+' || *text == '-' ? text + 1 : text;
}

}  // namespace

const char* ParseDouble(const char* text, double& value)
{
    value = 0.0;
    bool negative = false;
    const char* p = skipSpaceAndSign(text, negative);
    // from_chars takes no '+' and no second sign.
    if (*p == '+' || *p == '-') return text;
    const char* last = p + std::strlen(p);
    double number = 0.0;
    const auto [end, error] = std::from_chars(p, last, number, std::chars_format::general);
    if (end == p) return text;
    if (error == std::errc::result_out_of_range) number = tooSmall(p, end) ? 0.0 : HUGE_VAL;
    value = negative ? -number : number;
    return end;
}

const char* ParseLong(const char* text, long& value)
{
    value = 0;
    bool negative = false;
    const char* p = skipSpaceAndSign(text, negative);
    if (!std::isdigit(static_cast<unsigned char>(*p))) return text;
    // Digits read as a magnitude, so that LONG_MIN reads too.
    unsigned long magnitude = 0;
    const auto [end, error] = std::from_chars(p, p + std::strlen(p), magnitude, 10);
    const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1UL : LONG_MAX;
    if (error == std::errc::result_out_of_range || magnitude > limit) magnitude = limit;
    value = negative ? static_cast<long>(0UL - magnitude) : static_cast<long>(magnitude);
    return end;
}

std::string FixedText(double value, int decimals)
{
    // A double in fixed notation has at most 309 digits before the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

}  // namespace TUN
