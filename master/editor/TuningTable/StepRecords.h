#pragma once
// The edit records behind the tuning table's commands: value-cell edits, the
// row menu's step operations and the table-wide actions (delete unmapped or
// duplicate steps, invert, approximate by a smaller scale). Each builder reads
// the scale the caller holds locked and returns records to post; none writes
// the scale. "Nothing to do" is an empty result, which the caller does not post.
//
// Table steps: 0 the tonic, 1..N-1 the steps, N the period; step index = table
// step - 1.

#include "Libraries/PlugBase/EDLEntry.h"
#include "master/editor/TuningTable/StepValueEdits.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/model/LIMConvert.h"
#include "master/model/Primes.h"

#include <memory>
#include <string>
#include <vector>

namespace rareri {

// The notice that makes the engine settle pending adjuster ratios before a
// change of steps or mapping.
EDLEntryPtr adjusterNotice();

// One ratio record per change, grouped as one undo step; null when empty.
std::unique_ptr<EDLGroupEntry> stepChangeGroup(int scale, const std::vector<StepChange>& changes);

// ---- Row menu ----
// Removes the selected steps that are neither the tonic nor the period.
std::unique_ptr<TuningTableEDLEntry> deleteStepsRecord(int scale, int stepCount, const std::vector<int>& selected);
// Selected steps (period included) not at their saved ratio go back to it.
std::unique_ptr<EDLGroupEntry> resetStepsGroup(const Scale& scale, int scaleIndex, const std::vector<int>& selected);
// Each selected step but the period becomes period-reduced den/num.
std::unique_ptr<EDLGroupEntry> invertStepsGroup(const Scale& scale, int scaleIndex, const std::vector<int>& selected);

struct SnapLimits {
    int primeLimit = 5;
    int compoundLimit = 0;
    double maxTenneyHeight = 0.0;
    double maxErrorUnits = 50.0;
    // A copy of the Setup's per-prime limits, empty when all are at their
    // defaults: a snap may run for seconds while the engine changes them.
    PrimeSettings primes;
    const PrimeSettings* primeTable() const { return primes.empty() ? nullptr : &primes; }
    LIMConvert measure;
    int timeLimitMs = 5000;
};
// A step to snap, read from the scale the caller holds locked: its index, its
// ratio and the period the snapper may reduce into. The snaps (up to seconds)
// run on these copies once the scale's lock is let go.
struct StepToSnap {
    int index = 0;
    Ratio ratio;
    Ratio bound;
};
// The selected steps that are not whole-number ratios.
std::vector<StepToSnap> stepsToSnap(const Scale& scale, const std::vector<int>& selected);
// Table step n's ratio (1/1 past the largest scale) and bound.
StepToSnap stepToSnap(const Scale& scale, int n);
// Each step snaps to the nearest ratio the limits allow. A step whose snap
// fails takes its value over 1; a step left with the terms it holds adds
// nothing. The failure texts are appended to *failures.
std::unique_ptr<EDLGroupEntry> snapStepsGroup(int scaleIndex, const std::vector<StepToSnap>& steps,
                                              const SnapLimits& limits, std::string* failures);
// A new step at table step p, halfway by ratio or (midLog) by the measure.
std::unique_ptr<TuningTableEDLEntry> insertStepRecord(int scale, int p, bool midLog);
// The best approximations of a step's ratio under the limits.
std::vector<RatioApproximation> stepApproximations(const StepToSnap& step, const SnapLimits& limits);

// ---- Table-wide actions ----
// Steps no key of the mapping plays; the period stays.
std::unique_ptr<TuningTableEDLEntry> deleteUnmappedRecord(const Scale& scale, int scaleIndex);
// 1/1, the period and every later copy of an equal ratio (within 1e-6).
std::unique_ptr<TuningTableEDLEntry> deleteDuplicatesRecord(const Scale& scale, int scaleIndex);
// Step k becomes period / step k at the mirrored index N - 2 - k.
std::unique_ptr<EDLGroupEntry> invertScaleGroup(const Scale& scale, int scaleIndex);
// The sizes (in the measure) of the steps below the period, step index order.
std::vector<double> stepMeasures(const Scale& scale, const LIMConvert& measure);
// Keeps, for each of the target's positions, the nearest active step and
// removes the others that fall nearest to it. A target with no step below its
// period has no positions: nothing is removed.
std::unique_ptr<TuningTableEDLEntry> approximationRecord(int scaleIndex, int refKey,
                                                         const std::vector<double>& activeMeasures,
                                                         std::vector<double> targetMeasures);

}  // namespace rareri
