/*
 * Builds moment-of-symmetry scales: a chain of GENERATOR reaching UP steps upward and DOWN
 * downward inside the period, or, with SECONDARY MOS SIZE above 1, a smaller scale walked along
 * that chain and rotated to MODE. setParameterValue and its helpers keep UP + DOWN = |STEPS| - 1
 * and, while a secondary scale is made, 1 <= MODE <= SECONDARY; create first refreshes the list of
 * valid sizes and snaps STEPS to it. That list is written there and read by the STEPS menu, both
 * under sizesMutex. STEPS is stored negative when the period is below 1, which turns the generator
 * around.
 */
#include "master/creators/Rank2MOSScaleCreator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "master/creators/Rank2ScaleCreator.h"
#include "master/model/Scale.h"
#include "master/creators/ScaleCreatorText.h"

namespace rareri {

namespace {

// The indexes follow the order in which the constructor adds the entries; the first two are both
// GENERATOR rows, shown as plain ratio and as size.
constexpr int kGenerator = 0;
constexpr int kGeneratorSize = 1;
constexpr int kSteps = 2;
constexpr int kUp = 3;
constexpr int kDown = 4;
constexpr int kSecondary = 5;
constexpr int kMode = 6;

// Largest scale size computeMOSSizes lists.
constexpr int32_t kLargestMOS = 2048;

CreatorParamEntry mosEntry(const char* name, const char* group, int column, int32_t kind, int32_t display, float x,
                           float y, float width, float height, float labelWidth, const char* description)
{
    CreatorParamEntry entry;
    entry.groupId = group;
    entry.column = column;
    entry.x = x;
    entry.y = y;
    entry.width = width;
    entry.height = height;
    entry.labelWidth = labelWidth;
    entry.layoutKind = kind;
    entry.ratioDisplay = display;
    entry.name = name;
    entry.description = description;
    return entry;
}

// Clamp that tolerates an empty range (lo > hi answers lo).
int64_t limit(int64_t value, int64_t lo, int64_t hi)
{
    if (value > hi) value = hi;
    if (value < lo) value = lo;
    return value;
}

Ratio turned(const Ratio& r) { return Ratio{r.den, r.num}; }

// Steps match when both parts are equal or their values lie within 1e-6.
bool sameStep(const Ratio& a, const Ratio& b)
{
    return (a.num == b.num && a.den == b.den) || std::fabs(a.num / a.den - b.num / b.den) < 1e-6;
}

}  // namespace

std::vector<int32_t> computeMOSSizes(double generator, double period)
{
    std::vector<int32_t> sizes;
    // The generator's size as a fraction of the period; the loop takes continued-fraction terms of
    // it, at most 12, ending once the remainder falls to 0.001 or below.
    double x = std::log(generator) / std::log(period);
    std::vector<int64_t> terms;
    for (int n = 0; n < 12 && std::isfinite(x) && x > 0.0; ++n) {
        const double t = 1.0 / x;
        if (!std::isfinite(t)) break;
        const double whole = std::floor(t);
        // Any term beyond the largest size ends the sizes anyway.
        terms.push_back(static_cast<int64_t>(std::min(whole, 4096.0)));
        x = t - whole;
        if (x <= 0.001) break;
    }
    // Each term c adds c sizes, each the previous size plus h, and h becomes the size before last
    // once a term is done. For 3/2 in period 2 the terms start 1, 1, 2, 2, 3 and the sizes run 2,
    // 3, 5, 7, 12, 17, 29, 41, 53.
    int64_t s = 1;
    int64_t h = 1;
    bool done = false;
    for (int64_t c : terms) {
        for (int64_t r = 0; r < c && !done; ++r) {
            s = h + s;
            const double power = std::pow(generator, static_cast<double>(s));
            // Sizes stop past kLargestMOS or once generator^s no longer fits a finite nonzero
            // double.
            if (s > kLargestMOS || power == 0.0 || std::isinf(power))
                done = true;
            else
                sizes.push_back(static_cast<int32_t>(s));
        }
        if (done) break;
        h = sizes.size() >= 2 ? sizes[sizes.size() - 2] : 1;
    }
    // With no terms, e.g. a generator of exactly unison, the list still holds 2, so callers never
    // get an empty list.
    if (sizes.empty()) sizes.push_back(2);
    return sizes;
}

int32_t snapToMOSSize(const std::vector<int32_t>& sizes, int64_t steps)
{
    // Picks the nearest size in the ascending list, the lower one on a tie: with sizes 2, 3, 5, 7,
    // 12, 9 snaps to 7 and 6 to 5; values outside the list take its nearer end.
    const auto above = std::find_if(sizes.begin(), sizes.end(), [&](int32_t size) { return size >= steps; });
    if (above == sizes.begin()) return sizes.front();
    if (above == sizes.end()) return sizes.back();
    const int32_t below = *(above - 1);
    return (*above - steps) < (steps - below) ? *above : below;
}

Rank2MOSScaleCreator::Rank2MOSScaleCreator(const std::vector<CreatorParamGroup>& groupList,
                                           CurrentScaleAccessor accessor)
    : ScaleCreator(groupList, std::move(accessor))
{
    creatorName = "Rank 2 MOS";
    const char* gen = "HalvaneGenerators";
    const char* mos = "HalvaneRank2MOS";
    entries.push_back(mosEntry("GENERATOR", gen, 0, kCreatorLayoutGeneratorRow, kCreatorRatioPlain, 0, 11, 256, 20, 112,
                               "Set the generator interval."));
    entries.push_back(mosEntry("GENERATOR", gen, 0, kCreatorLayoutGeneratorRow, kCreatorRatioSizeDisplay, 0, 16, 256,
                               26, 112, "Set the generator interval."));
    entries.push_back(mosEntry("STEPS", mos, 0, kCreatorLayoutRow, kCreatorRatioPlain, 0, 33, 256, 20, 112,
                               "Set the number of scale steps."));
    entries.push_back(mosEntry("UP", mos, 1, kCreatorLayoutRow, kCreatorRatioPlain, 0, 55, 256, 20, 112,
                               "Set the positive range of the generator chain."));
    entries.push_back(mosEntry("DOWN", mos, 2, kCreatorLayoutRow, kCreatorRatioPlain, 0, 77, 256, 20, 112,
                               "Set the negative range of the generator chain."));
    entries.push_back(mosEntry("SECONDARY MOS SIZE", mos, 3, kCreatorLayoutRow, kCreatorRatioPlain, 304, 33, 288, 20,
                               149, "Define a size for a creating a secondary MOS scale."));
    entries.push_back(mosEntry("MODE", mos, 4, kCreatorLayoutRow, kCreatorRatioPlain, 304, 55, 288, 20, 149,
                               "Set the mode of the secondary MOS scale."));
    entries[kMode].followsEnabled = 1;
    finishEntries();
}

std::vector<int32_t> Rank2MOSScaleCreator::mosSizeList() const
{
    // Returned as a copy taken under sizesMutex, since updateMOSSizes replaces the list under the
    // same lock.
    std::lock_guard<std::mutex> lock(sizesMutex);
    return mosSizes;
}

// ---- consistency rules -----------------------------------------------------

void Rank2MOSScaleCreator::updateMOSSizes(LockedAccessPtr<Scale>& scale)
{
    Scale* s = scale.get();
    if (!s) return;
    const Ratio periodRatio = scalePeriod(s);
    const double period = periodRatio.num / periodRatio.den;
    // outer is the period turned upward, so a period of 1/2 counts as 2 for the sizes.
    const double outer = period < 1.0 ? 1.0 / period : period;
    const Ratio g = ratioForUse(s, kGenerator);
    double gamma = g.num / g.den;
    // Example of the folding: generator 3 in period 2 becomes 2^0.585, which is 3/2, and 2/3
    // becomes 4/3.
    if ((gamma < 1.0 || gamma > outer) && outer > 1.0 && std::isfinite(outer)) {
        // Into [1, outer]: the sizes only depend on the generator's place
        // on the circle of the (upward) period.
        gamma = std::pow(outer, std::log(gamma) / std::log(outer) - std::floor(std::log(gamma) / std::log(outer)));
    }
    std::vector<int32_t> sizes = computeMOSSizes(gamma, outer);
    // STEPS is snapped by its absolute value; for a period below 1 the sizes and the choice turn
    // negative to match the stored sign of STEPS.
    int32_t choice = snapToMOSSize(sizes, std::llabs(static_cast<int64_t>(cellOf(s, kSteps).intValue)));
    if (period < 1.0) {
        for (int32_t& size : sizes) size = -size;
        choice = -choice;
    }
    {
        std::lock_guard<std::mutex> lock(sizesMutex);
        mosSizes = sizes;
    }
    // A changed STEPS is written back, then UP/DOWN and SECONDARY are refitted, both reading the
    // new STEPS.
    if (choice != std::llabs(static_cast<int64_t>(cellOf(s, kSteps).intValue))) {
        storeInt(scale, kSteps, choice);
        balanceUpDown(scale);
        normaliseSecondary(scale);
    }
    // An undo restores SEC without its rules: MODE takes with it only while
    // a secondary scale is made. The state is the creator's, shown for the
    // current scale: only that scale's SEC sets it.
    const bool modeEnabled = cellOf(s, kSecondary).intValue > 1;
    if (isCurrentScale(s) && enabledBits.test(kMode) != modeEnabled) {
        enabledBits.set(kMode, modeEnabled);
        markChanged(s, kMode);
    }
}

void Rank2MOSScaleCreator::balanceUpDown(LockedAccessPtr<Scale>& scale)
{
    Scale* s = scale.get();
    // UP and DOWN must add up to n = |STEPS| - 1.
    const int64_t n = std::llabs(static_cast<int64_t>(intForUse(s, kSteps))) - 1;
    int64_t up = intForUse(s, kUp);
    int64_t down = intForUse(s, kDown);
    if (up + down == n) return;
    // DOWN is kept where it fits and UP takes the difference: with STEPS 7 (n = 6), UP 4 and DOWN
    // 5 become 1 and 5, UP 2 and DOWN 1 become 5 and 1; a DOWN of n or more becomes n with UP 0.
    if (up + down > n) {
        if (down >= n) {
            up = 0;
            down = n;
        } else {
            up = n - down;
        }
    } else {
        up = n - down;
    }
    storeInt(scale, kUp, static_cast<int32_t>(up));
    storeInt(scale, kDown, static_cast<int32_t>(down));
}

void Rank2MOSScaleCreator::normaliseSecondary(LockedAccessPtr<Scale>& scale)
{
    Scale* s = scale.get();
    if (!s) return;
    const int64_t inner = std::llabs(static_cast<int64_t>(intForUse(s, kSteps))) - 1;
    int64_t secondary = cellOf(s, kSecondary).intValue;
    // Only an active secondary size is refitted: with two steps (inner 1) it turns off, otherwise
    // SECONDARY is clamped into [2, inner] and MODE into [1, SECONDARY].
    if (secondary >= 2) {
        if (inner == 1) {
            secondary = 1;
            storeInt(scale, kSecondary, 1);
        } else {
            secondary = std::min(inner, std::max<int64_t>(secondary, 2));
            storeInt(scale, kSecondary, static_cast<int32_t>(secondary));
            const int64_t mode = cellOf(s, kMode).intValue;
            const int64_t wanted = std::min(secondary, std::max<int64_t>(mode, 1));
            if (mode != wanted) storeInt(scale, kMode, static_cast<int32_t>(wanted));
        }
    }
    // MODE is enabled exactly while a secondary scale is made, and marked changed so its display
    // follows.
    enabledBits.set(kMode, secondary > 1);
    markChanged(s, kMode);
}

void Rank2MOSScaleCreator::setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value)
{
    Scale* s = scale.get();
    if (!s) return;
    // inner is the chain length without unison, never below 0; it bounds UP, DOWN and SECONDARY.
    const int64_t inner = std::max<int64_t>(0, std::llabs(static_cast<int64_t>(intForUse(s, kSteps))) - 1);
    switch (index) {
        case kGenerator:
        case kGeneratorSize:
            storeParameterValue(scale, index, value);
            // The other GENERATOR row is marked changed too, so both rows refresh.
            markChanged(s, index == kGenerator ? kGeneratorSize : kGenerator);
            break;
        case kSteps: {
            const Ratio period = scalePeriod(s);
            // For a period below 1 the value is clamped to plus or minus 2048 and stored negated,
            // so 7 becomes -7; otherwise it is stored as given and snapped later by
            // updateMOSSizes.
            const int32_t v = period.num / period.den < 1.0 ? -std::clamp(value.intValue, -2048, 2048) : value.intValue;
            storeInt(scale, kSteps, v);
            balanceUpDown(scale);
            normaliseSecondary(scale);
            break;
        }
        case kUp:
        case kDown: {
            // The edited side is clamped into [0, inner] and the other side gets the rest: with
            // STEPS 7, UP 10 stores UP 6 and DOWN 0.
            const int64_t v = limit(value.intValue, 0, inner);
            storeInt(scale, index, static_cast<int32_t>(v));
            storeInt(scale, index == kUp ? kDown : kUp, static_cast<int32_t>(inner - v));
            break;
        }
        case kSecondary: {
            // With inner 0 the range is empty and limit answers 1, so SECONDARY stays off.
            const int64_t v = limit(value.intValue, 1, inner);
            storeInt(scale, kSecondary, static_cast<int32_t>(v));
            // Below 2 there is no secondary scale, so MODE is disabled; otherwise MODE is pulled
            // into [1, v] and enabled.
            if (v < 2) {
                enabledBits.set(kMode, false);
            } else {
                const int32_t mode = cellOf(s, kMode).intValue;
                if (mode > v)
                    storeInt(scale, kMode, static_cast<int32_t>(v));
                else if (mode < 1)
                    storeInt(scale, kMode, 1);
                enabledBits.set(kMode, true);
            }
            markChanged(s, kMode);
            break;
        }
        case kMode: {
            const int64_t secondary = std::llabs(static_cast<int64_t>(cellOf(s, kSecondary).intValue));
            // A SECONDARY of 0 or 1 leaves an empty range, so MODE becomes 1.
            storeInt(scale, kMode, static_cast<int32_t>(limit(value.intValue, 1, secondary)));
            break;
        }
        default: storeParameterValue(scale, index, value); break;
    }
}

