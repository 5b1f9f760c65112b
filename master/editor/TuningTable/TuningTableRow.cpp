/*
 * Builds and refreshes one tuning-table row and turns mouse presses on it into edits or drags.
 * fillCells makes, moves or removes one cell per table column and loads the row step's values into
 * them. It reads those values under the active scale's lock through readValues. Each value it sets
 * is bracketed by host.setContext(step, row) and setContext(-1, -1) so the host can make the cell
 * texts. Edits never write the scale here: postReset hands a record to the host. A left press
 * outside an enabled tuning cell is tracked in rowPressed and becomes a drag of the selected rows
 * once it moves far enough.
 */
#include "master/editor/TuningTable/TuningTableRow.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/TextBitmaps.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CDropSource.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/TuningTable/TuningTableHost.h"
#include "master/model/Scale.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rareri {

namespace {

constexpr uint32_t kDisplayOnlyColour = 0xff808080;
// frequencyValue maps frequencies from 0.001 up to 22000 onto 0..1; for example, 440 gives (440 -
// 0.001) / 21999.999, about 0.02.
constexpr double kFrequencyRange = 21999.999, kLowestFrequency = 0.001;
// A row press becomes a drag only once the pointer leaves this many units from the press point in
// x or y.
constexpr CCoord kDragDistance = 3;
constexpr uint32_t kDragTextColour = 0x8bafc6;
constexpr uint32_t kSoundingDotColour = 0xffc6af8b;  // kit word: red 139, green 175, blue 198
constexpr CCoord kSoundingDotRadius = 3;

// The order of these columns matches kTagBases and the table's column list, index for index.
enum Column : size_t { kLabel, kKey, kRatio, kMeasure, kFreq, kInterval, kMacroAdjustment, kColumnCount };

const int kTagBases[kColumnCount] = {-1,           kKeyTagBase,      kRatioTagBase,      kMeasureTagBase,
                                     kFreqTagBase, kIntervalTagBase, kMacroAdjustmentTag};

float frequencyValue(double f) { return float((f - kLowestFrequency) / kFrequencyRange); }

std::string stepName(int n, int stepCount)
{
    if (n == 0) return "TONIC";
    if (n == stepCount) return "PERIOD";
    return std::to_string(n);
}

}  // namespace

TuningTableRow::TuningTableRow(const CRect& rect, CFrame* frame, TuningTable* table, CControlListener* listener,
                               VGEditor* editor, float rowHeight, const stbtt_fontinfo* font, int rowNumber)
    : nTableRow(rect, frame, -1, listener, editor, rowHeight, 2, table, font, rowNumber), tuning(table)
{
    // The base built the plain cells of its own kind: these are the row's.
    buildCells(-1);
}

// Gives -1 without a table; fillCells hides every cell for a negative step.
int TuningTableRow::step() const { return tuning ? tuning->stepOfRow(getRowNumber()) : -1; }

TuningTableRow::StepValues TuningTableRow::readValues() const
{
    // The tonic (n == 0) keeps the default value and saved value of 0.5, and is never marked
    // modified; step n reads scale step index n - 1.
    StepValues v;
    const int n = step();
    ScaleHandle& scale = tuning->getHost().activeScale();
    std::lock_guard<Scale> lock(*scale);
    v.stepCount = scale->definition.octsize;
    if (n >= 1) {
        v.value = float(scale->stepSliderValue(n - 1));
        v.saved = float(scale->stepRatioNormalised(n - 1));
        // A step past octsize is not reported as modified, because isStepAtReference is asked only
        // for n in 1..octsize.
        v.modified = n <= v.stepCount && !scale->isStepAtReference(n - 1);
    }
    v.refFreq = frequencyValue(scale->definition.reffreq);
    v.savedRefFreq = frequencyValue(scale->savedDefinition.reffreq);
    return v;
}

void TuningTableRow::buildCells(long newTag)
{
    tag = newTag;
    // Any pending press is dropped before every child is removed, because the pressed cell is
    // about to go; clearing cells then makes fillCells build each cell anew.
    abandonPress();
    removeAll(true);
    cells.clear();
    if (!tuning) return;
    fillCells();
}

