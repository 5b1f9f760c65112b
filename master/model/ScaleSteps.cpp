// Scale operations that change the steps and the period, and the
// recomputation that follows every change.

#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace rareri {

namespace {

// insertStepMid converts parts to uint64_t only below this bound.
constexpr double kTwoTo64 = 18446744073709551616.0;
// Below 2^53 every whole number is exactly a double, so products of whole parts stay exact.
constexpr double kTwoTo53 = 9007199254740992.0;

// A slot's step together with its value and its index before sorting, so a sort can report where
// each slot went.
struct SlotCopy {
    ScaleStep step;
    double value = 1.0;
    int index = 0;
};

// Ties go by original index, so equal pitches keep their slot order.
bool byValueThenIndex(const SlotCopy& a, const SlotCopy& b)
{
    if (a.value != b.value) return a.value < b.value;
    return a.index < b.index;
}

// The ratio num/den of a product of ratios whose value is `value`. When the
// parts overflow or underflow (infinity over infinity is not a number, a
// quotient of 0 is no interval) the plain value is used, within the ratio
// bounds.
Ratio productRatio(double num, double den, double value)
{
    Ratio q{num, den};
    if (std::isfinite(num) && std::isfinite(den) && num != 0.0 && den != 0.0) {
        reduceRatio(q.num, q.den);
        const double v = q.value();
        if (std::isfinite(v) && v > 0.0) return q;
    }
    return makeClampedRatio(value, 1.0);
}

}  // namespace

// Recomputes the frequencies first. With withRatios it then updates the owner's stats (when
// withStats is set) and the sorted ratio list. The sorted frequencies come next, and the owner is
// told last, once all of these are current. withStats without withRatios has no effect.
void Scale::recompute(bool withRatios, bool withStats)
{
    definition.computeFrequencies();
    if (withRatios) {
        if (withStats && owner) owner->updateScaleStats(this);
        updateSortedRatios();
    }
    sortFrequencies();
    if (owner) owner->scaleChanged(this);
}

// Full refresh after a step change. A scale built by a creator (scaleCache set) is regenerated
// first, so the recompute, the modified flag and the pitch-sort check all see its output.
void Scale::update()
{
    if (scaleCache) runScaleCreator(false, true, false);
    recompute(true, true);
    updateStepsModifiedFlag();
    checkPitchSort();
}

void Scale::updateSortedRatios()
{
    const int n = definition.octsize;
    // Holds n + 1 values, step 0 through the period; nearestSortedRatio searches exactly these.
    for (int s = 0; s <= n; ++s) sortedRatios[static_cast<size_t>(s)] = definition.stepValue(s);
    sortAscending(sortedRatios.data(), sortedRatios.data() + n + 1);
}

// Compares the count, the period parts and the first octsize - 1 step ratios part by part with the
// saved definition. Names and colours do not count, and 4/2 against a saved 2/1 counts as a
// change.
void Scale::updateStepsModifiedFlag()
{
    const ScaleDefinition& saved = savedDefinition;
    bool modified = definition.octsize != saved.octsize || definition.period.num != saved.period.num ||
                    definition.period.den != saved.period.den;
    for (int k = 0; !modified && k < definition.octsize - 1; ++k) {
        const Ratio& a = definition.steps[static_cast<size_t>(k)].ratio;
        const Ratio& b = saved.steps[static_cast<size_t>(k)].ratio;
        modified = a.num != b.num || a.den != b.den;
    }
    stepsModified = modified;
    noteMarkInputs();
}

double Scale::nearestSortedFrequency(double frequency) const
{
    return sortedFrequencies[static_cast<size_t>(nearestSortedIndex(sortedFrequencies.data(), kNumKeys, frequency))];
}

double Scale::nearestSortedRatio(double value) const
{
    return sortedRatios[static_cast<size_t>(nearestSortedIndex(sortedRatios.data(), definition.octsize + 1, value))];
}

// Equal parts return before any recompute. Otherwise the ratio is stored through makeClampedRatio,
// and with update the refresh of update() runs without rerunning a creator.
void Scale::setRatio(Ratio& target, bool update, double num, double den)
{
    // makeClampedRatio turns a quotient that is no number into 1/1.
    if (target.num == num && target.den == den) return;
    target = makeClampedRatio(num, den);
    if (update) {
        recompute(true, true);
        updateStepsModifiedFlag();
        checkPitchSort();
    }
}