// ---- texts, menu, enabled state --------------------------------------------

void Rank2MOSScaleCreator::parameterText(int index, char* buffer, bool alternate, int precision)
{
    // Cleared first so each early return without a scale or spec leaves empty text.
    buffer[0] = '\0';
    Scale* shown = shownScale();
    switch (index) {
        case kGeneratorSize:
            if (shown && parameterSpec(index))
                formatGeneratorSize(buffer, cellOf(shown, index).ratio, scaleMeasure(shown), precision);
            return;
        case kSteps:
            if (shown && parameterSpec(index))
                std::snprintf(buffer, kCreatorTextSize, "%lld",
                              static_cast<long long>(std::llabs(static_cast<int64_t>(cellOf(shown, index).intValue))));
            return;
        case kSecondary:
            if (!shown || !parameterSpec(index)) return;
            if (cellOf(shown, index).intValue >= 2)
                std::snprintf(buffer, kCreatorTextSize, "%d", cellOf(shown, index).intValue);
            else
                std::snprintf(buffer, kCreatorTextSize, "OFF");
            return;
        case kMode:
            // Without a secondary scale MODE shows "-" instead of its stored value.
            if (shown && cellOf(shown, kSecondary).intValue <= 1) {
                std::snprintf(buffer, kCreatorTextSize, "-");
                return;
            }
            break;
        default: break;
    }
    ScaleCreator::parameterText(index, buffer, alternate, precision);
}

