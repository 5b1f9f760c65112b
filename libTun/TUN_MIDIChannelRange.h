#pragma once
// A range of MIDI channels of the [Assignment] section, 1 <= first <= last <= 65535.
#include <string>

namespace TUN {

class CMIDIChannelRange {
public:
    virtual ~CMIDIChannelRange() = default;

    // "5", "1-16" or "3 - 7" (whitespace ignored). On failure both channels are 0.
    bool Parse(const std::string& text);
    // "3" for a single channel, "1-16" for a range.
    std::string ToText() const;

    long first = 0;
    long last = 0;
};

}  // namespace TUN