void Scale::setPeriod(bool update, double num, double den)
{
    // The ratio is set without a refresh and update() follows, so a creator is rerun as well.
    setRatio(definition.period, false, num, den);
    if (update) this->update();
}

// Index octsize - 1 is the period and 0..octsize-2 are the stored steps. Indices outside these are
// ignored.
void Scale::setStepRatio(int i, int updateMode, double num, double den)
{
    if (i == definition.octsize - 1)
        setRatio(definition.period, updateMode != 0, num, den);
    else if (i >= 0 && i < kStepSlots)
        setRatio(definition.steps[static_cast<size_t>(i)].ratio, updateMode != 0, num, den);
}

void Scale::setPeriodFromSlider(bool update, bool rescaleSteps, float x)
{
    if (std::isnan(x)) return;
    // x in [0, 1] spans 2^-20 to 2^20 on a log scale: x = 0.5 gives 1, and x = 0.75 gives 2^10 =
    // 1024.
    const double c = std::pow(2.0, (2.0 * static_cast<double>(x) - 1.0) * 20.0);
    const double oldPeriod = definition.period.value();
    // From a period of 1/1 there is no proportion to keep (ln 1 = 0): the
    // steps stay as they are.
    const double logOld = std::log(oldPeriod);
    if (rescaleSteps && definition.octsize >= 2 && std::isfinite(logOld) && logOld != 0.0) {
        const LIMConvert m = currentMeasure();
        const bool measureUsable = std::isfinite(m.logPeriod) && m.logPeriod != 0.0 && m.unitsPerPeriod != 0.0;
        const double U = m.unitsPerPeriod, lnQ = m.logPeriod;
        // k is the new period's logarithm over the old one's, and each step's logarithm is scaled
        // by k. Going from period 2 to period 4 gives k = 2, so 3/2 becomes 9/4. In the measure
        // branch the unit factors cancel out of k.
        const double k = measureUsable ? (U * std::log(c) / lnQ) / (U * logOld / lnQ) : std::log(c) / logOld;
        for (int s = 0; s < definition.octsize - 1; ++s) {
            Ratio& r = definition.steps[static_cast<size_t>(s)].ratio;
            const double lnR = std::log(r.value());
            // With a usable measure, the step becomes the measure's period value raised to the
            // step's size in periods times k.
            const double v = measureUsable ? std::pow(m.periodValue, (lnR * U / lnQ) * k / U) : std::exp(lnR * k);
            r = makeClampedRatio(v, 1.0);
        }
    }
    // The period is replaced only after the loop, because the loop reads the old period through
    // logOld.
    definition.period = makeClampedRatio(c, 1.0);
    if (update) this->update();
}

void Scale::setStepFromSlider(int i, bool update, float x)
{
    // Index octsize - 1 moves the period without rescaling the other steps.
    if (std::isnan(x) || i < 0 || i >= kMaxStepsPerPeriod) return;
    if (i == definition.octsize - 1) {
        setPeriodFromSlider(update, false, x);
        return;
    }
    if (i >= kStepSlots) return;
    // The slider gives a plain value, which is stored as value/1.
    definition.steps[static_cast<size_t>(i)].ratio = {sliderValueToRatio(static_cast<double>(x)), 1.0};
    if (update) this->update();
}

// Opens slot by moving the steps above it up one place; the vacated slot loses its name and takes
// the new ratio. octsize is left unchanged here, and the flag set below tells
// insertIntoDisplayOrder that the row is already placed. Slot n - 1 puts the new step just below
// the period, with nothing to move.
void Scale::insertStep(int slot, double num, double den)
{
    const int n = definition.octsize;
    // At 2048 steps there is no slot left for another step.
    if (slot < 0 || slot >= n || n >= kMaxStepsPerPeriod) return;
    std::vector<ScaleStep>& steps = definition.steps;
    if (slot < n - 1) {
        for (int k = n - 2; k >= slot; --k) {
            steps[static_cast<size_t>(k + 1)] = steps[static_cast<size_t>(k)];
            steps[static_cast<size_t>(k)].name.clear();
        }
    }
    steps[static_cast<size_t>(slot)].ratio = {num, den};

    if (sort == 0) {
        // Step numbers are slot + 1. The new number takes the row of the step it displaces, every
        // number from v up grows by one, and the rows from there shift down while the last entry
        // drops off. If v is not listed, it goes in the last row.
        const int v = slot + 1;
        const auto at = std::find(displayOrder.begin(), displayOrder.end(), v);
        const auto pos = at != displayOrder.end() ? at - displayOrder.begin() : kDisplayOrderSize - 1;
        for (int& e : displayOrder)
            if (e >= v) ++e;
        std::copy_backward(displayOrder.begin() + pos, displayOrder.end() - 1, displayOrder.end());
        displayOrder[static_cast<size_t>(pos)] = v;
        orderHasInsertedStep = true;
    }
}