void Rank2MOSScaleCreator::fillParameterMenu(int index, ParameterMenu* menu)
{
    if (index != kSteps || !menu) return;
    std::vector<int32_t> sizes = mosSizeList();
    // An empty list is filled from the current scale before the menu is built.
    if (sizes.empty() && currentScale) {
        updateMOSSizes(currentScale());
        sizes = mosSizeList();
    }
    menu->removeAllEntries();
    // Entries show absolute sizes in the list's order, matching how STEPS is displayed.
    for (int32_t size : sizes) menu->addEntry(std::to_string(std::llabs(static_cast<int64_t>(size))));
}

bool Rank2MOSScaleCreator::isParameterEnabled(int index, bool notSelected)
{
    // On the first query for a selected parameter, SECONDARY and MODE of the current scale are
    // refitted once, so MODE's enabled state matches the stored SECONDARY.
    if (enabledStatePending && !notSelected) {
        enabledStatePending = false;
        if (currentScale) normaliseSecondary(currentScale());
    }
    return ScaleCreator::isParameterEnabled(index, notSelected);
}

// ---- creating ----------------------------------------------------------------

std::vector<GeneratorInfo> Rank2MOSScaleCreator::generators(LockedAccessPtr<Scale>& scale)
{
    return ratioGenerators(scale.get(), kGenerator, 1);
}

