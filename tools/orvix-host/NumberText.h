#pragma once
// The host's own number texts (arguments it reads, events and parameters it
// prints) in the same form under every locale: the host takes the user's
// locale for the plug-ins it loads, but a point stays its decimal separator.

#include <algorithm>
#include <charconv>
#include <string>

namespace host {

// The whole text as a number ("2.5", "-1e3", "inf", "nan"; an optional
// leading '+'); false when it is empty or anything else follows the number.
inline bool readWholeNumber(const std::string& text, double& value)
{
    const char* first = text.c_str();
    const char* last = first + text.size();
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

// "%.*f" as the C locale writes it.
inline std::string fixedText(double value, int decimals)
{
    char text[420];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(decimals, 0, 100));
    return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace host
