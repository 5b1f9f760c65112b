/*
 * Applies text typed into a tuning-table cell, the tonic frequency or the period to the shown
 * scale. enterTuningCellText picks a handler by tag: the tonic frequency and the period go to
 * their own setters, and the four step columns (ratio, log, frequency, interval) are found by each
 * column's tag base. Each step handler parses the text, writes step k, carries the other selected
 * rows along, updates the scale once and announces the new slider values through the context. When
 * a cell's text is refused, the cell's current value is announced again.
 */
#include "master/editor/Control/TuningCellEntry.h"

#include "Libraries/PlugBase/Utilities.h"
#include "master/editor/Control/ExactRatio.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/Control/TypedRatio.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace rareri {

namespace {

// The reference frequency is held within kMinFrequency .. kMinFrequency + kFrequencySpan (0.001 ..
// 22000); the span also scales the announced value.
constexpr double kMinFrequency = 0.001;
constexpr double kFrequencySpan = 21999.999;
// The bound on the log size a selected row is moved to.
constexpr double kMaxUnits = 24000.0;

// Within the ratios a cell takes, 2^-20 .. 2^20.
bool inTypedRange(const Ratio& r) { return r.value() >= kMinRatio && r.value() <= kMaxRatio; }

// Step indices run 0 .. count - 1.
int stepCount(const Scale& scale) { return scale.definition.octsize; }
Ratio ratioAt(const Scale& scale, int index) { return scale.stepIndexRatio(index); }

// Writes one step and announces its ratio cell, without update(), so callers call update() once
// after all rows are written.
void writeStep(CellEntryContext& c, int index, const Ratio& r)
{
    c.scale.setStepRatio(index, 0, r.num, r.den);
    c.announce(kStep1Ratio + index, c.scale.stepSliderValue(index));
}

// Every other selected row moves by the same difference d.
void shiftSelected(CellEntryContext& c, int edited, const Ratio& d)
{
    // For example, editing a row from 5/4 to 6/5 gives a difference d of -1/20, and a selected row
    // at 3/2 moves by the same amount to 29/20.
    for (int i = 0; i < stepCount(c.scale); ++i)
        if (i != edited && c.isSelected(i)) writeStep(c, i, addRatios(ratioAt(c.scale, i), d));
}

// Announces the step's current slider value; a negative index announces nothing.
void refuse(CellEntryContext& c, int tag, int index)
{
    if (index >= 0) c.announce(tag, c.scale.stepSliderValue(index));
}

bool setRatioCell(CellEntryContext& c, int k, const char* text)
{
    const int count = stepCount(c.scale);
    int base = 0;
    // After a prefix naming step N, the typed ratio is taken relative to step N: unless it is
    // harmonic, it is multiplied by step N's ratio, so with step 3 at 5/4, typing 6/5 gives 3/2.
    if (auto prefix = findStepPrefix(text, true, count)) {
        // Steps are numbered 1 .. count in a prefix; a prefix outside that range refuses the text.
        if (prefix->step < 1 || prefix->step > count) return false;
        base = prefix->step;
        text = prefix->rest;
    }
    auto typed = parseTypedRatio(text, c.scale, base, DecimalRule::refuse);
    if (!typed) return false;
    Ratio r = typed->ratio;
    if (base > 0 && !typed->harmonic) r = multiplyRatios(r, c.scale.definition.stepRatio(base));
    // The difference is taken against the value read back after the write, so the other selected
    // rows move by what the step actually moved.
    const Ratio old = ratioAt(c.scale, k);
    c.scale.setStepRatio(k, 0, r.num, r.den);
    shiftSelected(c, k, subtractRatios(ratioAt(c.scale, k), old));
    c.scale.update();
    c.announce(kStep1Ratio + k, c.scale.stepSliderValue(k));
    return true;
}

// Step 0's interval is its ratio to the tonic, and each later step's is its ratio to the step
// below, e.g. steps 9/8 and 5/4 give 10/9 for index 1.
Ratio intervalOf(const Scale& scale, int index)
{
    return index == 0 ? ratioAt(scale, 0) : divideRatios(ratioAt(scale, index), ratioAt(scale, index - 1));
}

bool setIntervalCell(CellEntryContext& c, int k, const char* text)
{
    const int count = stepCount(c.scale);
    int named = 0;
    if (auto prefix = findStepPrefix(text, true, count)) {
        if (prefix->step < 1 || prefix->step > count) return false;
        named = prefix->step;
        text = prefix->rest;
    }
    // Only with valueDisplay 1 does the parser get the measure for units.
    const LIMConvert* units = c.valueDisplay == 1 ? &c.measure : nullptr;
    auto typed = parseTypedRatio(text, c.scale, 0, DecimalRule::refuse, units);
    if (!typed) return false;
    Ratio typedInterval = typed->ratio;
    // "N*": the typed interval above the interval of step N.
    if (named > 0) typedInterval = multiplyRatios(typedInterval, intervalOf(c.scale, named - 1));

    // All intervals are read before any write, because rows are rebuilt from the bottom up, each
    // on the row below as already rewritten.
    std::vector<Ratio> intervals(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) intervals[static_cast<size_t>(i)] = intervalOf(c.scale, i);
    // Selected intervals are scaled by the factor the edited interval changed by, e.g. 9/8 typed
    // over 10/9 gives 81/80 for each selected interval.
    const Ratio factor = divideRatios(typedInterval, intervals[static_cast<size_t>(k)]);
    // Row k is always rebuilt, selected or not, so the typed interval is
    // never lost.
    for (int i = 0; i < count; ++i) {
        const bool edited = i == k;
        if (!edited && !c.isSelected(i)) continue;
        const Ratio interval = edited ? typedInterval : multiplyRatios(intervals[static_cast<size_t>(i)], factor);
        // Row 0 stands on the tonic, 1/1.
        const Ratio below = i == 0 ? Ratio{1.0, 1.0} : ratioAt(c.scale, i - 1);
        writeStep(c, i, multiplyRatios(below, interval));
    }
    c.scale.update();
    return true;
}

double unitsOf(const CellEntryContext& c, const Ratio& r) { return c.measure.ratioToUnits(r.value()); }

bool setLogCell(CellEntryContext& c, int k, const char* text)
{
    const int count = stepCount(c.scale);
    double v = 0.0;
    if (auto prefix = findStepPrefix(text, false, count)) {
        if (prefix->step < 1 || prefix->step > count) return false;
        const std::optional<double> offset = typedUnits(prefix->rest, c.measure);
        if (!offset) return false;
        // With a prefix, the value is step N's size in units plus or minus the typed offset.
        v = unitsOf(c, c.scale.definition.stepRatio(prefix->step)) + (prefix->sign == '-' ? -*offset : *offset);
    } else if (const std::optional<double> typed = typedUnits(text, c.measure)) {
        v = *typed;
    } else {
        return false;
    }
    // A size beyond 20 octaves (or "1e400") is refused, as RATIO refuses
    // such a ratio.
    if (!std::isfinite(v) || !inTypedRange({c.measure.unitsToValue(v), 1.0})) return false;
    const Ratio r = ratioPower(c.measure, v);
    // The difference d is measured from the gesture's start sizes when they are given, else from
    // the current sizes, e.g. a step at 700 typed as 702 moves each selected row by 2 units.
    const double start = c.gestureStartUnits ? c.gestureStartUnits[k] : unitsOf(c, ratioAt(c.scale, k));
    const double d = v - start;
    for (int i = 0; i < count; ++i) {
        if (i == k || !c.isSelected(i)) continue;
        const double from = c.gestureStartUnits ? c.gestureStartUnits[i] : unitsOf(c, ratioAt(c.scale, i));
        // A selected row's new size is held to ±kMaxUnits before it becomes a ratio.
        writeStep(c, i, ratioPower(c.measure, std::clamp(from + d, -kMaxUnits, kMaxUnits)));
    }
    writeStep(c, k, r);
    c.scale.update();
    return true;
}

bool setFrequencyCell(CellEntryContext& c, int k, const char* text)
{
    const int count = stepCount(c.scale);
    // An interval ("50c") is no frequency.
    double f = 0.0;
    if (auto prefix = findStepPrefix(text, false, 0)) {
        // "p" names the tonic here, which is no step: refused.
        if (prefix->step < 1 || prefix->step > count) return false;
        const std::optional<double> offset = typedFrequency(prefix->rest);
        if (!offset) return false;
        // With a prefix, the frequency is step N's frequency plus or minus the typed offset, e.g.
        // 440 with an offset of +10 gives 450.
        f = c.scale.stepFrequency(prefix->step) + (prefix->sign == '-' ? -*offset : *offset);
    } else if (const std::optional<double> typed = typedFrequency(text)) {
        f = *typed;
    } else {
        return false;
    }
    const double tonic = c.scale.definition.tonicFreq;
    // A tonic frequency that is zero, negative or NaN refuses the text, since the step's ratio is
    // f / tonic.
    if (!(tonic > 0.0)) return false;
    // No pitch ("0", "-440") and a ratio to the tonic beyond 20 octaves are
    // refused, as RATIO refuses them.
    if (!(f > 0.0) || !inTypedRange({f / tonic, 1.0})) return false;
    // The cell stores the frequency as a ratio to the tonic, e.g. 660 over a 440 tonic gives a
    // ratio of value 1.5.
    const Ratio r = makeClampedRatio(f / tonic, 1.0);
    const Ratio old = ratioAt(c.scale, k);
    c.scale.setStepRatio(k, 0, r.num, r.den);
    shiftSelected(c, k, subtractRatios(ratioAt(c.scale, k), old));
    c.announce(kStep1Ratio + k, c.scale.stepSliderValue(k));
    c.scale.update();
    return true;
}

bool setTonicFrequency(CellEntryContext& c, const char* text)
{
    // An interval is no frequency, and a text without a number ("nan") or
    // without a pitch ("0", "-440") is none either; one too high is held at
    // the highest reference frequency.
    const std::optional<double> f = typedFrequency(text);
    if (!f || !(*f > 0.0)) return false;
    const auto& d = c.scale.definition;
    // The text names the tonic, but the scale keeps the reference frequency, so the typed value is
    // scaled by reffreq / tonicFreq: with tonic 220 and reference 440, typing 261 gives 522.
    const double factor = d.tonicFreq > 0.0 ? d.reffreq / d.tonicFreq : 1.0;
    double reference = *f * factor;
    // An infinite typed value times a zero factor is NaN and is refused.
    if (std::isnan(reference)) return false;
    reference = std::clamp(reference, kMinFrequency, kFrequencySpan);
    c.scale.setRefFreq(true, reference);
    // The announced value maps the reference onto 0 .. 1 across the held range.
    c.announce(kRefFreq, (c.scale.definition.reffreq - kMinFrequency) / kFrequencySpan);
    c.valuesChanged();
    return true;
}

bool setPeriod(CellEntryContext& c, int tag, const char* text)
{
    std::optional<Ratio> r;
    // The ratio field parses a ratio; the log field parses units and turns them into a ratio
    // through the measure, and a size beyond the typed range is refused.
    if (tag == kScaleInfoPeriod) {
        if (auto typed = parseTypedRatio(text, c.scale, 0, DecimalRule::refuse)) r = typed->ratio;
    } else if (const std::optional<double> units = typedUnits(text, c.measure);
               units && std::isfinite(*units) && inTypedRange({c.measure.unitsToValue(*units), 1.0})) {
        r = ratioPower(c.measure, *units);
    }
    if (!r || !inTypedRange(*r)) return false;
    c.scale.setRatio(c.scale.definition.period, false, r->num, r->den);
    c.scale.update();
    // The period is announced on the ratio cell of the last step index, count - 1.
    c.announce(kTonicRatio + stepCount(c.scale), ratioToSliderValue(c.scale.definition.period));
    return true;
}

}  // namespace

