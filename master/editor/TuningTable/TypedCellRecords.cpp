/*
 * Turns text typed into a tuning cell into engine records without changing the scale. The text is
 * applied to a copy of the scale through enterTuningCellText, with each step's starting size in
 * interval units supplied. Each step index whose ratio then differs from the original becomes one
 * RatioEDLEntry, and a changed reference frequency adds a RefFreqEDLEntry. All of these go into a
 * single group.
 */
#include "master/editor/TuningTable/TypedCellRecords.h"

#include "master/editor/Control/TuningCellEntry.h"
#include "master/model/Scale.h"

#include <vector>

namespace rareri {

namespace {

// Each step index's size in interval units when the gesture began.
std::vector<float> startUnits(const Scale& scale, const TypedCellSettings& settings)
{
    const int count = scale.definition.octsize;
    // A non-positive octsize yields an empty vector.
    std::vector<float> units(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const Ratio r = settings.gestureStart ? settings.gestureStart->at(i) : scale.stepIndexRatio(i);
        units[size_t(i)] = float(settings.measure.ratioToUnits(r.value()));
    }
    return units;
}

// Numerator and denominator are compared separately, so the same value written in another form,
// such as 4/2 against 2/1, counts as a change.
bool sameRatio(const Ratio& a, const Ratio& b) { return a.num == b.num && a.den == b.den; }

}  // namespace

TypedCellOutcome typedCellRecords(const Scale& scale, int tag, const std::string& text,
                                  const TypedCellSettings& settings)
{
    TypedCellOutcome outcome;
    if (!isTuningCellTag(tag)) {
        outcome.refused = true;
        return outcome;
    }
    Scale copy(scale);
    const std::vector<float> units = startUnits(scale, settings);
    // Without an isSelected function, no other row counts as selected.
    auto selected = [&settings](int i) { return settings.isSelected && settings.isSelected(i); };
    // The two callbacks do nothing, because only the copy's final state is read.
    CellEntryContext context{copy, settings.measure, settings.valueDisplay, selected, [](int, double) {}, [] {},
                             units.data()};
    if (!enterTuningCellText(tag, text.c_str(), context)) {
        outcome.refused = true;
        return outcome;
    }
    auto group = std::make_unique<EDLGroupEntry>();
    // Step index octsize - 1 is the period; the engine's ratio record sets it
    // the same way.
    for (int i = 0; i < scale.definition.octsize; ++i) {
        const Ratio after = copy.stepIndexRatio(i);
        if (!sameRatio(after, scale.stepIndexRatio(i)))
            group->children.push_back(
                std::make_unique<RatioEDLEntry>(settings.scaleIndex, after.num, after.den, true, i));
    }
    if (copy.definition.reffreq != scale.definition.reffreq)
        group->children.push_back(
            std::make_unique<RefFreqEDLEntry>(settings.scaleIndex, copy.definition.reffreq, true));
    // A valid text that changes nothing gives no records but is not refused.
    if (!group->children.empty()) outcome.records = std::move(group);
    return outcome;
}

}  // namespace rareri