std::vector<CreatorStep> Rank2MOSScaleCreator::create(LockedAccessPtr<Scale>& scale, bool)
{
    if (!scale) return {};
    // Runs first so STEPS, UP, DOWN, SECONDARY and the size list agree before they are read.
    updateMOSSizes(scale);
    Scale* s = scale.get();
    const int32_t steps = intForUse(s, kSteps);
    const int32_t up = intForUse(s, kUp);
    const int32_t down = intForUse(s, kDown);
    const int32_t secondary = intForUse(s, kSecondary);
    const int32_t mode = intForUse(s, kMode);
    const Ratio g = ratioForUse(s, kGenerator);

    std::vector<CreatorStep> result;
    if (secondary < 2) {
        // Without a secondary size the result is the two-way generator chain, with the generator
        // turned around when STEPS is negative.
        result =
            twoWayChain(steps >= 0 ? g : turned(g), up, down, [s](const Ratio& r) { return reduceIntoPeriod(s, r); });
    } else {
        result = secondaryMOS(s, g, steps, down, secondary);
        // MODE 1 is the unrotated scale, so rotation only starts at 2.
        if (mode >= 2) rotateMode(s, result, mode);
    }
    sortAndPruneSteps(scale, result);
    return result;
}

std::vector<CreatorStep> Rank2MOSScaleCreator::secondaryMOS(Scale* s, const Ratio& g, int32_t steps, int32_t down,
                                                            int32_t secondary) const
{
    std::vector<CreatorStep> result;
    const Ratio period = scalePeriod(s);
    const int64_t k = std::llabs(static_cast<int64_t>(steps));
    // flipped is set when generator and period lie on opposite sides of unison; base then points
    // the same way as the period.
    const bool flipped = (period.num / period.den < 1.0) != (g.num / g.den < 1.0);
    const Ratio base = flipped ? turned(g) : g;

    // The top of the k-note chain, reduced into the period.
    Ratio top{std::pow(base.num, static_cast<double>(k - 1)), std::pow(base.den, static_cast<double>(k - 1))};
    // If the power overflows, the top is built one generator at a time, reducing into the period
    // after each product.
    if (std::isinf(top.num) || std::isinf(top.den)) {
        top = reduceIntoPeriod(s, base);
        for (int64_t i = 0; i < k - 2; ++i) top = reduceIntoPeriod(s, Ratio{top.num * base.num, top.den * base.den});
    } else {
        top = reduceIntoPeriod(s, top);
    }
    // The closing interval takes the top of the chain back to its bottom.
    Ratio closing =
        flipped ? Ratio{top.num * period.den, top.den * period.num} : Ratio{period.num * top.den, period.den * top.num};
    // With period 2, if the top reduces to 729/512, the closing step is 1024/729.
    reduceRatio(closing.num, closing.den);

    // upward counts the generators the walk climbs before the closing step; with positive STEPS
    // the note after them has exponent -DOWN, the lower end of the k-note chain.
    const int64_t upward = k - 1 - down;
    const Ratio generator = steps < 0 ? turned(g) : g;
    Ratio value = upward != 0 ? generator : (steps < 0 ? turned(closing) : closing);
    const Ratio closingStep = steps < 0 ? turned(closing) : closing;
    for (int64_t i = 1; i <= secondary - 1 && result.size() < static_cast<std::size_t>(kStepSlots); ++i) {
        // Exponents count generators from unison: STEPS 7, DOWN 3 and SECONDARY 5 give 1, 2, 3 and
        // then -3.
        const int32_t exponent = static_cast<int32_t>(i - 1 < upward ? i : i - steps);
        result.push_back({reduceIntoPeriod(s, value), {exponent}});
        // Right after the upward-th note the closing step replaces one generator; the walk ends
        // early if advanceChainValue fails.
        if (!advanceChainValue(value, i == upward ? closingStep : generator)) break;
    }
    return result;
}

