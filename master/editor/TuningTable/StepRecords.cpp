/*
 * Builds the records for the tuning table's row-menu and table-wide step commands, reading a scale
 * the caller holds locked. Ratio changes become per-step RatioEDLEntry records grouped into one
 * EDLGroupEntry undo step. Removals become a single TuningTableEDLEntry that lists step indexes,
 * each with 1/1. Selected rows arrive as table steps and become step indexes by subtracting 1.
 * Snapping is split in two: stepsToSnap and stepToSnap copy ratios while the lock is held, and
 * snapStepsGroup runs later on those copies.
 */
#include "master/editor/TuningTable/StepRecords.h"

#include "master/model/RatioSnap.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace rareri {

namespace {

// The step indexes of the selected rows (row order kept) with table step at
// least 1 and at most the step count (the period included).
std::vector<int> stepIndexes(const std::vector<int>& selected, int stepCount)
{
    std::vector<int> out;
    for (int t : selected)
        if (t >= 1 && t <= stepCount) out.push_back(t - 1);
    return out;
}

// Returns the saved period for the last index, and the saved step when it exists and lies below
// kMaxStepsPerPeriod - 1. Any other index gives 1/1.
Ratio savedRatio(const Scale& scale, int i)
{
    const int n = scale.definition.octsize;
    if (i == n - 1) return scale.savedDefinition.period;
    if (i >= 0 && i < int(scale.savedDefinition.steps.size()) && i < kMaxStepsPerPeriod - 1)
        return scale.savedDefinition.steps[size_t(i)].ratio;
    return {1.0, 1.0};
}

// The period the snapper may reduce into for table step n: the scale's
// period when it has whole terms, none (-1/1) for the period row itself.
Ratio periodBound(const Scale& scale, int n)
{
    const Ratio& period = scale.definition.period;
    if (n == scale.definition.octsize || !isIntegerRatio(period)) return {-1.0, 1.0};
    return makeClampedRatio(period.num, period.den);
}

std::unique_ptr<EDLGroupEntry> nonEmpty(std::unique_ptr<EDLGroupEntry> group)
{
    return group->children.empty() ? nullptr : std::move(group);
}

// deleteStepsRecord passes a refKey of -1; the table-wide removals pass the scale's refkey.
std::unique_ptr<TuningTableEDLEntry> removal(int scaleIndex, int refKey)
{
    auto entry = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kRemove, scaleIndex);
    entry->refKey = refKey;
    return entry;
}

// Returns null when no step is listed for removal.
std::unique_ptr<TuningTableEDLEntry> nonEmpty(std::unique_ptr<TuningTableEDLEntry> entry)
{
    return entry->ratios.empty() ? nullptr : std::move(entry);
}

}  // namespace

EDLEntryPtr adjusterNotice() { return makePlainEntry(kEDLAdjusterUpdateRequest); }

std::unique_ptr<EDLGroupEntry> stepChangeGroup(int scale, const std::vector<StepChange>& changes)
{
    auto group = std::make_unique<EDLGroupEntry>();
    for (const StepChange& c : changes)
        group->children.push_back(std::make_unique<RatioEDLEntry>(scale, c.ratio.num, c.ratio.den, true, c.step));
    return nonEmpty(std::move(group));
}

// The bounds t > 0 and t < stepCount leave out the tonic (0) and the period (stepCount). For
// example, with stepCount 7 and a selection of {0, 2, 7}, only step index 1 is removed.
std::unique_ptr<TuningTableEDLEntry> deleteStepsRecord(int scale, int stepCount, const std::vector<int>& selected)
{
    auto entry = removal(scale, -1);
    for (int t : selected)
        if (t > 0 && t < stepCount) entry->ratios.push_back({t - 1, 1.0, 1.0});
    return nonEmpty(std::move(entry));
}

std::unique_ptr<EDLGroupEntry> resetStepsGroup(const Scale& scale, int scaleIndex, const std::vector<int>& selected)
{
    auto group = std::make_unique<EDLGroupEntry>();
    // Steps already at their reference are skipped, so resetting an unedited selection yields
    // null.
    for (int i : stepIndexes(selected, scale.definition.octsize)) {
        if (scale.isStepAtReference(i)) continue;
        const Ratio saved = savedRatio(scale, i);
        group->children.push_back(std::make_unique<RatioEDLEntry>(scaleIndex, saved.num, saved.den, true, i));
    }
    return nonEmpty(std::move(group));
}