bool isTuningCellTag(int tag)
{
    // kTonicFreq is both the tonic frequency and the frequency column's base; stepIndexOfCell
    // gives -1 for a column's base itself.
    return tag == kTonicFreq || tag == kScaleInfoPeriod || tag == kScaleInfoPeriodLog ||
           stepIndexOfCell(tag, kTonicRatio) >= 0 || stepIndexOfCell(tag, kTonicLog) >= 0 ||
           stepIndexOfCell(tag, kTonicFreq) >= 0 || stepIndexOfCell(tag, kTonicInterval) >= 0;
}

bool enterTuningCellText(int tag, const char* text, CellEntryContext& c)
{
    // A null text is refused, and nothing is announced.
    if (!text) return false;
    if (tag == kTonicFreq) return setTonicFrequency(c, text);
    if (tag == kScaleInfoPeriod || tag == kScaleInfoPeriodLog) {
        if (setPeriod(c, tag, text)) return true;
        // A refused period text announces the period as it is.
        c.announce(tag, ratioToSliderValue(c.scale.definition.period));
        return false;
    }
    struct Column {
        int base;
        bool (*apply)(CellEntryContext&, int, const char*);
    };
    // The step tags 2001..4048, 5001..7048, 8001..10048 and 11001..13048 do not overlap, so at
    // most one column matches a tag.
    static constexpr Column kColumns[] = {{kTonicRatio, setRatioCell},
                                          {kTonicLog, setLogCell},
                                          {kTonicFreq, setFrequencyCell},
                                          {kTonicInterval, setIntervalCell}};
    for (const Column& column : kColumns) {
        const int k = stepIndexOfCell(tag, column.base);
        if (k < 0) continue;
        // A row the scale does not have is no cell of it.
        if (k >= stepCount(c.scale)) return false;
        if (column.apply(c, k, text)) return true;
        // A refused text announces the ratio cell of row k, whichever column was typed in.
        refuse(c, kStep1Ratio + k, k);
        return false;
    }
    return false;
}

}  // namespace rareri