// Inserts a step midway between two neighbours. Before slot, the neighbours are the slot below
// (1/1 at slot 0) and slot. After slot, they are slot and slot + 1, which the period slot does not
// have.
void Scale::insertStepMid(int slot, bool before, bool byMeasure)
{
    const int n = definition.octsize;
    if (slot < 0 || slot >= n || (slot == n - 1 && !before) || n >= kMaxStepsPerPeriod) return;
    Ratio lower{1.0, 1.0}, upper;
    int newSlot;
    if (before) {
        if (slot > 0) lower = slotRatio(slot - 1);
        upper = slotRatio(slot);
        newSlot = slot;
    } else {
        lower = slotRatio(slot);
        upper = slotRatio(slot + 1);
        newSlot = slot + 1;
    }

    Ratio mid;
    const LIMConvert m = currentMeasure();
    if (byMeasure && !(std::isfinite(m.logPeriod) && m.logPeriod != 0.0 && m.unitsPerPeriod != 0.0)) {
        // A measure without a usable period has no units: halfway in any
        // logarithmic measure is the geometric mean.
        mid = makeClampedRatio(std::sqrt(lower.value() * upper.value()), 1.0);
    } else if (byMeasure) {
        // Takes the halfway point in the measure's units and converts it back with ratioPower.
        auto units = [&m](const Ratio& r) { return std::log(r.value()) * m.unitsPerPeriod / m.logPeriod; };
        const double u = (units(upper) - units(lower)) * 0.5 + units(lower);
        mid = ratioPower(m, u);
    } else if (isIntegerRatio(lower) && isIntegerRatio(upper) && lower.den < kTwoTo64 && upper.den < kTwoTo64 &&
               lower.den >= 0.0 && upper.den >= 0.0) {
        // Two whole-number ratios get their arithmetic mean over a common denominator: 5/4 and 3/2
        // give d = 4, a = 5, b = 6 and m = 5.5, which is not whole, so the result is 11/8.
        const double d = lcm64(static_cast<uint64_t>(lower.den), static_cast<uint64_t>(upper.den));
        const double a = lower.num * d / lower.den;
        const double b = upper.num * d / upper.den;
        const double m = (b - a) * 0.5 + a;
        mid = isIntegral(m) ? Ratio{m, d} : Ratio{2.0 * m, 2.0 * d};
        // Parts beyond the 64-bit bound, or a negative numerator, fall back to 1/1.
        if (mid.num < kTwoTo64 && mid.den < kTwoTo64 && mid.num >= 0.0)
            reduceRatio(mid.num, mid.den);
        else
            mid = {1.0, 1.0};
    } else {
        // Otherwise the arithmetic mean of the two values, stored as value/1.
        mid = {(lower.value() + upper.value()) * 0.5, 1.0};
    }
    insertStep(newSlot, mid.num, mid.den);
}

// Removes step slot + 1 by moving the steps above it down one place; the freed top slot becomes
// 1/1 and octsize stays as it is. The period cannot be removed.
void Scale::deleteStep(int slot)
{
    const int n = definition.octsize;
    if (slot < 0 || slot >= n - 1) return;
    std::vector<ScaleStep>& steps = definition.steps;
    for (int k = slot; k < n - 2; ++k) {
        steps[static_cast<size_t>(k)] = steps[static_cast<size_t>(k + 1)];
        steps[static_cast<size_t>(k + 1)].name.clear();
    }
    steps[static_cast<size_t>(n - 2)].ratio = {1.0, 1.0};

    const int removed = slot + 1;
    // Keys on the removed step become unmapped (-1) and keys above it move down one: deleting slot
    // 2 turns 3 into -1 and 5 into 4.
    for (int i = 0; i < definition.mapsize; ++i) {
        int& e = definition.mapping[static_cast<size_t>(i)];
        if (e == removed)
            e = -1;
        else if (e > removed)
            --e;
    }
    updateMappedKeys();
    // The removed step's row leaves the order (otherwise the step below would
    // be listed twice once the numbers above close up); the order keeps its
    // size with the spare number at the end.
    const auto row = std::find(displayOrder.begin(), displayOrder.end(), removed);
    const bool listed = row != displayOrder.end();
    if (listed) displayOrder.erase(row);
    for (int& e : displayOrder)
        if (e > removed) --e;
    if (listed) displayOrder.push_back(kDisplayOrderSize - 1);
}