void TuningTableRow::updateCells(long newTag)
{
    // Unlike buildCells, this keeps the existing cells and only reloads, moves or adds them as
    // needed.
    tag = newTag;
    if (!tuning) return;
    fillCells();
}

void TuningTableRow::fillCells()
{
    const int n = step();
    // A row mapped to no step hides its cells rather than removing them.
    if (n < 0) {
        for (CView* cell : cells)
            if (cell) cell->setVisible(false);
        return;
    }
    const StepValues v = readValues();
    const auto [coarse, fine] = tuningDragSteps(tuning->fineAdjustByDefault());
    const bool disabled = tuning->isDisabled();
    const auto& columns = tuning->getColumns();
    TuningTableHost& host = tuning->getHost();
    // The cells follow the table's columns, whenever they changed and
    // whether or not the table is shown: a column of its own width holds a
    // cell at its place, a column without width none.
    cells.resize(kColumnCount, nullptr);
    std::vector<CView*> made;
    // Every value set between this call and the one that clears the context has its text made for
    // this row's step.
    host.setContext(n, getRowNumber());
    for (size_t c = 0; c < kColumnCount; ++c) {
        const TableColumn* column = c < columns.size() ? &columns[c] : nullptr;
        CView*& cell = cells[c];
        if (!column || column->width <= 0) {
            if (cell) {
                if (cell == mouseDownView) abandonPress();
                removeView(cell, true);
                cell = nullptr;
            }
            continue;
        }
        const CRect r(column->x, 0, column->x + column->width, rowHeight - cellInset);
        // Each step gets its own tag per column (step 5's ratio cell is kRatioTagBase + 5), while
        // every row's macro adjustment cell shares kMacroAdjustmentTag.
        const int cellTag = c == kMacroAdjustment ? kMacroAdjustmentTag : kTagBases[c] + n;
        // A cell is resized, along with its mouse area, only when the column's place or width
        // changed.
        if (cell && cell->getViewSize() != r) {
            cell->setViewSize(r);
            cell->setMouseableArea(r);
        }
        const bool build = cell == nullptr;
        if (c == kLabel) {
            if (build)
                cell =
                    new StepLabel(r, stepName(n, v.stepCount), font, column->alignment, smallFontSize, column->colour);
            auto* label = static_cast<StepLabel*>(cell);
            label->setName(stepName(n, v.stepCount));
            // The tonic's label is never marked modified.
            label->setModified(n != 0 && v.modified);
        } else if (c == kKey) {
            if (build) {
                auto* key = new CNameTTText(r, listener, cellTag, editor, font, 1, 0.1, 0, column->alignment,
                                            smallFontSize, kDisplayOnlyColour, false, kDisplayOnlyColour, 0, true);
                key->setAutoSize(true);
                key->setSplitUnit(false);
                key->setDisabledColour(kDisplayOnlyColour);
                key->setDisabled(true);
                cell = key;
            }
            auto* key = static_cast<CTTText*>(cell);
            key->setTag(cellTag);
            // The key cell only displays the row number and cannot be edited.
            key->setValue(float(getRowNumber()));
        } else {
            if (build) {
                auto* field = new CTuningTTText(r, listener, cellTag, editor, font, coarse, fine, column->alignment,
                                                smallFontSize, column->colour, column->colour2, tuning);
                field->setAutoSize(true);
                field->setDisabledColour(kDisplayOnlyColour);
                field->setWheelInc(tuning->getWheelIncrement());
                // Only the measure cell keeps its split unit and untruncated text.
                if (c != kMeasure) {
                    field->setSplitUnit(false);
                    field->setTruncate(true);
                }
                cell = field;
            }
            auto* field = static_cast<CTuningTTText*>(cell);
            field->setTag(cellTag);
            if (c == kMacroAdjustment) {
                field->setDisabled(true);
                // Setting the cell's own value again makes it remake its text under the current
                // context.
                field->setValue(field->getValue());
            } else {
                // On the tonic row only the frequency cell stays editable; it holds the normalised
                // reference frequency, with finer drag steps of 0.1 and 0.001.
                const bool tonicFrequency = n == 0 && c == kFreq;
                field->setDragSteps(tonicFrequency ? 0.1 : coarse, tonicFrequency ? 0.001 : fine);
                field->setDisabled(disabled || (n == 0 && !tonicFrequency));
                field->setDefaultValue(tonicFrequency ? v.savedRefFreq : v.saved);
                field->setValue(tonicFrequency ? v.refFreq : v.value);
            }
        }
        // New cells are added only after the context is cleared, so the loop works on plain
        // pointers until then.
        if (build) made.push_back(cell);
    }
    host.setContext(-1, -1);
    for (CView* cell : made) addView(cell);
    // New cells take the table's pointer hiding, as the cells of its own
    // rows do.
    if (!made.empty()) setPointerHiding(tuning->getPointerHiding());
    for (CView* cell : cells)
        if (cell) {
            cell->setVisible(true);
            cell->setDirty(true);
        }
    // New cells take the row's selection, which existing cells already show.
    if (!made.empty() && selected) setSelected(true);
}

