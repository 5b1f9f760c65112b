#include "master/editor/Graphs/GraphTooltip.h"

#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/Graphs/Paint.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CDrawContext.h"

#include <utility>

namespace rareri {

namespace {

constexpr uint32_t kValueColour = 0xffc6af8b;
constexpr uint32_t kUnitColour = 0xffdfa04c;
constexpr float kStepColumn = 100;
// The cells start where a field's value starts.
constexpr size_t kFirstCellField = 1;

}  // namespace

GraphTooltip::GraphTooltip(const CRect& rect, CFrame* frame, const stbtt_fontinfo* font, Links links)
    : CGViewContainer(rect, frame), font(font), links(std::move(links))
{
    setTransparency(true);
    const DragSteps steps;
    for (CTuningTTText*& cell : cells) {
        cell = new CTuningTTText(CRect(0, 0, 10, 10), this->links.listener, -1, this->links.editor, font, steps.coarse,
                                 steps.fine, kLeftText, smallFontSize, kValueColour, kUnitColour, this->links.owner);
        cell->setDisabledColour(graph::kGrey);
        cell->setSplitUnit(false);
        cell->setTruncate(true);
        cell->setVisible(false);
        addView(cell);
    }
}

void GraphTooltip::setDragSteps(const DragSteps& steps)
{
    for (CTuningTTText* cell : cells) cell->setDragSteps(steps.coarse, steps.fine);
}

void GraphTooltip::setUnitLabel(const std::string& unitName)
{
    const std::string label = tooltipUnitLabel(unitName);
    if (label == unitLabel) return;
    unitLabel = label;
    // The fields already laid out (the shown step's, the table's step)
    // take the new unit too.
    relabelUnitFields(shown, unitLabel);
    relabelUnitFields(requested, unitLabel);
    setDirty(true);
}

CRect GraphTooltip::column(size_t i) const
{
    // STEP in the first 100 points, the rest in four equal columns.
    const float width = (float(getWidth()) - kStepColumn) / 4;
    const float left = i == 0 ? 0 : kStepColumn + float(i - 1) * width;
    return CRect(left, 2, i == 0 ? kStepColumn : left + width, 22);
}

float GraphTooltip::labelWidth(size_t i) const
{
    const std::string label = shown[i].label + " :";
    return textWidth(font, label.c_str(), float(smallFontSize)) + 6;
}

CTuningTTText* GraphTooltip::valueCell(size_t field) const
{
    if (field < kFirstCellField || field >= shown.size() || field - kFirstCellField >= cells.size()) return nullptr;
    CTuningTTText* cell = cells[field - kFirstCellField];
    return cell->isVisible() ? cell : nullptr;
}

void GraphTooltip::show(std::vector<TooltipField> fields, int shownStep, const Harmonic* harmonic)
{
    step = shownStep;
    if (links.shown) links.shown(step, harmonic);
    shown = std::move(fields);
    placeCells();
    setDirty(true);
}

void GraphTooltip::placeCells()
{
    // A step's value fields are cells; every other field is text only.
    const bool stepShown = !shown.empty() && shown[0].tag == kGraphTooltipStepTag;
    for (size_t c = 0; c < cells.size(); ++c) {
        CTuningTTText* cell = cells[c];
        const size_t i = c + kFirstCellField;
        if (!stepShown || i >= shown.size()) {
            cell->setVisible(false);
            continue;
        }
        CRect box = column(i);
        box.left += labelWidth(i);
        box.right -= 4;
        cell->setViewSize(box, false);
        cell->setMouseableArea(box);
        cell->setTag(shown[i].tag);
        const std::pair<double, double> values =
            shown[i].enabled && links.stepValue ? links.stepValue(step) : std::pair<double, double>{0.5, 0.5};
        cell->setDisabled(!shown[i].enabled);
        cell->setDefaultValue(float(values.second));
        cell->setValue(float(values.first));
        cell->setVisible(true);
    }
}

void GraphTooltip::refreshValues()
{
    if (shown.empty()) return;
    placeCells();
    // The fields drawn as text (the macro adjustment) are drawn again too.
    setDirty(true);
}

void GraphTooltip::setRequestedStep(int s, int stepCount, bool macrosExist, bool creatorMode)
{
    requestedStep = s < 0 || s > stepCount ? -1 : s;
    requested = stepFields(s, stepCount, macrosExist, creatorMode, unitLabel);
}

void GraphTooltip::showRequestedStep()
{
    harmonicEntry = -1;
    show(requested, requestedStep, nullptr);
}

void GraphTooltip::showStep(int s, int stepCount, bool macrosExist, bool creatorMode)
{
    harmonicEntry = -1;
    show(stepFields(s, stepCount, macrosExist, creatorMode, unitLabel), s, nullptr);
}

void GraphTooltip::showReferenceStep(int s, int referenceCount)
{
    harmonicEntry = -1;
    show(referenceStepFields(s, referenceCount, unitLabel), s, nullptr);
}

void GraphTooltip::showHarmonic(const Harmonic& harmonic, int entry, int entryCount)
{
    harmonicEntry = entry;
    show(harmonicFields(entry, entryCount), harmonic.step, &harmonic);
}

void GraphTooltip::drawBackgroundRect(CDrawContext* context, const CRect& /*updateRect*/)
{
    const float size = float(smallFontSize);
    for (size_t i = 0; i < shown.size(); ++i) {
        const CRect box = column(i);
        const std::string label = shown[i].label + " :";
        const float left = float(box.left), labelRight = left + labelWidth(i);
        paintText(context, font, label.c_str(), CRect(left, box.top, labelRight, box.bottom), graph::kGrey, size);
        if (valueCell(i)) continue;  // the cell draws its own value
        const std::string value = links.text ? links.text(shown[i].tag) : std::string();
        paintText(context, font, value.c_str(), CRect(labelRight, box.top, box.right - 4, box.bottom),
                  shown[i].enabled ? kValueColour : graph::kGrey, size);
    }
}

}  // namespace rareri
