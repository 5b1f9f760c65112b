/*
 * Implements the shared side of every creator: an entry index maps through a group row and column
 * to one cell stored in each scale, and every read or write of a cell, the period or the measure
 * runs under the scale's own lock. Reads bring a value into its spec's range for use and leave the
 * cell alone; stores clamp into the cell and set an atomic changed bit, but only for the scale on
 * show. A subclass constructor must fill entries and then call finishEntries, and the collection
 * must set each entry's group row before cells resolve.
 */
#include "master/creators/ScaleCreator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "master/model/LIMConvert.h"
#include "master/model/NumberText.h"
#include "Libraries/PlugBase/Utilities.h"
#include "master/model/Scale.h"
#include "master/creators/ScaleCreatorText.h"

namespace rareri {

namespace {

// Returned by value wherever an entry cannot be resolved, so callers get an all-zero cell instead
// of an error.
const CreatorValue kEmptyCell{};
// parameterEntry hands this out by reference for an out-of-range index, so it has to outlive every
// call.
const CreatorParamEntry kEmptyEntry{"", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0};

// The sign test comes first, so a negative index fails before the cast to size_t.
bool inRange(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

}  // namespace

// ---- CreatorBits -----------------------------------------------------------

void CreatorBits::assign(std::size_t newCount, bool value)
{
    // Replaces the whole array; the old bits are released and the new count is set only after the
    // new array is in place.
    bits = std::make_unique<std::atomic<bool>[]>(newCount);
    count = newCount;
    for (std::size_t i = 0; i < count; ++i) bits[i].store(value);
}

// An index outside the array reads as false instead of failing.
bool CreatorBits::test(int index) const { return inRange(index, count) && bits[index].load(); }

void CreatorBits::set(int index, bool value)
{
    // Out-of-range writes are dropped without notice.
    if (inRange(index, count)) bits[index].store(value);
}

// exchange reads and clears in one atomic step, so a set that lands between a separate read and
// clear cannot be lost.
bool CreatorBits::take(int index) { return inRange(index, count) && bits[index].exchange(false); }

void CreatorBits::clearAll()
{
    for (std::size_t i = 0; i < count; ++i) bits[i].store(false);
}

// ---- construction ----------------------------------------------------------

ScaleCreator::ScaleCreator(const std::vector<CreatorParamGroup>& groupList, CurrentScaleAccessor accessor)
    : currentScale(std::move(accessor)), groups(groupList)
{}

ScaleCreator::~ScaleCreator() = default;

void ScaleCreator::finishEntries()
{
    // Until this runs both arrays are empty, so every test answers false and isParameterEnabled
    // reports every entry disabled.
    changedBits.assign(entries.size(), false);
    enabledBits.assign(entries.size(), true);
}

// ---- scale access ----------------------------------------------------------

Scale* ScaleCreator::shownScale() const { return currentScale ? currentScale().get() : nullptr; }

// A null scale never matches, even when no scale is on show and shownScale also answers null.
bool ScaleCreator::isCurrentScale(const Scale* scale) const { return scale && scale == shownScale(); }

void ScaleCreator::markChanged(const Scale* scale, int index)
{
    // Edits to a scale that is not on show leave the bits alone, so the editor only hears about
    // what it displays.
    if (isCurrentScale(scale)) changedBits.set(index);
}

Ratio ScaleCreator::scalePeriod(Scale* scale)
{
    std::lock_guard<Scale> lock(*scale);
    return scale->definition.period;
}

// Checks run in order: the ratio's own value, the period's value, then a coarse jump for far-out
// values, with the final placement left to the scale's reduceToPeriod.
Ratio ScaleCreator::reduceIntoPeriod(Scale* scale, Ratio ratio)
{
    const double value = ratio.num / ratio.den;
    // A zero, negative, infinite or NaN value has no place in a period, so it comes back
    // untouched.
    if (!std::isfinite(value) || value <= 0.0) return ratio;
    // Parts beyond the exact-integer range are held as the value over 1
    // anyway; passing them as such keeps the period arithmetic from
    // overflowing a part on the way.
    constexpr double kTwo64 = 18446744073709551616.0;
    if (std::fabs(ratio.num) > kTwo64 || std::fabs(ratio.den) > kTwo64) ratio = Ratio{value, 1.0};
    std::lock_guard<Scale> lock(*scale);
    const double period = scale->definition.period.num / scale->definition.period.den;
    // A period of 1/1 (log within 1e-12 of zero) cannot reduce anything, so the ratio is returned
    // as it is.
    if (!std::isfinite(period) || period <= 0.0 || std::fabs(std::log(period)) < 1e-12) return ratio;
    // A value far outside the period, held as value/1, is brought within a
    // period or two at once instead of one period at a time.
    constexpr double kTwo53 = 9007199254740992.0;
    if (ratio.den == 1.0 && (value > kTwo53 || value < 1.0 / kTwo53)) {
        const double octaves = std::log(value) / std::fabs(std::log(period));
        // The jump stops one period short of the target so reduceToPeriod finishes the job; with
        // period 2 and value 2^60, octaves is 60, whole is 59 and num becomes 2; with 2^-60, whole
        // is -59 and num becomes 1/2.
        const double whole = octaves > 0 ? std::floor(octaves) - 1.0 : std::ceil(octaves) + 1.0;
        ratio.num = value / std::pow(period > 1.0 ? period : 1.0 / period, whole);
    }
    scale->reduceToPeriod(ratio);
    return ratio;
}

LIMConvert ScaleCreator::scaleMeasure(Scale* scale)
{
    std::lock_guard<Scale> lock(*scale);
    return scale->intervalMeasure();
}

std::vector<int> ScaleCreator::scaleModePattern(Scale* scale)
{
    std::lock_guard<Scale> lock(*scale);
    return scale->creatorMode;
}

// The resolution checks look only at the group specs; the lock is held just for the copy of the
// cell.
CreatorValue ScaleCreator::cellOf(Scale* scale, int index) const
{
    if (!scale || !inRange(index, entries.size())) return kEmptyCell;
    const CreatorParamEntry& entry = entries[index];
    // A row of -1 is what the collection stores when a group id was not found.
    if (entry.groupRow < 0 || entry.column < 0) return kEmptyCell;
    if (!inRange(entry.groupRow, groups.size()) || !inRange(entry.column, groups[entry.groupRow].specs.size()))
        return kEmptyCell;
    std::lock_guard<Scale> lock(*scale);
    return scale->creatorParameterCell(entry.groupRow, entry.column);
}

CreatorValue ScaleCreator::parameterValue(LockedAccessPtr<Scale>& scale, int index) const
{
    return cellOf(scale.get(), index);
}

const CreatorParamSpec* ScaleCreator::parameterSpec(int index) const
{
    if (!inRange(index, entries.size())) return nullptr;
    const CreatorParamEntry& entry = entries[index];
    if (!inRange(entry.groupRow, groups.size())) return nullptr;
    const CreatorParamGroup& group = groups[entry.groupRow];
    if (!inRange(entry.column, group.specs.size())) return nullptr;
    return &group.specs[entry.column];
}

int32_t ScaleCreator::intForUse(Scale* scale, int index) const
{
    const CreatorParamSpec* spec = parameterSpec(index);
    const int32_t value = cellOf(scale, index).intValue;
    if (!spec) return value;
    // Without a spec the raw cell value is used unclamped.
    return std::clamp(value, spec->minimum.intValue, spec->maximum.intValue);
}

float ScaleCreator::floatForUse(Scale* scale, int index) const
{
    const CreatorParamSpec* spec = parameterSpec(index);
    const float value = cellOf(scale, index).floatValue;
    if (!spec) return value;
    // std::clamp would hand a NaN straight back because every comparison with it is false, so NaN
    // is mapped to the minimum.
    if (std::isnan(value)) return spec->minimum.floatValue;
    return std::clamp(value, spec->minimum.floatValue, spec->maximum.floatValue);
}

Ratio ScaleCreator::ratioForUse(Scale* scale, int index) const
{
    const CreatorParamSpec* spec = parameterSpec(index);
    Ratio ratio = cellOf(scale, index).ratio;
    // Two negative parts are the same value, so -3/-2 becomes 3/2; a single negative part stays as
    // it is.
    if (ratio.num < 0.0 && ratio.den < 0.0) ratio = Ratio{-ratio.num, -ratio.den};
    const double value = ratio.num / ratio.den;
    // A value of NaN (0/0, or a NaN part) falls back to the spec's default, or 1/1 without a spec;
    // anything else goes through makeClampedRatio, not through the spec's bounds.
    if (std::isnan(value)) return spec ? spec->defaultValue.ratio : Ratio{1.0, 1.0};
    return makeClampedRatio(ratio.num, ratio.den);
}

std::vector<GeneratorInfo> ScaleCreator::ratioGenerators(Scale* scale, int first, int count) const
{
    // A null scale gives an empty list; records leave stepSpans empty and maxSpan 0 for
    // walkCreatedSteps to fill.
    std::vector<GeneratorInfo> list;
    if (!scale) return list;
    for (int k = 0; k < count; ++k) {
        GeneratorInfo info;
        info.ratio = ratioForUse(scale, first + k);
        info.maxSpan = 0;
        info.maxPrime = ratioPrimeLimit(info.ratio);
        list.push_back(info);
    }
    return list;
}

void ScaleCreator::storeInt(LockedAccessPtr<Scale>& scale, int index, int32_t value)
{
    storeParameterValue(scale, index, CreatorValue::fromInt(value));
}

void ScaleCreator::storeRatio(LockedAccessPtr<Scale>& scale, int index, const Ratio& value)
{
    storeParameterValue(scale, index, CreatorValue::fromRatio(value.num, value.den));
}

bool ratioDiffers(const Ratio& computed, const Ratio& stored)
{
    // Equal parts never differ; otherwise values within 1e-6 count as equal, so 3/2 and
    // 1.5000004/1 do not differ, while any NaN value differs.
    if (computed.num == stored.num && computed.den == stored.den) return false;
    return !(std::fabs(computed.num / computed.den - stored.num / stored.den) < 1e-6);
}

void ScaleCreator::storeRatioOfSize(LockedAccessPtr<Scale>& scale, const LIMConvert& measure, int index, double units,
                                    bool onlyWhenDiffers)
{
    // A non-finite size, or one whose ratio is not positive and finite, leaves the cell untouched.
    if (!std::isfinite(units)) return;
    const Ratio r = ratioPower(measure, units);
    if (!std::isfinite(r.num / r.den) || r.num / r.den <= 0.0) return;
    // Comparing against the value for use keeps a ratio that only differs by rounding from
    // rewriting the cell and raising the changed bit.
    if (!onlyWhenDiffers || ratioDiffers(r, ratioForUse(scale.get(), index))) storeRatio(scale, index, r);
}

// ---- the base operations -------------------------------------------------

std::vector<GeneratorInfo> ScaleCreator::generators(LockedAccessPtr<Scale>&) { return {}; }

void ScaleCreator::setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value)
{
    storeParameterValue(scale, index, value);
}

void ScaleCreator::storeParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value)
{
    // Without a scale or a spec nothing is written, but the changed mark below is still attempted.
    Scale* target = scale.get();
    const CreatorParamSpec* spec = parameterSpec(index);
    if (target && spec) {
        const CreatorParamEntry& entry = entries[index];
        std::lock_guard<Scale> lock(*target);
        // The scale keeps one cell per spec; a scale built for another
        // collection has no cell to write.
        if (!inRange(entry.groupRow, target->creatorValues.size()) ||
            !inRange(entry.column, target->creatorValues[entry.groupRow].size()))
            return;
        CreatorValue& cell = target->creatorParameterCell(entry.groupRow, entry.column);
        switch (spec->valueType) {
            // Ratios go through makeClampedRatio and not through the spec's minimum and maximum.
            case kCreatorValueRatio: cell.ratio = makeClampedRatio(value.ratio.num, value.ratio.den); break;
            case kCreatorValueFloat:
                // NaN is mapped to the minimum for the same reason as in floatForUse.
                cell.floatValue = std::isnan(value.floatValue) ? spec->minimum.floatValue
                                                               : std::clamp(value.floatValue, spec->minimum.floatValue,
                                                                            spec->maximum.floatValue);
                break;
            case kCreatorValueInt:
                cell.intValue = std::clamp(value.intValue, spec->minimum.intValue, spec->maximum.intValue);
                break;
            // An unknown value type writes nothing and also skips the changed mark.
            default: return;
        }
    }
    // The mark is set after the lock is released.
    if (inRange(index, entries.size())) markChanged(target, index);
}

