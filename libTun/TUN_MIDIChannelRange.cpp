/*
 * Reads and prints one channel range: either a single number or two numbers joined by a hyphen,
 * within 1..65535, with the first not above the last.
 */
#include "TUN_MIDIChannelRange.h"

#include "TUN_Number.h"
#include "TUN_StringTools.h"

namespace TUN {

bool CMIDIChannelRange::Parse(const std::string& input)
{
    first = last = 0;
    const std::string text = StripWhitespace(input);
    const char* start = text.c_str();
    long a = 0;
    const char* end = ParseLong(start, a);
    if (end == start) return false;
    // A lone number must itself lie in 1..65535; with a hyphen, only a and b are range-checked.
    if (*end == '\0') {
        if (a < 1 || a > 65535) return false;
        first = last = a;
        return true;
    }
    if (*end != '-') return false;
    const char* second = end + 1;
    long b = 0;
    end = ParseLong(second, b);
    if (end == second || a < 1 || b < a || b > 65535) return false;
    first = a;
    last = b;
    return true;
}

std::string CMIDIChannelRange::ToText() const
{
    std::string text = LongToText(first);
    // A range with equal ends prints as one channel, so "4-4" comes back as "4".
    if (last != first) text.append("-").append(LongToText(last));
    return text;
}

}  // namespace TUN
