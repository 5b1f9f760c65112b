/*
 * Builds harmonic-series steps: create walks every stored index between LOWER and UPPER, turns
 * each into a ratio against DIVISOR, brings it into the period and leaves out unison and the
 * period before sorting and pruning. setParameterValue keeps the two bounds ordered, and the text
 * methods translate between the stored index and the harmonic number that is shown and typed.
 */
#include "master/creators/HarmonicSeriesScaleCreator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Libraries/PlugBase/Utilities.h"
#include "master/model/Scale.h"
#include "master/creators/ScaleCreatorText.h"

namespace rareri {

namespace {

constexpr int kUpper = 0;
constexpr int kLower = 1;
constexpr int kDivisor = 2;

// Shared layout of the three rows in the HalvaneHarmonicSeries group; only name, column, row
// position and description differ.
CreatorParamEntry harmonicEntry(const char* name, int column, float y, const char* description)
{
    CreatorParamEntry entry;
    entry.groupId = "HalvaneHarmonicSeries";
    entry.column = column;
    entry.y = y;
    entry.width = 288;
    entry.height = 20;
    entry.labelWidth = 112;
    entry.name = name;
    entry.description = description;
    return entry;
}

// Stored index to harmonic number: 3 gives 4, 0 gives 1 and -2 gives -3.
int64_t harmonicNumber(int64_t index)
{
    if (index >= 1) return index + 1;
    if (index == 0) return 1;
    return index - 1;
}

}  // namespace

HarmonicSeriesScaleCreator::HarmonicSeriesScaleCreator(const std::vector<CreatorParamGroup>& groupList,
                                                       CurrentScaleAccessor accessor)
    : ScaleCreator(groupList, std::move(accessor))
{
    creatorName = "Harmonic Series";
    entries.push_back(harmonicEntry("UPPER", 0, 11, "Set the upper harmonic from which to generate scale steps."));
    entries.push_back(harmonicEntry("LOWER", 1, 33, "Set the lower harmonic from which to generate scale steps."));
    entries.push_back(harmonicEntry("DIVISOR", 2, 55,
                                    "Set the harmonic divisor. The numbers in the range set by UPPER and LOWER will "
                                    "be divided by this."));
    finishEntries();
}

std::vector<CreatorStep> HarmonicSeriesScaleCreator::create(LockedAccessPtr<Scale>& scale, bool)
{
    std::vector<CreatorStep> steps;
    if (!scale) return steps;
    Scale* s = scale.get();
    const Ratio period = scalePeriod(s);
    const double p = period.num / period.den;
    const int32_t upper = intForUse(s, kUpper);
    const int32_t lower = intForUse(s, kLower);
    const double divisor = intForUse(s, kDivisor);
    // The loop runs between the two bounds in either order; index 0 yields no step.
    for (int32_t i = std::min(upper, lower); i <= std::max(upper, lower); ++i) {
        if (i == 0) continue;
        // Positive index i gives (i+1)/DIVISOR and negative gives DIVISOR/(1-i): with DIVISOR 4,
        // index 2 gives 3/4 and index -4 gives 4/5.
        Ratio r = i > 0 ? Ratio{static_cast<double>(i) + 1.0, divisor} : Ratio{divisor, 1.0 - i};
        r = reduceIntoPeriod(s, r);
        const double v = r.num / r.den;
        // After reduction, unison, the exact period and anything within 1e-6 of the period are
        // left out.
        if (v == 1.0 || (r.num == period.num && r.den == period.den) || std::fabs(v - p) < 1e-6) continue;
        steps.push_back({r, {}});
    }
    sortAndPruneSteps(scale, steps);
    return steps;
}

void HarmonicSeriesScaleCreator::setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value)
{
    // UPPER stays at or above LOWER: moving one past the other drags it along.
    if (index == kUpper && value.intValue < cellOf(scale.get(), kLower).intValue)
        storeParameterValue(scale, kLower, value);
    else if (index == kLower && cellOf(scale.get(), kUpper).intValue < value.intValue)
        storeParameterValue(scale, kUpper, value);
    // The edited value is stored last: UPPER set to 2 while LOWER holds 5 stores 2 into both.
    storeParameterValue(scale, index, value);
}

void HarmonicSeriesScaleCreator::parameterText(int index, char* buffer, bool alternate, int precision)
{
    if (index != kUpper && index != kLower) {
        ScaleCreator::parameterText(index, buffer, alternate, precision);
        return;
    }
    // Cleared first so a missing scale or spec leaves empty text.
    buffer[0] = '\0';
    Scale* shown = shownScale();
    if (!shown || !parameterSpec(index)) return;
    std::snprintf(buffer, kCreatorTextSize, "%lld",
                  static_cast<long long>(harmonicNumber(cellOf(shown, index).intValue)));
}

double HarmonicSeriesScaleCreator::valueFromText(int index, const char* text)
{
    const double typed = ScaleCreator::valueFromText(index, text);
    if ((index != kUpper && index != kLower) || std::isnan(typed)) return typed;
    // Typed values beyond the int range are capped here so the cast below stays defined.
    if (!(std::fabs(typed) < 2147483647.0)) return typed > 0 ? 2147483646.0 : -2147483646.0;
    // Inverse of harmonicNumber, truncating fractions: typed 5 gives index 4, 1 gives 0, -3 gives
    // -2, and 0 or -1 also give 0.
    const int n = static_cast<int>(typed);
    if (n > 0) return n - 1;
    if (n < -1) return n + 1;
    return 0;
}

}  // namespace rareri