int ScaleCreator::parameterGroupIndex(int index) const
{
    // Answers the entry's column within its group, -1 for an index out of range.
    return inRange(index, entries.size()) ? entries[index].column : -1;
}

int ScaleCreator::parameterGroupRow(int index) const
{
    return inRange(index, entries.size()) ? entries[index].groupRow : -1;
}

const CreatorParamEntry& ScaleCreator::parameterEntry(int index) const
{
    return inRange(index, entries.size()) ? entries[index] : kEmptyEntry;
}

// The collection calls this once per entry after looking up the group id; the row may be -1.
void ScaleCreator::setParameterGroupRow(int index, int row)
{
    if (inRange(index, entries.size())) entries[index].groupRow = row;
}

double ScaleCreator::valueFromText(int, const char* text)
{
    // Text that does not parse becomes NaN instead of an error.
    return parseTypedNumber(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

void ScaleCreator::fillParameterMenu(int, ParameterMenu*) {}

// The second argument is ignored here; the answer is just the entry's enabled bit.
bool ScaleCreator::isParameterEnabled(int index, bool) { return enabledBits.test(index); }

void ScaleCreator::reset(int) {}

// The bit is cleared as it is read, so each change is reported once.
bool ScaleCreator::takeParameterChanged(int index) { return changedBits.take(index); }

void ScaleCreator::clearParameterMarks() { changedBits.clearAll(); }

void ScaleCreator::parameterText(int index, char* buffer, bool alternate, int precision)
{
    // The text always comes from the scale on show; it stays empty when there is no spec or no
    // scale.
    buffer[0] = '\0';
    const CreatorParamSpec* spec = parameterSpec(index);
    Scale* scale = shownScale();
    if (!spec || !scale) return;
    const CreatorValue cell = cellOf(scale, index);
    switch (spec->valueType) {
        case kCreatorValueRatio:
            // A ratio shows as a size in the measure's units (2 decimals by default) or as plain
            // text (3 decimals); zeros are trimmed only when a precision was asked for.
            if (alternate)
                formatRatioSize(buffer, cell.ratio, scaleMeasure(scale), precision < 0 ? 2 : precision);
            else
                formatRatioPlain(buffer, cell.ratio, precision < 0 ? 3 : precision);
            if (precision >= 0) trimTrailingZeros(buffer);
            break;
        case kCreatorValueFloat: {
            // An explicit precision wins over the spec's own precision or alternate precision.
            const int decimals = precision >= 0 ? precision : (alternate ? spec->altPrecision : spec->precision);
            const std::string number = fixedText(cell.floatValue, decimals);
            if (spec->unit.empty())
                std::snprintf(buffer, kCreatorTextSize, "%s", number.c_str());
            else
                std::snprintf(buffer, kCreatorTextSize, "%s %s", number.c_str(),
                              (alternate ? spec->altUnit : spec->unit).c_str());
            break;
        }
        case kCreatorValueInt:
            // An option menu shows the item text found in the spec's unit string, not the number.
            if (spec->displayKind == kCreatorDisplayOptionMenu)
                formatMenuItem(buffer, spec->unit, cell.intValue);
            else if (spec->unit.empty())
                std::snprintf(buffer, kCreatorTextSize, "%d", cell.intValue);
            else
                std::snprintf(buffer, kCreatorTextSize, "%d %s", cell.intValue,
                              (alternate ? spec->altUnit : spec->unit).c_str());
            break;
        default: break;
    }
}

// ---- shared post-processing ------------------------------------------------

void ScaleCreator::sortAndPruneSteps(LockedAccessPtr<Scale>& scale, std::vector<CreatorStep>& steps) const
{
    // Nothing happens for an empty list or an empty scale pointer; the period is read under the
    // scale's lock.
    if (steps.empty() || !scale) return;
    const Ratio period = scalePeriod(scale.get());
    pruneCreatedSteps(steps, period);
}

void pruneCreatedSteps(std::vector<CreatorStep>& steps, const Ratio& period)
{
    const auto valueOf = [](const CreatorStep& step) { return step.ratio.num / step.ratio.den; };
    // A value that is not a positive finite number has no place in a sorted
    // scale (and would break the sort's ordering).
    std::erase_if(steps, [&](const CreatorStep& step) {
        const double v = valueOf(step);
        return !std::isfinite(v) || v <= 0.0;
    });
    if (steps.empty()) return;
    const double p = period.num / period.den;
    // A period below 1 sorts descending so steps still run from 1/1 towards the period, e.g. 0.9,
    // 0.75, 0.6 for period 1/2.
    if (p < 1.0)
        std::sort(steps.begin(), steps.end(),
                  [&](const CreatorStep& a, const CreatorStep& b) { return valueOf(a) > valueOf(b); });
    else
        std::sort(steps.begin(), steps.end(),
                  [&](const CreatorStep& a, const CreatorStep& b) { return valueOf(a) < valueOf(b); });

    const auto equal = [&](const Ratio& a, const Ratio& b) {
        return (a.num == b.num && a.den == b.den) || std::fabs(a.num / a.den - b.num / b.den) < 1e-6;
    };
    // Each step is compared with the last kept one, so 1.0000000, 1.0000008, 1.0000016 keeps the
    // first and third (the third is 1.6e-6 from the first).
    std::size_t kept = 1;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        if (equal(steps[i].ratio, steps[kept - 1].ratio)) continue;
        if (kept != i) steps[kept] = std::move(steps[i]);
        ++kept;
    }
    // After compaction only the first kept entries are valid; then trailing steps equal to the
    // period are popped.
    steps.resize(kept);

    while (!steps.empty() && equal(steps.back().ratio, period)) steps.pop_back();
    // Leading steps within 1e-6 of 1 are counted first and erased in one call.
    std::size_t first = 0;
    while (first < steps.size() && std::fabs(valueOf(steps[first]) - 1.0) < 1e-6) ++first;
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(first));
}

