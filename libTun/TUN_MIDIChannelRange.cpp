#include "TUN_MIDIChannelRange.h"

#include "TUN_StringTools.h"

#include <cstdlib>

namespace TUN {

bool CMIDIChannelRange::Parse(const std::string& input)
{
    first = last = 0;
    const std::string text = StripWhitespace(input);
    const char* start = text.c_str();
    char* end = nullptr;
    const long a = std::strtol(start, &end, 10);
    if (end == start) return false;
    if (*end == '\0') {
        if (a < 1 || a > 65535) return false;
        first = last = a;
        return true;
    }
    if (*end != '-') return false;
    const char* second = end + 1;
    const long b = std::strtol(second, &end, 10);
    if (end == second || a < 1 || b < a || b > 65535) return false;
    first = a;
    last = b;
    return true;
}

std::string CMIDIChannelRange::ToText() const
{
    std::string text = LongToText(first);
    if (last != first) text.append("-").append(LongToText(last));
    return text;
}

}  // namespace TUN