std::unique_ptr<EDLGroupEntry> invertStepsGroup(const Scale& scale, int scaleIndex, const std::vector<int>& selected)
{
    auto group = std::make_unique<EDLGroupEntry>();
    for (int i : stepIndexes(selected, scale.definition.octsize)) {
        // The period inverted and reduced into itself would be 1/1.
        if (i == scale.definition.octsize - 1) continue;
        const Ratio r = scale.stepIndexRatio(i);
        // Swapping the terms gives the reciprocal, and reduceToPeriod then brings it back inside
        // the period.
        Ratio inverted = clampedStepRatio(r.den, r.num);
        scale.reduceToPeriod(inverted);
        group->children.push_back(std::make_unique<RatioEDLEntry>(scaleIndex, inverted.num, inverted.den, true, i));
    }
    return nonEmpty(std::move(group));
}

std::vector<StepToSnap> stepsToSnap(const Scale& scale, const std::vector<int>& selected)
{
    std::vector<StepToSnap> steps;
    for (int i : stepIndexes(selected, scale.definition.octsize))
        if (!scale.isStepIntegerRatio(i)) steps.push_back(stepToSnap(scale, i + 1));
    return steps;
}

StepToSnap stepToSnap(const Scale& scale, int n)
{
    // A table step past kMaxStepsPerPeriod gets a default Ratio instead of being read from the
    // scale.
    return {n - 1, n > kMaxStepsPerPeriod ? Ratio{} : scale.stepIndexRatio(n - 1), periodBound(scale, n)};
}

std::unique_ptr<EDLGroupEntry> snapStepsGroup(int scaleIndex, const std::vector<StepToSnap>& steps,
                                              const SnapLimits& limits, std::string* failures)
{
    auto group = std::make_unique<EDLGroupEntry>();
    // The snaps run on the host's UI thread: the time limit is for all of
    // them together, and a step left past it gets a millisecond's try.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeLimitMs);
    for (const auto& [i, r, bound] : steps) {
        double num = r.num, den = r.den;
        std::string failure;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Whatever time is left is floored at 1 ms. For example, with a limit of 5000 ms and
        // 5000.4 ms already spent, left is 0 and this snap still gets 1 ms.
        const int32_t timeLimitMs = static_cast<int32_t>(std::max<int64_t>(1, left.count()));
        const SnapResult result =
            snapToRatio(limits.primeLimit, limits.compoundLimit, limits.measure, num, den, limits.primeTable(), r.value(),
                        limits.maxErrorUnits, limits.maxTenneyHeight, bound.num, bound.den, &failure, timeLimitMs);
        // A failed snap yields the step's value over 1: it is written only
        // where the stored ratio has another form, so a step already in that
        // form makes no empty undo step. An unusable snap leaves num/den as
        // they were.
        if (result == SnapResult::Failed && failures && !failure.empty()) *failures += failure;
        // When the terms come back unchanged, no record is written.
        if (num == r.num && den == r.den) continue;
        const Ratio snapped = clampedStepRatio(num, den);
        group->children.push_back(std::make_unique<RatioEDLEntry>(scaleIndex, snapped.num, snapped.den, true, i));
    }
    return nonEmpty(std::move(group));
}

// The new step is listed at step index p - 1, and table step p is recorded as its selection.
std::unique_ptr<TuningTableEDLEntry> insertStepRecord(int scale, int p, bool midLog)
{
    auto entry = std::make_unique<TuningTableEDLEntry>(TuningTableEDLEntry::kInsertSingleTable, scale);
    entry->midLog = midLog;
    entry->ratios.push_back({p - 1, 1.0, 1.0});
    entry->selection.push_back(p);
    return entry;
}

std::vector<RatioApproximation> stepApproximations(const StepToSnap& step, const SnapLimits& limits)
{
    return findBestApproximations(limits.primeLimit, limits.compoundLimit, limits.measure, limits.primeTable(),
                                  step.ratio.value(), limits.maxErrorUnits, limits.maxTenneyHeight, step.bound.num,
                                  step.bound.den);
}

// k runs from 0 to octsize - 2, so the period is never removed. mapPositionsOfStep takes the table
// step k + 1.
std::unique_ptr<TuningTableEDLEntry> deleteUnmappedRecord(const Scale& scale, int scaleIndex)
{
    auto entry = removal(scaleIndex, scale.definition.refkey);
    for (int k = 0; k + 1 < scale.definition.octsize; ++k)
        if (scale.mapPositionsOfStep(k + 1).empty()) entry->ratios.push_back({k, 1.0, 1.0});
    return nonEmpty(std::move(entry));
}

