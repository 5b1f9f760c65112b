/*
 * Formats creator parameter values as text and reads typed numbers back; each formatter writes at
 * most kCreatorTextSize bytes into the caller's buffer.
 */
#include "master/Plug/ScaleCreatorText.h"

#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "master/Plug/LIMConvert.h"

void formatRatioPlain(char* buffer, const Ratio& ratio, int decimals)
{
    // Below 2^64 both parts fit unsigned long long; negative, huge or non-integer ratios print as
    // a decimal value instead.
    constexpr double kTwo64 = 18446744073709551616.0;
    const bool printable = ratio.num >= 0.0 && ratio.den >= 0.0 && ratio.num < kTwo64 && ratio.den < kTwo64;
    if (printable && isIntegerRatio(ratio))
        std::snprintf(buffer, kCreatorTextSize, "%llu/%llu", static_cast<unsigned long long>(ratio.num),
                      static_cast<unsigned long long>(ratio.den));
    else
        std::snprintf(buffer, kCreatorTextSize, "%.*f", decimals, ratio.num / ratio.den);
}

void formatRatioSize(char* buffer, const Ratio& ratio, const LIMConvert& measure, int decimals)
{
    // Log of the ratio in base periodValue, times unitsPerPeriod: 3/2 with period 2 and 1200 units
    // gives about 701.955.
    const double units = std::log(ratio.num / ratio.den) * measure.unitsPerPeriod / std::log(measure.periodValue);
    std::snprintf(buffer, kCreatorTextSize, "%.*f", decimals, units);
}

void formatMenuItem(char* buffer, const std::string& items, int index)
{
    std::size_t start = 0;
    // Items are split by the two characters backslash and n, so skipping index separators finds
    // where item index starts.
    for (int i = 0; i < index && start != std::string::npos; ++i) {
        start = items.find("\\n", start);
        if (start != std::string::npos) start += 2;
    }
    if (index < 0 || start == std::string::npos) {
        std::snprintf(buffer, kCreatorTextSize, "%d", index);
        return;
    }
    const std::size_t end = items.find("\\n", start);
    const std::string item = items.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::snprintf(buffer, kCreatorTextSize, "%s", item.c_str());
}

double parseCreatorNumber(const char* text)
{
    if (!text) return 0.0;
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // Text starting with phi, in any case, reads as the golden ratio.
    if (lower(text[0]) == 'p' && lower(text[1]) == 'h' && lower(text[2]) == 'i') return 1.618033988749895;
    char copy[32];
    std::snprintf(copy, sizeof copy, "%s", text);
    double factor = 1.0;
    // The first k acts as the decimal point and scales by 1000, so 2k5 reads as 2500.
    if (char* k = std::strchr(copy, 'k')) {
        *k = '.';
        factor = 1000.0;
    }
    if (char* comma = std::strchr(copy, ',')) *comma = '.';
    return factor * std::atof(copy);
}
