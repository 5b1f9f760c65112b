/*
 * Formats creator parameter values into 256-character buffers: a ratio as an exact fraction or a
 * decimal, a ratio as a size in a measure's units, and one item picked from a menu text.
 */
#include "master/creators/ScaleCreatorText.h"

#include <cmath>
#include <cstdio>

#include "Libraries/PlugBase/Utilities.h"
#include "master/model/LIMConvert.h"

namespace rareri {

void formatRatioPlain(char* buffer, const Ratio& ratio, int decimals)
{
    constexpr double kTwo64 = 18446744073709551616.0;
    // Parts must be non-negative and below 2^64 for the cast to unsigned long long to be defined;
    // other ratios print as a decimal.
    const bool printable = ratio.num >= 0.0 && ratio.den >= 0.0 && ratio.num < kTwo64 && ratio.den < kTwo64;
    if (printable && isIntegerRatio(ratio))
        std::snprintf(buffer, kCreatorTextSize, "%llu/%llu", static_cast<unsigned long long>(ratio.num),
                      static_cast<unsigned long long>(ratio.den));
    else
        std::snprintf(buffer, kCreatorTextSize, "%s", fixedText(ratio.num / ratio.den, decimals).c_str());
}

void formatRatioSize(char* buffer, const Ratio& ratio, const LIMConvert& measure, int decimals)
{
    // Size is ln(ratio) × unitsPerPeriod / ln(periodValue); with 1200 units per period 2, 3/2
    // gives about 701.955, shown as 701.96 with 2 decimals.
    const double units = std::log(ratio.num / ratio.den) * measure.unitsPerPeriod / std::log(measure.periodValue);
    std::snprintf(buffer, kCreatorTextSize, "%s", fixedText(units, decimals).c_str());
}

void formatMenuItem(char* buffer, const std::string& items, int index)
{
    std::size_t start = 0;
    // Skips one separator per earlier item; the separator is the two characters backslash and n,
    // so index 1 of OFF\nGENERATOR 1\nGENERATOR 2 gives GENERATOR 1.
    for (int i = 0; i < index && start != std::string::npos; ++i) {
        start = items.find("\\n", start);
        if (start != std::string::npos) start += 2;
    }
    // A negative index, or one past the last item, prints the number itself.
    if (index < 0 || start == std::string::npos) {
        std::snprintf(buffer, kCreatorTextSize, "%d", index);
        return;
    }
    const std::size_t end = items.find("\\n", start);
    const std::string item = items.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::snprintf(buffer, kCreatorTextSize, "%s", item.c_str());
}

}  // namespace rareri