void TuningTableRow::setRowValue(float value)
{
    const int n = step();
    // Does nothing until fillCells has sized cells to one slot per column.
    if (n < 0 || cells.size() != kColumnCount) return;
    bool modified = false;
    int stepCount = 0;
    {
        ScaleHandle& scale = tuning->getHost().activeScale();
        std::lock_guard<Scale> lock(*scale);
        stepCount = scale->definition.octsize;
        modified = n >= 1 && n <= stepCount && !scale->isStepAtReference(n - 1);
    }
    if (auto* label = dynamic_cast<StepLabel*>(cells[kLabel])) label->setModified(modified);
    // This covers ratio through interval, so the macro adjustment cell never takes the value; on
    // the tonic only the frequency cell does.
    for (size_t c = kRatio; c <= kInterval; ++c)
        if (auto* field = dynamic_cast<CTuningTTText*>(cells[c]); field && (n != 0 || c == kFreq))
            field->setValue(value);
    refreshDerivedCells();
}

void TuningTableRow::refreshTagRanges(std::initializer_list<std::pair<int, int>> ranges)
{
    const int n = step();
    if (n < 0) return;
    TuningTableHost& host = tuning->getHost();
    for (CView* cell : cells) {
        auto* control = dynamic_cast<CControl*>(cell);
        if (!control) continue;
        const long t = control->getTag();
        bool inside = false;
        // Ranges are inclusive at both ends; a cell matching any range is refreshed.
        for (const auto& [low, high] : ranges) inside = inside || (t >= low && t <= high);
        if (!inside) continue;
        host.setContext(n, getRowNumber());
        control->setValue(control->getValue());
        host.setContext(-1, -1);
        control->setDirty(true);
    }
}

void TuningTableRow::refreshDerivedCells()
{
    refreshTagRanges({{kFreqTagBase, kFreqTagBase + 2048},
                      {kKeyTagBase, kKeyTagBase + 2048},
                      {kMacroAdjustmentTag, kMacroAdjustmentTag}});
}

// The range starts at +1, so the tonic's interval cell (step 0) is left alone.
void TuningTableRow::refreshIntervalCells() { refreshTagRanges({{kIntervalTagBase + 1, kIntervalTagBase + 2048}}); }

bool TuningTableRow::postReset()
{
    const int n = step();
    TuningTableHost& host = tuning->getHost();
    const int scaleIndex = host.activeScaleIndex();
    EDLEntryPtr entry;
    {
        ScaleHandle& scale = host.activeScale();
        std::lock_guard<Scale> lock(*scale);
        const ScaleDefinition& saved = scale->savedDefinition;
        const int count = scale->definition.octsize;
        // The tonic resets the reference frequency; step octsize resets the period; any other
        // changed step resets its ratio at step index n - 1.
        if (n == 0) {
            if (scale->definition.reffreq != saved.reffreq)
                entry = std::make_unique<RefFreqEDLEntry>(scaleIndex, saved.reffreq, true);
        } else if (n >= 1 && n <= count && !scale->isStepAtReference(n - 1)) {
            if (n == count)
                entry = std::make_unique<PeriodEDLEntry>(scaleIndex, saved.period.num, saved.period.den, true);
            else if (n - 1 < int(saved.steps.size()))
                entry = std::make_unique<RatioEDLEntry>(scaleIndex, saved.steps[size_t(n - 1)].ratio.num,
                                                        saved.steps[size_t(n - 1)].ratio.den, true, n - 1);
        }
    }
    // Nothing is posted when the step is already at its saved value, or when it lies outside
    // 0..octsize.
    if (!entry) return false;
    host.post(std::move(entry));
    return true;
}