// Sorts every slot, the period included, by value, so the largest becomes the period. Returns the
// new index of each old index, and equal values keep their order. A lone period below 1/1 is
// inverted.
std::vector<int32_t> Scale::sortStepsByPitch()
{
    const int n = definition.octsize;
    std::vector<SlotCopy> slots;
    for (int k = 0; k < n; ++k) {
        SlotCopy c;
        if (k == n - 1)
            c.step.ratio = definition.period;
        else
            c.step = definition.steps[static_cast<size_t>(k)];
        c.value = c.step.ratio.value();
        c.index = k;
        slots.push_back(std::move(c));
    }
    std::stable_sort(slots.begin(), slots.end(), byValueThenIndex);
    std::vector<int32_t> moved(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) moved[static_cast<size_t>(slots[static_cast<size_t>(k)].index)] = k;
    for (int k = 0; k < n - 1; ++k) definition.steps[static_cast<size_t>(k)] = slots[static_cast<size_t>(k)].step;
    definition.period = slots.back().step.ratio;

    if (n < 2) {
        Ratio& p = definition.period;
        if (p.num < p.den) {
            std::swap(p.num, p.den);
            reduceRatio(p.num, p.den);
        }
    } else if (definition.steps[0].ratio.value() < 1.0) {
        // A step below 1/1 becomes the new tonic: everything is divided by it.
        const Ratio s0 = definition.steps[0].ratio;
        // Example: slots 3/4 and 5/4 with period 2. 3/4 is the lowest, so the rebased slots are
        // 4/3, 5/3 and 8/3, and the returned map is -1, 1, 2.
        std::vector<SlotCopy> rebased;
        for (int k = 0; k < n - 1; ++k) {
            SlotCopy c;
            c.step = definition.steps[static_cast<size_t>(k)];
            if (k == 0)
                c.step.ratio = {s0.den, s0.num};
            else
                c.step.ratio = productRatio(c.step.ratio.num * s0.den, c.step.ratio.den * s0.num,
                                            c.step.ratio.value() / s0.value());
            c.value = c.step.ratio.value();
            c.index = k;
            rebased.push_back(std::move(c));
        }
        SlotCopy top;
        top.step.ratio = productRatio(definition.period.num * s0.den, definition.period.den * s0.num,
                                      definition.period.value() / s0.value());
        top.value = top.step.ratio.value();
        top.index = n - 1;
        rebased.push_back(std::move(top));
        std::stable_sort(rebased.begin(), rebased.end(), byValueThenIndex);
        for (int k = 0; k < n - 1; ++k) {
            ScaleStep& step = definition.steps[static_cast<size_t>(k)];
            step = rebased[static_cast<size_t>(k)].step;
            reduceRatio(step.ratio.num, step.ratio.den);
        }
        definition.period = rebased.back().step.ratio;
        reduceRatio(definition.period.num, definition.period.den);
        // Index 0 now holds the old tonic: the step that stood there is the
        // new tonic.
        std::vector<int32_t> second(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) second[static_cast<size_t>(rebased[static_cast<size_t>(k)].index)] = k;
        // The slot that became the tonic has no slot left and maps to -1; the others map through
        // both sorts.
        for (int32_t& to : moved) to = to == 0 ? -1 : second[static_cast<size_t>(to)];
    }
    recompute(true, true);
    updateStepsModifiedFlag();
    // Switches the table to pitch order after the recompute, so the sort uses the new values.
    setSort(3, false);
    return moved;
}

