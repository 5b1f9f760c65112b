#pragma once
// The one-line read-out under the graphs: which fields it shows for a step
// of the active scale, a step of the reference scale or a harmonic, with the
// tags whose display texts fill them and whether they can be edited.

#include <string>
#include <vector>

namespace rareri {

struct TooltipField {
    std::string label;
    int tag = -1;
    bool enabled = false;
};

// step: 0 the tonic .. N; empty for a step outside the scale.
std::vector<TooltipField> stepFields(int step, int stepCount, bool macrosExist, bool creatorMode,
                                     const std::string& unitLabel);
std::vector<TooltipField> referenceStepFields(int step, int referenceCount, const std::string& unitLabel);
std::vector<TooltipField> harmonicFields(int entry, int entryCount);
// The UNIT field's label: the upper-case unit name (at most 251 characters).
std::string tooltipUnitLabel(const std::string& unitName);
// The UNIT fields (a step's or a reference step's) take the label.
void relabelUnitFields(std::vector<TooltipField>& fields, const std::string& unitLabel);
// The drag steps of the value fields {coarse, fine}: "Default Tuning Adjust"
// set to "Fine" (any case) makes fine the plain drag.
struct DragSteps {
    double coarse = 0.05;
    double fine = 0.0005;
};
DragSteps tooltipDragSteps(const std::string& defaultTuningAdjust);

}  // namespace rareri
