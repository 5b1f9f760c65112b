#pragma once
// The read-out under the graphs: the step the pointer is on (else the step
// the tuning table has selected), a step of the reference scale, or a
// harmonic, as labelled fields whose texts are the editor's display texts of
// the fields' tags. The ratio, unit and interval fields of a step are the
// tuning table's own value cells (same tags): dragging or typing in them
// retunes the step through the editor's value handling.

#include "master/editor/Graphs/GraphGeometry.h"
#include "master/editor/Graphs/GraphTooltipFields.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"

#include <array>
#include <functional>
#include <string>
#include <utility>

class CControlListener;
class VGEditor;

namespace rareri {

class CTuningTTText;
class TuningCellOwner;

class GraphTooltip : public CGViewContainer {
public:
    struct Links {
        // The editor's display text of a tag.
        std::function<std::string(int tag)> text;
        // A step's normalised ratio and its saved one (steps 1..N, N the period).
        std::function<std::pair<double, double>(int step)> stepValue;
        // What is shown now: a step (-1 none) and the harmonic (null none),
        // for the texts of the tooltip's own tags.
        std::function<void(int step, const Harmonic* harmonic)> shown;
        // The value cells' listener, editor and owner (typed texts, gestures).
        CControlListener* listener = nullptr;
        VGEditor* editor = nullptr;
        TuningCellOwner* owner = nullptr;
    };

    GraphTooltip(const CRect& rect, CFrame* frame, const stbtt_fontinfo* font, Links links);

    void setUnitLabel(const std::string& unitName);
    // The step the table has selected (-1: none), shown while the pointer is elsewhere.
    void setRequestedStep(int step, int stepCount, bool macrosExist, bool creatorMode);
    void showRequestedStep();
    void showStep(int step, int stepCount, bool macrosExist, bool creatorMode);
    void showReferenceStep(int step, int referenceCount);
    void showHarmonic(const Harmonic& harmonic, int entry, int entryCount);
    // The shown step's values changed (a record came back).
    void refreshValues();
    // "Default Tuning Adjust": {coarse, fine} of the value cells' drags.
    void setDragSteps(const DragSteps& steps);

    const std::vector<TooltipField>& fields() const { return shown; }
    // What field i's label reads: its name, two spaces and a colon.
    std::string labelText(size_t i) const;
    // Field i's place: the columns of the read-out (STEP in the first 100
    // points, the others in four equal columns) while every field's label
    // and value fit there, else each field as wide as its texts with the
    // room left shared out; where even that is too narrow the texts are made
    // smaller (down to a smallest size), so that the values show whole.
    CRect fieldBox(size_t i) const { return i < boxes.size() ? boxes[i] : CRect(); }
    // The size the fields' texts are drawn in.
    int shownTextSize() const { return textSize; }
    // Where field i's value stands: right of its label to the box's end.
    CRect valueBox(size_t i) const;
    // The value cell standing in field i (1..3), null when that field is only text.
    CTuningTTText* valueCell(size_t field) const;
    int shownStep() const { return step; }

    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "GraphTooltip" || CGViewContainer::isTypeOf(name);
    }

private:
    void show(std::vector<TooltipField> fields, int shownStep, const Harmonic* harmonic);
    void placeCells();
    // Places the fields for the texts they show now, and chooses their size.
    void layOut();
    // What field i needs at a text size: its label and its value.
    float neededWidth(size_t i, int size) const;
    // The text field i shows, whole.
    std::string valueText(size_t i) const;
    float labelWidth(size_t i) const;

    const stbtt_fontinfo* font;
    Links links;
    std::array<CTuningTTText*, 3> cells{};
    std::string unitLabel = "CENTS";
    std::vector<TooltipField> shown;
    std::vector<CRect> boxes;
    int textSize = 0;
    std::vector<TooltipField> requested;
    int requestedStep = -1;
    int step = -1;
    int harmonicEntry = -1;
};

}  // namespace rareri