// Rotates the slots so the ratio of slot s - 1 (1/1 when s is 0) becomes the tonic. Each new step
// is the ratio of slot d divided by it, times the period where d wrapped below s. Slot ratios 5/4,
// 3/2 and 2 with s = 1 give steps 6/5 and 8/5. Names and colours reset. Returns (d - s + n) % n
// for each old index d, or an empty list for s outside 0..n-1.
std::vector<int32_t> Scale::setModeFromStep(int s)
{
    const int n = definition.octsize;
    if (s < 0 || s >= n) return {};
    const Ratio base = s == 0 ? Ratio{1.0, 1.0} : slotRatio(s - 1);
    std::vector<Ratio> rotated;
    for (int k = 0; k <= n - 2; ++k) {
        const int d = (s + k) % n;
        const Ratio r = slotRatio(d);
        const Ratio up = d < s ? definition.period : Ratio{1.0, 1.0};
        rotated.push_back(
            productRatio(r.num * up.num * base.den, r.den * up.den * base.num, r.value() * up.value() / base.value()));
    }
    for (int k = 0; k <= n - 2; ++k) {
        ScaleStep& step = definition.steps[static_cast<size_t>(k)];
        step.ratio = rotated[static_cast<size_t>(k)];
        step.name.clear();
        step.col = kDefaultStepColour;
    }
    update();
    std::vector<int32_t> moved(static_cast<size_t>(n));
    for (int d = 0; d < n; ++d) moved[static_cast<size_t>(d)] = (d - s + n) % n;
    return moved;
}

// Gives a slot's change against the saved definition as current over saved, reduced: 3/2 against a
// saved 4/3 gives 9/8. A negative slot leaves num and den untouched.
void Scale::stepAdjustment(int slot, double& num, double& den) const
{
    if (slot < 0) return;
    Ratio current, saved;
    if (slot == definition.octsize - 1) {
        current = definition.period;
        saved = savedDefinition.period;
    } else if (slot < kStepSlots) {
        current = definition.steps[static_cast<size_t>(slot)].ratio;
        saved = savedDefinition.steps[static_cast<size_t>(slot)].ratio;
    } else {
        // No step lives beyond the slots: nothing changed there.
        num = den = 1.0;
        return;
    }
    num = current.num * saved.den;
    den = current.den * saved.num;
    reduceRatio(num, den);
}

// Multiplies step s's ratio by n + 1, so n = 0 keeps it and n = 1 doubles it. Any s outside
// 1..octsize uses 1/1.
Ratio Scale::harmonic(int s, int n) const
{
    Ratio r = s >= 1 && s <= definition.octsize ? definition.stepRatio(s) : Ratio{1.0, 1.0};
    r.num *= n + 1;
    reduceRatio(r.num, r.den);
    return r;
}

// Divides by n + 1 instead: a step of 3/2 with n = 2 gives 1/2.
Ratio Scale::subharmonic(int s, int n) const
{
    Ratio r = s >= 1 && s <= definition.octsize ? definition.stepRatio(s) : Ratio{1.0, 1.0};
    r.den *= n + 1;
    reduceRatio(r.num, r.den);
    return r;
}

Ratio Scale::harmonicInPeriod(int s, int n) const
{
    Ratio r = harmonic(s, n);
    reduceToPeriod(r);
    return r;
}

Ratio Scale::subharmonicInPeriod(int s, int n) const
{
    Ratio r = subharmonic(s, n);
    reduceToPeriod(r);
    return r;
}

