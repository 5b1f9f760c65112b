#pragma once
// The new step ratios that an edit of one value cell of the tuning table
// asks for: the edited step and every other selected row moved along with it.
// Pure arithmetic on a copy of the steps taken when the gesture began, so a
// whole drag is computed against one consistent picture of the scale however
// far the engine has got with applying the earlier records of the drag.
//
// Every ratio that leaves here is clamped to 2^-20..2^20, and a quotient that
// is not a number becomes 1/1, so no edit can hand the engine a ratio of zero,
// a negative ratio or NaN.

#include "master/model/LIMConvert.h"
#include "master/model/Ratio.h"

#include <vector>

namespace rareri {

class Scale;

// Step index i holds the ratio of table step i + 1; the last one is the period.
struct StepSnapshot {
    std::vector<Ratio> ratios;
    int stepCount() const { return int(ratios.size()); }
    // 1/1 below index 0 (the tonic) and outside the scale.
    Ratio at(int i) const;
};

// The caller holds the scale's lock.
StepSnapshot takeStepSnapshot(const Scale& scale);

struct StepChange {
    int step;  // step index
    Ratio ratio;
};

// num/den clamped to 2^-20..2^20 and reduced; NaN gives 1/1.
Ratio clampedStepRatio(double num, double den);
// The ratio a ±20-octave cell value stands for, clamped.
Ratio cellValueRatio(double v);

// Ratio or frequency cell of step s set to value v. The other selected rows
// (table steps, in any order) move by the exact difference when every term is
// whole, else by the plain difference.
std::vector<StepChange> ratioCellEdit(const StepSnapshot& steps, int s, double v, const std::vector<int>& selected);
// The same for a given new ratio of step s (a typed value keeps its terms).
std::vector<StepChange> ratioStepEdit(const StepSnapshot& steps, int s, Ratio target, const std::vector<int>& selected);
// Interval cell of step s (the interval over step s - 1): the selected rows
// keep their intervals scaled by the same factor. With step s's row not
// selected nothing changes.
std::vector<StepChange> intervalCellEdit(const StepSnapshot& steps, int s, double v, const std::vector<int>& selected);
// The same for a wanted new ratio of step s.
std::vector<StepChange> intervalStepEdit(const StepSnapshot& steps, int s, double wanted,
                                         const std::vector<int>& selected);
// Interval-measure cell: the other selected rows move by the same number of
// units, bounded to ±24000.
std::vector<StepChange> measureCellEdit(const StepSnapshot& steps, const LIMConvert& measure, int s, double v,
                                        const std::vector<int>& selected);

}  // namespace rareri
