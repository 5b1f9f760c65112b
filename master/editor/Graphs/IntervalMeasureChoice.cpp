/*
 * Builds the interval measures the display menu offers: a fixed cents measure, a comma measure
 * read from a {"num", "den"} object only after checks that both are finite numbers with num above
 * den, and the fixed commas the comma menu's items 0 to 3 pick from a small table.
 */
#include "master/editor/Graphs/IntervalMeasureChoice.h"

#include <array>
#include <cmath>

namespace rareri {

LIMConvert centsMeasure() { return LIMConvert("cents", 1200.0, 2.0, 1.0); }

std::optional<LIMConvert> commaMeasure(const cJSON* commaRatio)
{
    if (!cJSON_IsObject(commaRatio)) return std::nullopt;
    const cJSON* num = cJSON_GetObjectItemCaseSensitive(commaRatio, "num");
    const cJSON* den = cJSON_GetObjectItemCaseSensitive(commaRatio, "den");
    if (!cJSON_IsNumber(num) || !cJSON_IsNumber(den)) return std::nullopt;
    const double n = num->valuedouble, d = den->valuedouble;
    // A unit of no size (or of the wrong sign) would divide by zero later.
    if (!std::isfinite(n) || !std::isfinite(d) || d <= 0 || n <= d) return std::nullopt;
    return LIMConvert("commas", 1.0, n, d);
}

std::optional<Ratio> menuComma(int item)
{
    static constexpr std::array<std::array<double, 2>, 4> kCommas{
        {{81, 80}, {531441, 524288}, {64, 63}, {128, 125}}};
    // Negative items and items from 4 up, "Custom..." among them, give no ratio; chooseCommaRatio
    // takes that as the signal to let the ratio be typed.
    if (item < 0 || item >= int(kCommas.size())) return std::nullopt;
    return Ratio{kCommas[size_t(item)][0], kCommas[size_t(item)][1]};
}

}  // namespace rareri