// Folds r into 1..P. It multiplies by whole periods while below 1/1, then divides while above P,
// keeping exact parts where they allow. A value equal to P stays P rather than folding to 1/1. For
// P below 1/1 the work is done on reciprocals. With P = 2, 1/3 becomes 4/3 and 9/2 becomes 9/8.
void Scale::reduceToPeriod(Ratio& r) const
{
    const double P = definition.period.value();
    const double v = r.value();
    // Multiplying or dividing by the period never reaches [1, P] from a
    // non-positive or infinite value.
    if (!std::isfinite(v) || v <= 0.0 || !std::isfinite(P) || P <= 0.0 || P == 1.0) return;

    const bool inverted = P < 1.0;
    Ratio x = inverted ? Ratio{r.den, r.num} : r;
    const Ratio e = inverted ? Ratio{definition.period.den, definition.period.num} : definition.period;
    const double ev = e.value();
    auto equalsPeriod = [&](const Ratio& q) {
        return (q.num == e.num && q.den == e.den) || std::fabs(q.value() - ev) < kRatioEqualTolerance;
    };

    // More than 4096 periods below 1/1 (only a period just above 1/1 gets
    // there; it could take billions of steps) go most of the way through
    // logarithms.
    if (const double logPeriod = std::log(ev), logValue = std::log(x.num) - std::log(x.den);
        logValue < -4096.0 * logPeriod) {
        // Lands about one period below 1/1 (-5000.3 periods becomes -1.3), so the loop below
        // finishes in a step or two.
        const double value = std::exp(logValue - (std::ceil(logValue / logPeriod) + 1.0) * logPeriod);
        if (std::isfinite(value) && value > 0.0) x = {value, 1.0};
    }
    while (x.value() < 1.0) {
        const Ratio next{x.num * e.num, x.den * e.den};
        // Parts that would overflow continue as a plain value.
        x = std::isfinite(next.num) && std::isfinite(next.den) ? next : Ratio{x.value() * ev, 1.0};
    }
    reduceRatio(x.num, x.den);

    if (!equalsPeriod(x)) {
        // Whole periods are taken off exactly only while the parts stay exact
        // whole numbers (below 2^53). Beyond that every double is "whole":
        // a product reduced to value/1 would crawl down by the period one
        // step at a time, and overflowing parts give infinity over infinity.
        auto exactWhole = [](const Ratio& q) {
            return isIntegerRatio(q) && std::fabs(q.num) < kTwoTo53 && std::fabs(q.den) < kTwoTo53;
        };
        bool integral = exactWhole(x);
        while (integral && x.value() > ev && !equalsPeriod(x)) {
            Ratio next{x.num * e.den, x.den * e.num};
            if (!exactWhole(next)) {
                integral = false;
                break;
            }
            reduceRatio(next.num, next.den);
            x = next;
            integral = exactWhole(x);
        }
        if (!integral) {
            double value = x.value();
            // Far above the period (or beyond double range) go most of the way
            // through logarithms, which cannot overflow.
            const double logValue = std::log(x.num) - std::log(x.den);
            const double logPeriod = std::log(ev);
            if (!std::isfinite(value) || logValue > 64.0 * logPeriod)
                value = std::exp(logValue - (std::floor(logValue / logPeriod) - 1.0) * logPeriod);
            while (value > ev && std::fabs(value - ev) >= kRatioEqualTolerance) value /= ev;
            x = {value, 1.0};
        }
    }
    // Returns from reciprocals when P was below 1/1.
    if (inverted) std::swap(x.num, x.den);
    r = makeClampedRatio(x.num, x.den);
}

// Lists 1/1, each stored step and the period, sorts them by value and reports whether any
// neighbours are equal under ratiosEqual; a step equal to 1/1 or to the period counts.
bool Scale::hasDuplicateSteps() const
{
    std::vector<Ratio> all{{1.0, 1.0}};
    for (int k = 0; k < definition.octsize - 1; ++k) all.push_back(definition.steps[static_cast<size_t>(k)].ratio);
    all.push_back(definition.period);
    std::stable_sort(all.begin(), all.end(), [](const Ratio& a, const Ratio& b) { return a.value() < b.value(); });
    for (size_t i = 1; i < all.size(); ++i) {
        if (ratiosEqual(all[i - 1], all[i])) return true;
    }
    return false;
}

// Sets the step count within 1..kMaxStepsPerPeriod. The custom order is adjusted while octsize
// still holds the old count, and the inserted-step flag is cleared whether or not it was used.
// Then the harmonic display bits of removed indices are cleared, the count is stored, and the
// sort, mapping, mapped keys and values are rebuilt.
void Scale::setNumSteps(int count)
{
    const int old = definition.octsize;
    if (count < 1 || count > kMaxStepsPerPeriod || count == old) return;
    insertIntoDisplayOrder(old, count);
    orderHasInsertedStep = false;
    // Runs only when shrinking, over indices count..old below kMaxStepsPerPeriod.
    for (int k = count; k <= old && k < kMaxStepsPerPeriod; ++k) displayHarmonics.reset(static_cast<size_t>(k));
    definition.octsize = count;
    setSort(sort, sortUp);
    rebuildMapping(false);
    updateMappedKeys();
    update();
}