void Rank2MOSScaleCreator::rotateMode(Scale* s, std::vector<CreatorStep>& steps, int32_t mode) const
{
    // Sorted by value so duplicates sit side by side and mode positions count upward.
    std::sort(steps.begin(), steps.end(), [](const CreatorStep& a, const CreatorStep& b) {
        return a.ratio.num / a.ratio.den < b.ratio.num / b.ratio.den;
    });
    std::vector<CreatorStep> unique;
    for (CreatorStep& step : steps)
        if (unique.empty() || !sameStep(unique.back().ratio, step.ratio)) unique.push_back(std::move(step));
    // Unison joins as note 1, so MODE counts it: MODE 2 starts on the lowest step above unison.
    unique.insert(unique.begin(), CreatorStep{Ratio{1.0, 1.0}, {0}});
    // A degenerate generator can leave fewer notes than the mode asks for:
    // then the notes stay in their first mode.
    if (static_cast<std::size_t>(mode) > unique.size()) {
        unique.erase(unique.begin());
        steps = std::move(unique);
        return;
    }
    // Every note is divided by the new tonic and reduced into the period, and exponents shift by
    // the tonic's so they count from it.
    const CreatorStep tonic = unique[mode - 1];
    const int32_t shift = tonic.exponents.empty() ? 0 : tonic.exponents[0];
    for (CreatorStep& step : unique) {
        Ratio r{step.ratio.num * tonic.ratio.den, step.ratio.den * tonic.ratio.num};
        reduceRatio(r.num, r.den);
        step.ratio = reduceIntoPeriod(s, r);
        if (!step.exponents.empty()) step.exponents[0] -= shift;
    }
    // The tonic's own entry, now unison, is removed, as the returned steps carry no unison.
    unique.erase(unique.begin() + (mode - 1));
    steps = std::move(unique);
}

}  // namespace rareri