CMouseEventResult TuningTableRow::onMouseDown(CPoint& where, int32_t buttons)
{
    rowPressed = false;
    pressPoint = where;
    const CPoint local = toChild(where);
    CView* hit = nullptr;
    // If several visible cells contain the point, the last one in column order wins.
    for (size_t c = 0; c < cells.size(); ++c)
        if (cells[c] && cells[c]->isVisible() && cells[c]->getViewSize().pointInside(local)) hit = cells[c];
    auto* field = dynamic_cast<CTuningTTText*>(hit);
    if (field && !field->isDisabled()) {
        // Reset needs the left button and the reset modifier, with Shift not held.
        const bool reset = (buttons & kLButton) && !(buttons & kShift) && (buttons & resetModifier);
        if (reset) {
            postReset();
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        tuning->noteCellPressed();
        return nTableRow::onMouseDown(where, buttons);
    }
    // A press beside the value cells can become a drag of the selected rows.
    rowPressed = (buttons & kLButton) != 0;
    return rowPressed ? kMouseEventHandled : kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult TuningTableRow::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (!rowPressed) return nTableRow::onMouseMoved(where, buttons);
    // Small movements within kDragDistance on both axes keep the press pending.
    if (std::fabs(where.x - pressPoint.x) <= kDragDistance && std::fabs(where.y - pressPoint.y) <= kDragDistance)
        return kMouseEventHandled;
    rowPressed = false;
    tuning->pressBecameDrag();
    auto* source = new CDropSource;
    if (tuning->writeDragData(*source)) {
        // The picture hangs just above the pointer.
        std::unique_ptr<CBitmap> picture(getDragBitmap());
        const CPoint position = localToFrame(CPoint(size.left, size.top));
        // The offset cancels the row's frame position, and subtracting the picture height lifts
        // the picture above the pointer.
        CPoint offset(-position.x, -position.y);
        if (picture) offset.y -= picture->getHeight();
        doDrag(source, offset, picture.get());
    }
    // The source made here is released whether or not drag data was written.
    source->forget();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void TuningTableRow::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Stored so the drag picture renders at the display's density; a backing scale of 2 doubles
    // its font size.
    backingScale = context->getBackingScale();
    nTableRow::drawRect(context, updateRect);
}

// A hidden row never counts as sounding.
bool TuningTableRow::isSounding() const { return tuning && !isHidden() && tuning->getHost().isStepSounding(step()); }

void TuningTableRow::drawSoundingDot(CDrawContext* context, CCoord x) const
{
    // Vertically centred on the row.
    const CCoord y = (size.top + size.bottom) / 2;
    context->setFillColor(colorFromWord(kSoundingDotColour));
    context->setFrameColor(colorFromWord(kSoundingDotColour));
    // The dot is a filled circle of radius 3 centred on x and the row's middle.
    context->drawEllipse(CRect(x - kSoundingDotRadius, y - kSoundingDotRadius, x + kSoundingDotRadius,
                               y + kSoundingDotRadius),
                         kDrawFilledAndStroked);
}

CBitmap* TuningTableRow::getDragBitmap()
{
    const std::string text = tuning->dragPictureText();
    // With no text there is no drag picture; otherwise the caller owns the new bitmap.
    if (text.empty()) return nullptr;
    return renderTextToBitmap(font, text.c_str(), kDragTextColour, 0, kNoOutline, float(mediumFontSize) * backingScale,
                              0, 0);
}

CMouseEventResult TuningTableRow::onMouseUp(CPoint& where, int32_t buttons)
{
    // A row press that never became a drag ends here without reaching the base class.
    if (rowPressed) {
        rowPressed = false;
        return kMouseEventHandled;
    }
    return nTableRow::onMouseUp(where, buttons);
}

}  // namespace rareri
