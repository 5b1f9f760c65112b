/*
 * Computes the new step ratios for an edit of one value cell, from a StepSnapshot copied when the
 * gesture began. The cell variants turn the cell value into a target ratio or wanted value and
 * pass it on to the matching step variant, except measureCellEdit, which works on its own. In each
 * result the edited step comes first, followed by every other selected step in ascending index
 * order, each once. An out-of-range edited step returns an empty list. Every ratio goes through
 * clampedStepRatio before it leaves.
 */
#include "master/editor/TuningTable/StepValueEdits.h"

#include "master/editor/Control/ExactRatio.h"

#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

// The bound, in measure units, on a moved step in measureCellEdit.
constexpr double kMeasureLimit = 24000.0;

// The selected step indexes, ascending, each once, inside the scale.
std::vector<int> selectedSteps(const std::vector<int>& tableSteps, int count)
{
    std::vector<int> out;
    for (int t : tableSteps)
        if (t >= 1 && t <= count) out.push_back(t - 1);
    std::sort(out.begin(), out.end());
    // Sorting first lets unique drop every duplicate. For example, {3, 1, 3, 0, 99} with count 12
    // gives {0, 2}.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

Ratio StepSnapshot::at(int i) const
{
    if (i < 0 || i >= stepCount()) return {1.0, 1.0};
    return ratios[size_t(i)];
}

StepSnapshot takeStepSnapshot(const Scale& scale)
{
    StepSnapshot out;
    // The count is clamped to 0..kMaxStepsPerPeriod, so a negative octsize gives an empty
    // snapshot.
    const int n = std::clamp(scale.definition.octsize, 0, kMaxStepsPerPeriod);
    out.ratios.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.ratios.push_back(scale.stepIndexRatio(i));
    return out;
}

Ratio clampedStepRatio(double num, double den)
{
    // The quotient is NaN when the terms are 0/0, both infinite, or either is NaN; any of these
    // gives 1/1.
    if (std::isnan(num / den)) return {1.0, 1.0};
    return makeClampedRatio(num, den);
}

Ratio cellValueRatio(double v) { return clampedStepRatio(sliderValueToRatio(v), 1.0); }

std::vector<StepChange> ratioCellEdit(const StepSnapshot& steps, int s, double v, const std::vector<int>& selected)
{
    return ratioStepEdit(steps, s, cellValueRatio(v), selected);
}

std::vector<StepChange> ratioStepEdit(const StepSnapshot& steps, int s, Ratio target, const std::vector<int>& selected)
{
    if (s < 0 || s >= steps.stepCount()) return {};
    target = clampedStepRatio(target.num, target.den);
    // Exact while the terms are whole and below 2^64, else decimal.
    const Ratio d = subtractRatios(target, steps.at(s));
    std::vector<StepChange> out{{s, target}};
    for (int i : selectedSteps(selected, steps.stepCount()))
        if (i != s) {
            const Ratio moved = addRatios(steps.at(i), d);
            out.push_back({i, clampedStepRatio(moved.num, moved.den)});
        }
    return out;
}

std::vector<StepChange> intervalCellEdit(const StepSnapshot& steps, int s, double v, const std::vector<int>& selected)
{
    if (s < 0 || s >= steps.stepCount()) return {};
    const double r = steps.at(s).value();
    const double x = ratioToSliderValue({r, 1.0});
    // When the step's current cell value x is 0, the ratio is taken from v directly, which avoids
    // dividing by zero.
    return intervalStepEdit(steps, s, x != 0.0 ? r * v / x : sliderValueToRatio(v) * kMaxRatio * r, selected);
}

std::vector<StepChange> intervalStepEdit(const StepSnapshot& steps, int s, double wanted,
                                         const std::vector<int>& selected)
{
    const std::vector<int> rows = selectedSteps(selected, steps.stepCount());
    // The edited step must be one of the selected rows; otherwise nothing changes.
    if (s < 0 || s >= steps.stepCount() || std::find(rows.begin(), rows.end(), s) == rows.end()) return {};
    const double r = steps.at(s).value(), previous = steps.at(s - 1).value();
    const double q = clampedStepRatio(wanted, 1.0).value() / previous;
    // Every selected interval is scaled by the factor between the new and old interval of step s.
    // For example, with 9/8, 5/4, 3/2 and s = 1 wanted at 1.3125, q is about 1.1667 and the factor
    // is 1.05. Step 2's interval of 1.2 then becomes 1.26, which puts step 2 at about 1.6538.
    const double factor = q / (r / previous);
    std::vector<double> intervals;
    for (int i : rows) intervals.push_back(i == s ? q : steps.at(i).value() / steps.at(i - 1).value() * factor);
    // Each row sits on the one below it, which is already moved when selected.
    StepSnapshot moved = steps;
    std::vector<StepChange> out;
    // Rows are ascending, so moved already holds any lower selected row's new ratio when the row
    // above it is computed. For step 0, at(-1) is 1/1.
    for (size_t k = 0; k < rows.size(); ++k) {
        const int i = rows[k];
        const Ratio ratio = clampedStepRatio(moved.at(i - 1).value() * intervals[k], 1.0);
        moved.ratios[size_t(i)] = ratio;
        out.push_back({i, ratio});
    }
    return out;
}

std::vector<StepChange> measureCellEdit(const StepSnapshot& steps, const LIMConvert& measure, int s, double v,
                                        const std::vector<int>& selected)
{
    if (s < 0 || s >= steps.stepCount()) return {};
    const Ratio target = cellValueRatio(v);
    // This delta is a difference in measure units, not a ratio, so every moved step shifts by the
    // same number of units.
    const double delta = measure.ratioToUnits(target.value()) - measure.ratioToUnits(steps.at(s).value());
    std::vector<StepChange> out{{s, target}};
    for (int i : selectedSteps(selected, steps.stepCount())) {
        if (i == s) continue;
        double m = measure.ratioToUnits(steps.at(i).value()) + delta;
        // A NaN measure goes to -kMeasureLimit; anything else is clamped to ±kMeasureLimit before
        // it is turned back into a ratio.
        m = std::isnan(m) ? -kMeasureLimit : std::clamp(m, -kMeasureLimit, kMeasureLimit);
        out.push_back({i, clampedStepRatio(measure.unitsToValue(m), 1.0)});
    }
    return out;
}

}  // namespace rareri