// The first pass removes steps equal to 1/1 or to the period, by terms or within
// kRatioEqualTolerance. The rest are sorted by value, with near-equal values ordered by lower
// index, so the first of each run survives. Each later step is compared with the current survivor,
// not with its neighbour. For example, 1.5 (k3), 1.25 (k1) and 1.5 (k5) sort to k1, k3, k5, and k5
// is removed.
std::unique_ptr<TuningTableEDLEntry> deleteDuplicatesRecord(const Scale& scale, int scaleIndex)
{
    auto entry = removal(scaleIndex, scale.definition.refkey);
    const Ratio period = scale.definition.period;
    struct Candidate {
        Ratio r;
        int k;
    };
    std::vector<Candidate> candidates;
    for (int k = 0; k + 1 < scale.definition.octsize; ++k) {
        const Ratio r = scale.stepIndexRatio(k);
        const bool unison = (r.num == 1.0 && r.den == 1.0) || std::fabs(r.value() - 1.0) < kRatioEqualTolerance;
        const bool atPeriod = (r.num == period.num && r.den == period.den) ||
                              std::fabs(r.value() - period.value()) < kRatioEqualTolerance;
        if (unison || atPeriod)
            entry->ratios.push_back({k, 1.0, 1.0});
        else
            candidates.push_back({r, k});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        const double d = x.r.value() - y.r.value();
        return std::fabs(d) < kRatioEqualTolerance ? x.k < y.k : d < 0;
    });
    for (size_t i = 1, survivor = 0; i < candidates.size(); ++i) {
        if (ratiosEqual(candidates[i].r, candidates[survivor].r))
            entry->ratios.push_back({candidates[i].k, 1.0, 1.0});
        else
            survivor = i;
    }
    return nonEmpty(std::move(entry));
}

// The mirror n - 2 - k maps 0..n-2 onto itself, so each step index is written exactly once. For
// example, with 9/8, 5/4, 3/2 and period 2/1, 9/8 becomes 16/9 at index 2 and 3/2 becomes 4/3 at
// index 0.
std::unique_ptr<EDLGroupEntry> invertScaleGroup(const Scale& scale, int scaleIndex)
{
    auto group = std::make_unique<EDLGroupEntry>();
    const int n = scale.definition.octsize;
    const Ratio period = scale.definition.period;
    for (int k = 0; k + 1 < n; ++k) {
        const Ratio r = scale.stepIndexRatio(k);
        const Ratio inverted = clampedStepRatio(period.num * r.den, period.den * r.num);
        group->children.push_back(
            std::make_unique<RatioEDLEntry>(scaleIndex, inverted.num, inverted.den, true, n - 2 - k));
    }
    return nonEmpty(std::move(group));
}

// The period row is left out, so the result has octsize - 1 entries.
std::vector<double> stepMeasures(const Scale& scale, const LIMConvert& measure)
{
    std::vector<double> out;
    for (int k = 0; k + 1 < scale.definition.octsize; ++k)
        out.push_back(measure.ratioToUnits(scale.stepIndexRatio(k).value()));
    return out;
}

// Returns null unless the target has at least one position and fewer positions than the active
// scale has steps. Each active step joins the bucket of its nearest target position. In each
// bucket the closest step stays, with ties kept in index order by the stable sort, and the rest
// are removed. For example, active {100, 200, 390, 500} with target {200, 500} removes indexes 0
// and 2.
std::unique_ptr<TuningTableEDLEntry> approximationRecord(int scaleIndex, int refKey,
                                                         const std::vector<double>& activeMeasures,
                                                         std::vector<double> targetMeasures)
{
    if (targetMeasures.empty() || targetMeasures.size() >= activeMeasures.size()) return nullptr;
    sortAscending(targetMeasures.data(), targetMeasures.data() + targetMeasures.size());
    struct Candidate {
        int index;
        double distance;
    };
    std::vector<std::vector<Candidate>> buckets(targetMeasures.size());
    for (size_t i = 0; i < activeMeasures.size(); ++i) {
        const double x = activeMeasures[i];
        const int j = nearestSortedIndex(targetMeasures.data(), int(targetMeasures.size()), x);
        buckets[size_t(j)].push_back({int(i), std::fabs(x - targetMeasures[size_t(j)])});
    }
    auto entry = removal(scaleIndex, refKey);
    for (auto& bucket : buckets) {
        std::stable_sort(bucket.begin(), bucket.end(),
                         [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        for (size_t k = 1; k < bucket.size(); ++k) entry->ratios.push_back({bucket[k].index, 1.0, 1.0});
    }
    return nonEmpty(std::move(entry));
}

}  // namespace rareri
