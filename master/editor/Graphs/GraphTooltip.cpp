/*
 * Lays out and paints the graph read-out as a row of labelled fields. Each show call records the
 * step and tells the shown link first, so the text link already answers for the new content.
 * placeCells then fills the three value cells for fields 1..3 of a step, lays out every field's
 * box and fits the cells into those boxes. drawBackgroundRect paints fields without a visible cell
 * as text. setRequestedStep only prepares the table's step fields; showRequestedStep puts them up.
 */
#include "master/editor/Graphs/GraphTooltip.h"

#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/Graphs/Paint.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace rareri {

namespace {

// Text colours (0xAARRGGBB), as the tuning table's value cells: values red
// 139, green 175, blue 198; units red 76, green 160, blue 223.
constexpr uint32_t kValueColour = 0xff8bafc6;
constexpr uint32_t kUnitColour = 0xff4ca0df;
constexpr float kStepColumn = 100;
// Between a value and the next field.
constexpr float kValueEndGap = 4;
// The texts are made no smaller to fit.
constexpr int kSmallestTextSize = 9;
// The cells start where a field's value starts.
constexpr size_t kFirstCellField = 1;

}  // namespace

GraphTooltip::GraphTooltip(const CRect& rect, CFrame* frame, const stbtt_fontinfo* font, Links links)
    : CGViewContainer(rect, frame), font(font), links(std::move(links))
{
    setTransparency(true);
    // Default drag steps apply until setDragSteps passes others.
    const DragSteps steps;
    for (CTuningTTText*& cell : cells) {
        // This uses this->links because the parameter has already been moved into the member.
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
    // An unchanged label leaves the fields and the drawing as they are.
    if (label == unitLabel) return;
    unitLabel = label;
    // The fields already laid out (the shown step's, the table's step)
    // take the new unit too.
    relabelUnitFields(shown, unitLabel);
    relabelUnitFields(requested, unitLabel);
    setDirty(true);
}

std::string GraphTooltip::labelText(size_t i) const
{
    return i < shown.size() ? shown[i].label + "  :" : std::string();
}

// The 6 points separate label from value; the width is measured at the current textSize.
float GraphTooltip::labelWidth(size_t i) const { return textWidth(font, labelText(i).c_str(), float(textSize)) + 6; }

float GraphTooltip::neededWidth(size_t i, int size) const
{
    return textWidth(font, labelText(i).c_str(), float(size)) + 6 + textWidth(font, valueText(i).c_str(), float(size)) +
           kValueEndGap;
}

std::string GraphTooltip::valueText(size_t i) const
{
    if (i >= shown.size()) return {};
    // A visible cell's own full text wins; a hidden cell gives null, and then the text link
    // answers.
    if (CTuningTTText* cell = valueCell(i)) return cell->fullText();
    return links.text ? links.text(shown[i].tag) : std::string();
}

CRect GraphTooltip::valueBox(size_t i) const
{
    CRect box = fieldBox(i);
    box.left += labelWidth(i);
    box.right -= kValueEndGap;
    return box;
}

void GraphTooltip::layOut()
{
    boxes.clear();
    const size_t count = shown.size();
    const float width = float(getWidth());
    std::vector<float> needed(count);
    const auto measure = [&](int size) {
        float total = 0;
        for (size_t i = 0; i < count; ++i) total += needed[i] = neededWidth(i, size);
        return total;
    };
    textSize = smallFontSize;
    // measure also refills needed, so after any shrinking it holds the widths at the final size;
    // the column layout keeps textSize at smallFontSize.
    float total = measure(textSize);
    const float column = (width - kStepColumn) / 4;
    // Columns are used only for at most five fields, with STEP within its 100 points and every
    // other field within a quarter of the rest. Width 500 gives columns of 100 at 100, 200, 300
    // and 400.
    bool columnsFit = count <= 5 && (count == 0 || needed[0] <= kStepColumn);
    for (size_t i = 1; i < count; ++i) columnsFit = columnsFit && needed[i] <= column;
    if (columnsFit) {
        for (size_t i = 0; i < count; ++i) {
            const float left = i == 0 ? 0 : kStepColumn + float(i - 1) * column;
            boxes.emplace_back(left, 2, i == 0 ? kStepColumn : left + column, 22);
        }
        return;
    }
    while (total > width && textSize > kSmallestTextSize) total = measure(--textSize);
    // Width 400 with four fields totalling 360 gives each box 10 more points; text still too wide
    // at the smallest size gets no spare and runs past the width.
    const float spare = count ? std::max(0.0f, width - total) / float(count) : 0.0f;
    float left = 0;
    for (size_t i = 0; i < count; ++i) {
        boxes.emplace_back(left, 2, left + needed[i] + spare, 22);
        left += needed[i] + spare;
    }
}

CTuningTTText* GraphTooltip::valueCell(size_t field) const
{
    // Field 0, fields past the shown ones or past the three cells, and hidden cells all give null,
    // so callers fall back to text.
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
    // Each cell gets its tag, value and visibility before layOut runs, because layOut measures a
    // visible cell by its own text.
    for (size_t c = 0; c < cells.size(); ++c) {
        CTuningTTText* cell = cells[c];
        // cells[c] stands in field c + 1, so field 0 never has a cell.
        const size_t i = c + kFirstCellField;
        if (!stepShown || i >= shown.size()) {
            cell->setVisible(false);
            continue;
        }
        cell->setTag(shown[i].tag);
        // A disabled field, or a missing stepValue link, gets 0.5 for both value and default,
        // which is what normalisedRatio gives for ratio 1.
        const std::pair<double, double> values =
            shown[i].enabled && links.stepValue ? links.stepValue(step) : std::pair<double, double>{0.5, 0.5};
        cell->setDisabled(!shown[i].enabled);
        cell->setDefaultValue(float(values.second));
        cell->setValue(float(values.first));
        cell->setVisible(true);
    }
    // The fields' places follow their texts; each cell then fits its text
    // to its place.
    layOut();
    for (CTuningTTText* cell : cells) cell->setFontSize(textSize);
    for (size_t i = kFirstCellField; i < shown.size(); ++i) {
        CTuningTTText* cell = valueCell(i);
        if (!cell) continue;
        const CRect box = valueBox(i);
        cell->setViewSize(box, false);
        cell->setMouseableArea(box);
        cell->setValue(cell->getValue());
    }
}

void GraphTooltip::refreshValues()
{
    // When nothing is shown, there is nothing to place or redraw.
    if (shown.empty()) return;
    placeCells();
    // The fields drawn as text (the macro adjustment) are drawn again too.
    setDirty(true);
}

void GraphTooltip::setRequestedStep(int s, int stepCount, bool macrosExist, bool creatorMode)
{
    // An out-of-range step is stored as -1, but stepFields still receives the raw step.
    requestedStep = s < 0 || s > stepCount ? -1 : s;
    // These fields are built with the current unit label; setUnitLabel relabels them if it changes
    // before they are shown.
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
    // The harmonic's own step becomes the shown step, and the harmonic itself goes to the shown
    // link.
    harmonicEntry = entry;
    show(harmonicFields(entry, entryCount), harmonic.step, &harmonic);
}

void GraphTooltip::drawBackgroundRect(CDrawContext* context, const CRect& /*updateRect*/)
{
    const float size = float(textSize);
    for (size_t i = 0; i < shown.size(); ++i) {
        const CRect box = fieldBox(i);
        const float left = float(box.left), labelRight = left + labelWidth(i);
        // Each label takes the part of its box left of the value box.
        paintText(context, font, labelText(i).c_str(), CRect(left, box.top, labelRight, box.bottom), graph::kGrey,
                  size);
        if (valueCell(i)) continue;  // the cell draws its own value
        // Centred in its room; a value wider than the room runs on to the
        // right, never back over its label.
        const std::string value = links.text ? links.text(shown[i].tag) : std::string();
        CRect room = valueBox(i);
        room.right = std::max(room.right, room.left + CCoord(textWidth(font, value.c_str(), size)));
        // Values of disabled fields are grey, like every label.
        paintText(context, font, value.c_str(), room, shown[i].enabled ? kValueColour : graph::kGrey, size);
    }
}

}  // namespace rareri