void Scale::setRefFreq(bool update, double frequency)
{
    // Negative, infinite or unchanged frequencies are ignored. NaN and anything below 0.001 become
    // 0.001.
    if (frequency < 0.0 || std::isinf(frequency) || frequency == definition.reffreq) return;
    if (std::isnan(frequency) || frequency < 0.001) frequency = 0.001;
    definition.reffreq = frequency;
    if (update) {
        // The ratios are unchanged, so only the frequencies and stats are redone.
        recompute(false, true);
        updateModifiedFlag();
    }
}

Ratio Scale::stepIndexRatio(int i) const
{
    if (i == definition.octsize - 1) return definition.period;
    if (i < 0 || i >= kStepSlots) return {1.0, 1.0};
    return definition.steps[static_cast<size_t>(i)].ratio;
}

double Scale::stepSliderValue(int i) const
{
    // 0.5 is the slider position of 1/1, as stepRatioNormalised computes it.
    if (i >= kStepSlots && i != definition.octsize - 1) return 0.5;
    return ratioToSliderValue(stepIndexRatio(i));
}

double Scale::stepRatioNormalised(int i) const
{
    Ratio saved{1.0, 1.0};
    if (i == definition.octsize - 1)
        saved = savedDefinition.period;
    else if (i >= 0 && i < kStepSlots)
        saved = savedDefinition.steps[static_cast<size_t>(i)].ratio;
    else
        return 0.5;
    // Inverse of the period slider's mapping, x = (log2 v / 20 + 1) / 2: 2/1 gives 0.525 and
    // 1024/1 gives 0.75.
    return (std::log(saved.value()) / std::log(2.0) / 20.0 + 1.0) * 0.5;
}

bool Scale::isStepIntegerRatio(int i) const { return isIntegerRatio(stepIndexRatio(i)); }

bool Scale::isStepAtReference(int i) const
{
    // The period first: a scale of 2048 steps has it at index 2047, past the
    // stored slots.
    if (i == definition.octsize - 1)
        return definition.period.num == savedDefinition.period.num &&
               definition.period.den == savedDefinition.period.den;
    if (i >= kStepSlots) return false;
    // A creator makes the steps: they are what its settings give, never an
    // unsaved change (as the scale's name and reset buttons say).
    if (scaleCache) return true;
    const Ratio current = stepIndexRatio(i);
    const Ratio saved = i >= 0 ? savedDefinition.steps[static_cast<size_t>(i)].ratio : Ratio{1.0, 1.0};
    return current.num == saved.num && current.den == saved.den;
}

// n is a step number: 1..N-1 read slot n - 1, N is the period, and anything else gives the tonic
// frequency.
double Scale::stepFrequency(int n) const
{
    const int N = definition.octsize;
    if (n <= 0 || n > N) return definition.tonicFreq;
    if (n == N) return definition.tonicFreq * definition.period.value();
    return definition.tonicFreq * definition.steps[static_cast<size_t>(n - 1)].ratio.value();
}

// Restores the saved count, period and step ratios while keeping the names. The custom order is
// adjusted before octsize changes, then the sort mode and mapping are reapplied at the restored
// size.
void Scale::revertSteps()
{
    const int count = savedDefinition.octsize;
    if (count != definition.octsize) {
        insertIntoDisplayOrder(definition.octsize, count);
        definition.octsize = count;
    }
    definition.period = savedDefinition.period;
    const size_t common = std::min(definition.steps.size(), savedDefinition.steps.size());
    for (size_t k = 0; k < common; ++k) definition.steps[k].ratio = savedDefinition.steps[k].ratio;
    setSort(sort, sortUp);
    rebuildMapping(false);
    recompute(true, true);
    checkPitchSort();
    stepsModified = false;
    noteMarkInputs();
}

void Scale::revertToSaved()
{
    definition = savedDefinition;
    // The tonic link is dropped when the restored tonic and reference keys differ.
    if (tonicLinked && definition.tonickey != definition.refkey) tonicLinked = false;
    setSort(sort, sortUp);
    recompute(true, true);
    checkPitchSort();
    stepsModified = mappingModified = false;
    noteMarkInputs();
    updateMappedKeys();
}

void Scale::setScaleCreatorMode(std::vector<int>& mode)
{
    // Because of the swap, the caller's vector comes back holding the previous mode.
    creatorMode.swap(mode);
    if (scaleCache) runScaleCreator(true, false, false);
}

}  // namespace rareri
