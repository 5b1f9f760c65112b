#pragma once
// Typed entry of the client's values: ratios into bend ranges, channel
// numbers, milliseconds, bank numbers with "off", and hexadecimal device
// IDs, read into the plain value the parameter stores.

#include <optional>

namespace midiclient {

// The semitones of a ratio text "a/b", 12 x log2(a / b), clamped to the
// bend ranges' 0..96 (b = 0 counts as 1). Empty for a text that is not of
// that form, and for a ratio that has no logarithm (a or a / b not above
// 0), which must change nothing.
struct RatioEntry {
    bool isRatio = false;
    std::optional<double> semitones;
};
RatioEntry readRatioEntry(const char* text);

// The plain value a typed text gives the parameter of tag; empty when the
// entry is refused. hexDeviceId: Sysex Device ID 1 is typed in hexadecimal.
// Tags without rules of their own read the text as the framework does.
std::optional<double> typedPlainValue(int tag, const char* text, bool hexDeviceId);

}  // namespace midiclient
