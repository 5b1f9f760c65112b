/*
 * Turns the master's own preferences, stored as JSON values, into display text, and maps Snap Max
 * Error onto a 0 to 1 control value. masterPreferenceText matches the name without regard to case
 * and returns "-" for a value it cannot read. It returns nothing for a name that is not its own,
 * so the caller can fall back to other formatting. Ratio items are read as num and den through one
 * helper.
 */
#include "master/editor/PreferenceTexts.h"

#include "master/engine/TagTextFormat.h"
#include "master/model/Primes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace rareri {

namespace {

// Port names are cut to this many characters when shown.
constexpr size_t kPortNameLength = 256;
// The error range runs from 0.01 cents up to an octave; a value that cannot be read counts as 50
// cents.
constexpr double kLeastCents = 0.01;
constexpr double kDefaultErrorCents = 50.0;

bool named(const std::string& name, const char* expected) { return strcasecmp(name.c_str(), expected) == 0; }

// The num and den of a ratio entry; none when either is missing.
std::optional<std::pair<double, double>> ratioOf(const cJSON* value)
{
    const cJSON* num = cJSON_GetObjectItemCaseSensitive(value, "num");
    const cJSON* den = cJSON_GetObjectItemCaseSensitive(value, "den");
    if (!cJSON_IsNumber(num) || !cJSON_IsNumber(den)) return std::nullopt;
    return std::make_pair(num->valuedouble, den->valuedouble);
}

std::string printf1(const char* format, int precision, double value)
{
    char buffer[64];
    // "%.*f" takes precision from the argument list. Output longer than the 64-byte buffer is cut
    // short.
    std::snprintf(buffer, sizeof buffer, format, precision, value);
    return buffer;
}

}  // namespace

std::optional<std::string> masterPreferenceText(const std::string& name, const cJSON* value, int precision,
                                                const LIMConvert& measure, const GridPortNames& ports)
{
    if (named(name, "Snap Prime Limit")) {
        if (!cJSON_IsNumber(value)) return "-";
        const double index = value->valuedouble;
        // The value is an index into primeTable, kept only when above 1 and below the table's
        // size. A fractional index truncates, so 2.7 reads primeTable[2].
        if (!(index > 1 && index < double(primeTable.size()))) return "-";
        return std::to_string(primeTable[size_t(index)]);
    }
    if (named(name, "Snap Max Error")) {
        const auto ratio = ratioOf(value);
        if (!ratio || ratio->second == 0.0) return "-";
        // The num/den quotient is turned into the measure's units and printed with precision
        // digits, then its unit name.
        const double units = measure.ratioToUnits(ratio->first / ratio->second);
        return printf1("%.*f", precision, units) + " " + measure.unitName;
    }
    if (named(name, "Snap Max Tenney Height")) {
        if (!cJSON_IsNumber(value)) return "-";
        // Zero is shown as OFF; any other number is shown to precision digits.
        if (value->valuedouble == 0.0) return "OFF";
        return printf1("%.*f", precision, value->valuedouble);
    }
    if (named(name, "Snap Compound Limit")) {
        if (!cJSON_IsNumber(value)) return "-";
        if (value->valueint == 0) return "OFF";
        return std::to_string(value->valueint);
    }
    if (named(name, "Comma Ratio")) {
        const auto ratio = ratioOf(value);
        if (!ratio) return "-";
        // Whole terms as a ratio; else the quotient with every digit of the
        // precision, zeros kept.
        const std::string whole = ratioText(ratio->first, ratio->second, -1);
        // A slash means ratioText found whole terms. Otherwise the quotient is printed, so 3 over
        // 2 at precision 3 would read 1.500.
        if (whole.find('/') != std::string::npos) return whole;
        return printf1("%.*f", precision, ratio->first / ratio->second);
    }
    const std::string* port = named(name, "Grid Controller In")         ? &ports.in
                              : named(name, "Grid Controller Out")      ? &ports.out
                              : named(name, "Grid Controller MIDI Out") ? &ports.midiOut
                                                                        : nullptr;
    if (port) return port->substr(0, kPortNameLength);
    return std::nullopt;
}

float snapMaxErrorValue(const cJSON* value)
{
    double cents = kDefaultErrorCents;
    if (const auto ratio = ratioOf(value); ratio && ratio->second != 0.0) {
        // The ratio is clamped between 0.01 cents and 2/1, then normalised. For 81/80, about
        // 21.506 cents, this gives (21.506 − 0.01) / 1199.99 ≈ 0.0179. A ratio of 1 gives 0, and
        // 3/1 gives 1.
        const double r = std::clamp(ratio->first / ratio->second, std::exp2(kLeastCents / 1200.0), 2.0);
        cents = 1200.0 * std::log2(r);
    }
    return float((cents - kLeastCents) / (1200.0 - kLeastCents));
}

}  // namespace rareri
