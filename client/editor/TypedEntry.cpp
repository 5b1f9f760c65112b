#include "client/editor/TypedEntry.h"

#include "Libraries/PlugBase/Utilities.h"
#include "client/engine/ClientParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
    const double a = parseNumber(text);
    double b = parseNumber(slash + 1);
    if (b == 0.0) b = 1.0;
    const double ratio = a / b;
    // A ratio of 0 or below (or not a number) has no logarithm: such an
    // entry would store -inf or NaN in the parameter and the saved state.
    if (!(a > 0.0) || !(ratio > 0.0) || !std::isfinite(ratio)) return entry;
    entry.semitones = std::clamp(12.0 * std::log2(ratio), 0.0, kLargestBendRange);
    return entry;
}

namespace {

std::optional<double> readTypedValue(int tag, const char* text, bool hexDeviceId)
{
    if (isBendRange(tag)) {
        const RatioEntry ratio = readRatioEntry(text);
        if (ratio.isRatio) return ratio.semitones;
        return parseNumber(text);
    }
    switch (tag) {
        case kChanLo:
        case kChanHi: return std::clamp(std::round(parseNumber(text)), 1.0, 16.0) - 1.0;
        case kGlideTime: return parseNumber(text) / 1000.0;
        case kTuningBankNum:
            if (strncasecmp(text, "off", 3) == 0) return 0.0;
            return parseNumber(text) + 1.0;
        case kSysexDeviceID1:
            if (hexDeviceId) return std::clamp(double(std::strtol(text, nullptr, 16)), 0.0, 127.0) + 1.0;
            return parseNumber(text) + 1.0;
        default: return parseNumber(text);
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