// ---- prime limit -----------------------------------------------------------

namespace {

// Trial division is bounded: past 2^16 a remaining cofactor below 2^32 is a
// prime; a larger one holds a prime that an int32 limit may not represent,
// or needs a factorisation far beyond what a display value is worth, so it
// answers -1 (unknown).
int32_t largestPrimeFactor(double part)
{
    // The caller guarantees an integral part below 2^63, so this conversion is exact.
    uint64_t x = static_cast<uint64_t>(part);
    if (x == 1) return 1;
    // A part of zero has no prime limit.
    if (x == 0) return -1;
    int32_t largest = -1;
    // Twos come off by shifting before the odd trial divisors start at 3.
    if ((x & 1) == 0) {
        largest = 2;
        while ((x & 1) == 0) x >>= 1;
    }
    // i <= x / i is i squared <= x without overflowing; e.g. 84 loses its twos (largest 2, x 21),
    // then 3 (x 7), the loop stops at 5 and 7 is returned.
    for (uint64_t i = 3; i <= 65536 && i <= x / i; i += 2) {
        if (x % i == 0) {
            largest = static_cast<int32_t>(i);
            while (x % i == 0) x /= i;
        }
    }
    // A cofactor above the int32 range answers -1; x cannot be 2 here since every factor 2 is
    // gone.
    if (x >= 3) return x > 0x7fffffffu ? -1 : static_cast<int32_t>(x);
    return largest;
}

}  // namespace

int32_t ratioPrimeLimit(const Ratio& ratio)
{
    constexpr double kTwo63 = 9223372036854775808.0;
    // !(x >= 0.0) also rejects a NaN part.
    if (!isIntegerRatio(ratio) || !(ratio.num >= 0.0) || !(ratio.den >= 0.0) || ratio.num >= kTwo63 ||
        ratio.den >= kTwo63)
        return -1;
    const int32_t num = largestPrimeFactor(ratio.num);
    const int32_t den = largestPrimeFactor(ratio.den);
    // The limit is the larger of the two parts, e.g. 15/8 gives max(5, 2) = 5; either unknown part
    // makes it -1.
    return num < 0 || den < 0 ? -1 : std::max(num, den);
}

}  // namespace rareri
