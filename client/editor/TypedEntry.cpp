#include "client/editor/TypedEntry.h"

#include "Libraries/PlugBase/Utilities.h"
#include "client/engine/ClientParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace midiclient {

namespace {

constexpr double kLargestBendRange = 96.0;

bool isBendRange(int tag) { return tag >= kPBUpRange && tag <= kInstPBDownRange; }

}  // namespace

RatioEntry readRatioEntry(const char* text)
{
    RatioEntry entry;
    const char* slash = text ? std::strchr(text, '/') : nullptr;
    if (!slash) return entry;
    entry.isRatio = true;
    // Each term is one number whole: "3/2x" and "3/2/2" are refused, not
    // read as 3/2.
    const std::optional<double> first = parseTypedNumber(std::string(text, slash).c_str());
    const std::optional<double> second = parseTypedNumber(slash + 1);
    if (!first || !second) return entry;
    const double a = *first;
    double b = *second;
    if (b == 0.0) b = 1.0;
    const double ratio = a / b;
    // A ratio of 0 or below (or not a number) has no logarithm: such an
    // entry would store -inf or NaN in the parameter and the saved state.
    if (!(a > 0.0) || !(ratio > 0.0) || !std::isfinite(ratio)) return entry;
    entry.semitones = std::clamp(12.0 * std::log2(ratio), 0.0, kLargestBendRange);
    return entry;
}

namespace {

// The number typed, or none for text that is no number ("abc", "nan"); a
// number too large for any field ("1e400") stands at a size every field
// clamps, also as a float.
std::optional<double> typedNumber(const char* text)
{
    const std::optional<double> n = parseTypedNumber(text);
    if (!n) return std::nullopt;
    return std::clamp(*n, -1e30, 1e30);
}

// Whether text is word (any letter case) with nothing else but spaces around
// it: "offset" is no "off", and "7Fzz" no hexadecimal number.
bool isOnlyWord(const char* text, const char* word)
{
    while (*text == ' ' || *text == '\t') ++text;
    const size_t length = std::strlen(word);
    if (strncasecmp(text, word, length) != 0) return false;
    for (text += length; *text; ++text)
        if (*text != ' ' && *text != '\t') return false;
    return true;
}

std::optional<double> readTypedValue(int tag, const char* text, bool hexDeviceId)
{
    if (isBendRange(tag)) {
        const RatioEntry ratio = readRatioEntry(text);
        if (ratio.isRatio) return ratio.semitones;
        return typedNumber(text);
    }
    if (tag == kTuningBankNum && isOnlyWord(text, "off")) return 0.0;
    if (tag == kSysexDeviceID1 && hexDeviceId) {
        char* end = nullptr;
        const long id = std::strtol(text, &end, 16);
        if (end == text || !isOnlyWord(end, "")) return std::nullopt;
        return std::clamp(double(id), 0.0, 127.0) + 1.0;
    }
    const std::optional<double> n = typedNumber(text);
    if (!n) return std::nullopt;
    switch (tag) {
        case kChanLo:
        case kChanHi: return std::clamp(std::round(*n), 1.0, 16.0) - 1.0;
        case kGlideTime: return *n / 1000.0;
        case kTuningBankNum:
        case kSysexDeviceID1: return *n + 1.0;
        default: return *n;
    }
}

}  // namespace

std::optional<double> typedPlainValue(int tag, const char* text, bool hexDeviceId)
{
    if (!text) return std::nullopt;
    const std::optional<double> value = readTypedValue(tag, text, hexDeviceId);
    // "inf" or "nan" typed as a number is no value either.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace midiclient
