/*
 * Builds the field lists for the read-out line under the graphs, plus two small helpers that feed
 * it. Each builder returns an empty list for an index outside its range. Otherwise it returns a
 * fixed STEP field followed by value fields, whose tags are a base tag plus the step, so each
 * field reads that step's display text. relabelUnitFields later finds the unit fields by those
 * same tag ranges to give them a new label. tooltipUnitLabel turns a unit name into that label,
 * and tooltipDragSteps turns the tuning-adjust preference into the tooltip's drag sizes.
 */
#include "master/editor/Graphs/GraphTooltipFields.h"

#include "master/editor/Graphs/ViewTags.h"
#include "master/model/ScaleDefinition.h"

#include <cctype>
#include <strings.h>

namespace rareri {

std::vector<TooltipField> stepFields(int step, int stepCount, bool macrosExist, bool creatorMode,
                                     const std::string& unitLabel)
{
    if (step < 0 || step > stepCount) return {};
    // The tonic (step 0) is read-only, and so is every step while creator mode is on. The STEP and
    // MACRO ADJ fields are never editable.
    const bool editable = step >= 1 && !creatorMode;
    std::vector<TooltipField> fields{{"STEP", kGraphTooltipStepTag, false},
                                     {"RATIO", kTonicRatioTag + step, editable},
                                     {unitLabel, kTonicLogTag + step, editable},
                                     {"INTERVAL", kTonicIntervalTag + step, editable}};
    if (macrosExist) fields.push_back({"MACRO ADJ", kGraphTooltipMacroTag, false});
    return fields;
}

std::vector<TooltipField> referenceStepFields(int step, int referenceCount, const std::string& unitLabel)
{
    if (step < 0 || step > referenceCount) return {};
    return {{"STEP", kGraphTooltipRefStepTag, false},
            {"RATIO", kRefTonicRatioTag + step, false},
            {unitLabel, kRefTonicLogTag + step, false},
            {"INTERVAL", kRefTonicIntervalTag + step, false}};
}

std::vector<TooltipField> harmonicFields(int entry, int entryCount)
{
    if (entry < 0 || entry >= entryCount) return {};
    return {{"STEP", kGraphTooltipHarmonicStepTag, false},
            {"HARMONIC", kGraphTooltipHarmonicTag, false},
            {"RATIO", kGraphTooltipHarmonicRatioTag, false}};
}

void relabelUnitFields(std::vector<TooltipField>& fields, const std::string& unitLabel)
{
    // A tag counts as a unit field when it lies between the base and base + kMaxStepsPerPeriod,
    // both ends included.
    const auto within = [](int tag, int base) { return tag >= base && tag <= base + kMaxStepsPerPeriod; };
    for (TooltipField& field : fields)
        if (within(field.tag, kTonicLogTag) || within(field.tag, kRefTonicLogTag)) field.label = unitLabel;
}

std::string tooltipUnitLabel(const std::string& unitName)
{
    std::string label = unitName.substr(0, 251);
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : label) c = char(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

DragSteps tooltipDragSteps(const std::string& adjust)
{
    DragSteps steps;
    // Only "Fine", in any case, swaps the pair, giving coarse 0.0005 and fine 0.05; any other text
    // keeps the defaults.
    if (strcasecmp(adjust.c_str(), "Fine") == 0) std::swap(steps.coarse, steps.fine);
    return steps;
}

}  // namespace rareri
