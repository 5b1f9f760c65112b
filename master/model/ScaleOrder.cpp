// The row order of the tuning table: by step number, by keyboard mapping, by
// pitch, or a custom order kept consistent while the step count changes.

#include "master/model/Scale.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace rareri {

namespace {

// Remainder in [0, m) for positive m: C++ % keeps the sign of the dividend, so -3 % 12 gives -3,
// which is raised here to 9.
int positiveModulo(int d, int m)
{
    const int r = d % m;
    return r < 0 ? r + m : r;
}

}  // namespace

// Stores the mode and direction, then rebuilds the first rows of displayOrder. Mode 1 lists step
// numbers 0..n, with n being the period; mode 3 sorts them by orderValue; mode 2 follows the
// keyboard map. Any other mode, such as the custom order 0, leaves displayOrder untouched and also
// skips the reversal.
void Scale::setSort(int mode, bool up)
{
    sort = mode;
    sortUp = up;
    const int n = definition.octsize;
    // Equal values fall back to step number, so equal pitches keep a fixed order from one call to
    // the next.
    auto byValue = [this](int a, int b) {
        const double va = orderValue(a), vb = orderValue(b);
        return va != vb ? va < vb : a < b;
    };

    if (mode == 1) {
        std::iota(displayOrder.begin(), displayOrder.begin() + n + 1, 0);
    } else if (mode == 3) {
        std::iota(displayOrder.begin(), displayOrder.begin() + n + 1, 0);
        std::sort(displayOrder.begin(), displayOrder.begin() + n + 1, byValue);
    } else if (mode == 2) {
        // Each map entry is shifted down by this key offset and wrapped into 0..n-1: with n = 12,
        // t = 2 and entry 1, the row is step 11.
        const int t = owner ? owner->macroKeyOffset(false, true, nullptr) : 0;
        // Map positions in order (repetitions included), then the steps no
        // position plays, by pitch, then the period. A map of 128 positions
        // over 2048 steps would give more rows than the table holds: the
        // order stops at its size.
        std::vector<int> rows;
        std::vector<bool> listed(static_cast<size_t>(n), false);
        for (int i = 0; i < definition.mapsize; ++i) {
            const int e = definition.mapping[static_cast<size_t>(i)];
            // Negative entries are unmapped keys and give no row.
            if (e < 0) continue;
            const int s = positiveModulo(e - t, n);
            rows.push_back(s);
            listed[static_cast<size_t>(s)] = true;
        }
        std::vector<int> rest;
        for (int i = 0; i < n; ++i) {
            // i - t wraps through every residue once, so each step that no position plays is
            // collected exactly once.
            const int c = positiveModulo(i - t, n);
            if (!listed[static_cast<size_t>(c)]) rest.push_back(c);
        }
        std::sort(rest.begin(), rest.end(), byValue);
        rows.insert(rows.end(), rest.begin(), rest.end());
        rows.push_back(n);
        if (rows.size() > static_cast<size_t>(kDisplayOrderSize)) rows.resize(kDisplayOrderSize);
        // Entries past rows.size() keep what they held.
        std::copy(rows.begin(), rows.end(), displayOrder.begin());
    } else {
        return;
    }
    // Only the rows the table shows are reversed; the spare entries beyond them stay in place.
    if (up) std::reverse(displayOrder.begin(), displayOrder.begin() + tableRowCount());
}

// Row count of the table. Every mode but 2 shows n + 1 rows, steps 0..n. Mode 2 shows one row per
// map entry other than -1, one per step 0..n-1 that no entry names and the period row, capped at
// kDisplayOrderSize. A 12-entry map that names steps 0..11 once each gives 12 + 0 + 1 = 13.
int Scale::tableRowCount() const
{
    const int n = definition.octsize;
    if (sort != 2) return n + 1;
    int used = 0;
    std::vector<bool> named(static_cast<size_t>(n), false);
    for (int i = 0; i < definition.mapsize; ++i) {
        const int e = definition.mapping[static_cast<size_t>(i)];
        if (e == -1) continue;
        ++used;
        if (e >= 0 && e < n) named[static_cast<size_t>(e)] = true;
    }
    const int unnamed = static_cast<int>(std::count(named.begin(), named.end(), false));
    return std::min(used + unnamed + 1, kDisplayOrderSize);
}

// Returns whether a sort mode still holds. Modes 1 and 2 are kept as they are. Mode 3 is checked
// row by row against the current values, and any pair that is not strictly rising (or falling when
// sortUp) drops the table to the custom order 0.
bool Scale::checkPitchSort()
{
    if (sort == 0) return false;
    if (sort == 3) {
        // Step 0 and any number outside 1..kMaxStepsPerPeriod count as 1/1.
        auto value = [this](int s) { return s <= 0 || s > kMaxStepsPerPeriod ? 1.0 : orderValue(s); };
        for (int r = 1; r <= definition.octsize; ++r) {
            const double a = value(displayOrder[static_cast<size_t>(r - 1)]);
            const double b = value(displayOrder[static_cast<size_t>(r)]);
            // The negated comparisons make ties and NaN values break the order as well.
            if (sortUp ? !(b < a) : !(b > a)) {
                sort = 0;
                break;
            }
        }
    }
    return sort != 0;
}

// Keeps a custom order (mode 0 only) in step with a change of step count. Shrinking keeps the
// surviving numbers in their rows. Growing places the new numbers right after the row of the old
// period.
void Scale::insertIntoDisplayOrder(int oldCount, int newCount)
{
    if (sort != 0) return;
    oldCount = std::clamp(oldCount, 0, kDisplayOrderSize - 1);
    newCount = std::clamp(newCount, 0, kDisplayOrderSize - 1);
    if (newCount < oldCount) {
        std::vector<int> kept;
        for (int r = 0; r <= oldCount; ++r) {
            const int e = displayOrder[static_cast<size_t>(r)];
            if (e <= newCount) kept.push_back(e);
        }
        // The numbers above newCount go to the end in ascending order, so the order still holds
        // each number once; the resize pads or cuts it to full size.
        for (int v = newCount + 1; v < kDisplayOrderSize; ++v) kept.push_back(v);
        kept.resize(kDisplayOrderSize, kDisplayOrderSize - 1);
        displayOrder = std::move(kept);
        return;
    }
    const int c = definition.octsize;
    const int added = newCount - c;
    // If insertStep has already placed the new number itself, the flag is consumed and nothing
    // more is inserted.
    if (added <= 0 || std::exchange(orderHasInsertedStep, false)) return;
    const auto first = displayOrder.begin();
    const auto found = std::find(first, first + oldCount + 1, oldCount);
    // Example: oldCount 5 at row 3 and newCount 7 give rows 0..3 as they were, then 6 and 7, then
    // the old rows from 4 onward. If oldCount is not found, p = oldCount + 1.
    const int p = found != first + oldCount + 1 ? static_cast<int>(found - first) : oldCount + 1;
    // Entries after p move towards the end (those pushed past it drop off);
    // the new step numbers fill the gap.
    std::vector<int> order(displayOrder.begin(), displayOrder.begin() + std::min(p + 1, kDisplayOrderSize));
    for (int v = c + 1; v <= newCount; ++v) order.push_back(v);
    order.insert(order.end(), displayOrder.begin() + std::min(p + 1, kDisplayOrderSize), displayOrder.end());
    order.resize(kDisplayOrderSize);
    displayOrder = std::move(order);
}

}  // namespace rareri
