// The scale creators' parameter grids.
#include "master/editor/Creators/ScaleCreatorTable.h"
#include "master/editor/Creators/CreatorControlValues.h"

#include "Libraries/PlugBase/ValueCurves.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/TuningTable/TuningCells.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

namespace {

// Kit words of the generator list's colours: selected text (204, 204, 204),
// selection (11, 23, 32), separators (16, 28, 38).
constexpr uint32_t kSelectedText = 0xffcccccc;
constexpr uint32_t kSelection = 0xff20170b;
constexpr uint32_t kSeparator = 0xff261c10;
// The same grey the page rows use for disabled text.
constexpr uint32_t kGreyText = 0xff808080;
constexpr int kMaxRows = 64;

}  // namespace

ScaleCreatorTable::ScaleCreatorTable(const CRect& rect, CFrame* frame, CControlListener* listener, VGEditor* editor,
                                     const stbtt_fontinfo* font, ScaleCreators& creators, int creator,
                                     std::function<bool()> fineAdjust)
    : nTable(rect, frame, -1, listener, editor, kRowHeight, 2, font, kMaxRows, false, 0, kSelectedText, kSelection,
             kSeparator),
      creators(creators), creator(creator), fineAdjust(std::move(fineAdjust))
{
    // The grid scrolls vertically at most, with these margins around its cells.
    setHorizontalScrolling(false);
    setMargins(18, 2, 18, 2);
}

void ScaleCreatorTable::applyLayout(nTableContainer& container, const CreatorTableLayout& layout)
{
    // Column tags are kCreatorTagBase + 1000 × creator + the column's parameter base, in 64 bits
    // so that the product cannot overflow an int.
    const int64_t base = kCreatorTagBase + 1000 * int64_t(creator);
    int index = 0;
    for (size_t k = 0; k < layout.columns.size(); ++k) {
        const CreatorTableColumn& c = layout.columns[k];
        // A column beyond the heading lists gets an empty heading and heading tag -1.
        const char* heading = k < layout.headerLabels.size() ? layout.headerLabels[k].c_str() : "";
        const int32_t headingTag = k < layout.headerTags.size() ? layout.headerTags[k] : -1;
        // A negative parameter base gives a column with no parameter, tag -1.
        const int64_t tag = c.parameterBase < 0 ? -1 : base + c.parameterBase;
        switch (c.type) {
            case kRowNumberPlusOneCell:
                container.addRowNumberColumn(heading, index, false, headingTag, c.colour1, 1, 0, c.x, c.width);
                break;
            case kValueCell:
                container.addTextValueColumn(heading, index, tag, false, false, headingTag, c.colour1, c.colour2, c.x,
                                             c.width, 1, true);
                break;
            case kOnOffCell:
                container.addOnOffColumn(heading, index, tag, false, false, headingTag, c.colour1, 1, c.x, c.width,
                                         true);
                break;
            case kLinkCell: container.addLinkColumn(heading, index, tag, false, c.colour1, 1, c.colour2, c.x, c.width); break;
            case kNameCell:
                container.addNameColumn(heading, index, tag, c.firstFlag != 0, false, headingTag, c.colour1, c.x,
                                        c.width, 1, true);
                break;
            case kSelectorCell:
                container.addSelectorColumn(heading, index, tag, false, false, headingTag, c.colour1, c.x, c.width, 1,
                                            true);
                break;
            // A skipped kind does not advance index, so the added columns stay numbered without
            // gaps.
            default: continue;  // kinds a grid does not use
        }
        ++index;
    }
    // Without vertical scrolling (every creator's grid fits) the wheel goes
    // to the cell under the pointer, which steps its value.
    setVerticalScrolling(layout.flag != 0);
    // rebuild makes the rows through createRow, so the row cells built there see the columns just
    // added.
    setRowCount(int(layout.rowCount));
    rebuild(false, true);
}

// The base table calls this when it rebuilds, so every row is a ScaleCreatorTableRow with this
// table as its owner.
nTableRow* ScaleCreatorTable::createRow(const CRect& rect, long tag, int row)
{
    return new ScaleCreatorTableRow(rect, frame, tag, listener, editor, rowHeight, cellInset, this, font, row);
}

void ScaleCreatorTable::setAdjustSteps(double coarse, double fine)
{
    // The table's own mutex guards rowViews, which a rebuild remakes; only the ratio cells take
    // the new steps.
    std::lock_guard<PlugBaseMutex> lock(*this);
    for (nTableRow* row : rowViews)
        if (auto* own = dynamic_cast<ScaleCreatorTableRow*>(row)) own->setAdjustSteps(coarse, fine);
}

int ScaleCreatorTable::parameterOfTag(long tag) const
{
    // The offset from the creator's base is the parameter index: with creator 2, tag base + 2005
    // gives 5, kept only when the creator has more than 5 parameters, and -1 otherwise.
    const long p = tag - kCreatorTagBase - 1000L * creator;
    return p >= 0 && p < creators.parameterCount(creator) ? int(p) : -1;
}

bool ScaleCreatorTable::parameterEnabled(int p) const
{
    // A parameter unknown to the cached list, or a negative index, counts as enabled.
    return p < 0 || size_t(p) >= disabledParameters.size() || !disabledParameters[size_t(p)];
}

void ScaleCreatorTable::followEnabled(const std::function<bool(int parameter)>& enabled)
{
    std::lock_guard<PlugBaseMutex> lock(*this);
    const int count = creators.parameterCount(creator);
    // The cache is sized to the creator's parameter count (0 when the count is negative) and
    // filled from the predicate before the rows read it through parameterEnabled.
    disabledParameters.assign(size_t(std::max(count, 0)), false);
    for (int p = 0; p < count; ++p) disabledParameters[size_t(p)] = !enabled(p);
    for (nTableRow* row : rowViews)
        if (auto* own = dynamic_cast<ScaleCreatorTableRow*>(row)) own->followEnabled();
}

void ScaleCreatorTable::showRatiosInUnits(bool inUnits, const std::string& upperUnit)
{
    {
        // The flag and the row updates share the lock; the heading is changed after it is
        // released.
        std::lock_guard<PlugBaseMutex> lock(*this);
        ratiosInUnits = inUnits;
        for (nTableRow* row : rowViews)
            if (auto* own = dynamic_cast<ScaleCreatorTableRow*>(row)) own->followRatioDisplay();
    }
    auto* container = dynamic_cast<nTableContainer*>(getParentView());
    if (nTableHeading* heading = container ? container->findHeading(kCreatorValueDisplayButtonTag) : nullptr) {
        // The heading under the value-display button names the unit, or "RATIO" while ratios show.
        heading->setText(inUnits ? upperUnit.c_str() : "RATIO");
        heading->invalid();
    }
    invalid();
}

bool ScaleCreatorTable::showsInUnits(int32_t ratioDisplay) const
{
    // A size display always shows units; a table-cell display follows the grid's setting; every
    // other display shows the ratio.
    return ratioDisplay == kCreatorRatioSizeDisplay || (ratioDisplay == kCreatorRatioTableCell && ratiosInUnits);
}

ScaleCreatorTableRow::ScaleCreatorTableRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                                           VGEditor* editor, float rowHeight, float cellInset, ScaleCreatorTable* table,
                                           const stbtt_fontinfo* font, int rowNumber)
    : nTableRow(rect, frame, tag, listener, editor, rowHeight, cellInset, table, font, rowNumber), owner(table)
{
    // The base's constructor built its own cells; these replace them.
    buildCells(tag);
}

void ScaleCreatorTableRow::buildCells(long newTag)
{
    nTableRow::buildCells(newTag);
    // The cells the base just made are replaced in place: grid-specific cells first, then value
    // columns by parameter cells typed by their spec. setBuildingRow tells the table which row is
    // being built and is reset to -1 afterwards.
    if (!owner) return;  // the base's constructor: the row is not complete yet
    const auto& columns = owner->getColumns();
    owner->setBuildingRow(getRowNumber());
    for (size_t i = 0; i < cells.size() && i < columns.size(); ++i) {
        const TableColumn& column = columns[i];
        if (CView* grid = gridCell(cells[i], column)) {
            // A link cell is swapped for the grid's own link button, under the same tag.
            removeView(cells[i], true);
            cells[i] = grid;
            addView(grid);
            grid->setDirty(true);
            continue;
        }
        auto* generic = dynamic_cast<CTTText*>(cells[i]);
        if (!generic || column.type != kValueCell) continue;
        CView* made = parameterCell(generic->getViewSize(), generic->getTag(), column);
        removeView(generic, true);
        // When no parameter cell can be made, the slot stays null and the row keeps no cell there.
        cells[i] = made;
        if (made) {
            addView(made);
            made->setDirty(true);
        }
    }
    owner->setBuildingRow(-1);
    // Fresh cells start enabled, so the cached enabled states are applied again.
    followEnabled();
}

void ScaleCreatorTableRow::updateCells(long newTag)
{
    nTableRow::updateCells(newTag);
    // Cells given new tags may name other parameters, so the enabled states are applied again.
    followEnabled();
}

void ScaleCreatorTableRow::setDisabled(bool on)
{
    nTableRow::setDisabled(on);
    // Changing the row's state may change its cells' states, so the parameter states are laid back
    // over them.
    followEnabled();
}

void ScaleCreatorTableRow::followEnabled()
{
    // While the whole table is disabled the cells are left as they are.
    if (!owner || owner->isDisabled()) return;
    for (CView* cell : cells) {
        auto* control = dynamic_cast<CControl*>(cell);
        auto* switchable = dynamic_cast<nCanDisable*>(cell);
        if (!control || !switchable) continue;
        // Only cells whose tag names one of this creator's parameters are switched; a state
        // already right is left alone and not redrawn.
        const int p = owner->parameterOfTag(control->getTag());
        if (p < 0) continue;
        const bool off = !owner->parameterEnabled(p);
        if (switchable->isDisabled() == off) continue;
        switchable->setDisabled(off);
        control->invalid();
    }
}

void ScaleCreatorTableRow::followRatioDisplay()
{
    if (!owner) return;
    ScaleCreator* creator = owner->creators.creator(owner->creator);
    for (CView* cell : cells) {
        auto* ratio = dynamic_cast<CTuningTTText*>(cell);
        const int p = ratio ? owner->parameterOfTag(ratio->getTag()) : -1;
        if (!creator || p < 0) continue;
        // Each ratio cell's display follows its own parameter entry's ratio display together with
        // the grid's setting.
        const bool inUnits = owner->showsInUnits(creator->parameterEntry(p).ratioDisplay);
        if (ratio->getAlternateDisplay() == inUnits) continue;
        ratio->setAlternateDisplay(inUnits);
        ratio->invalid();
    }
}

// Answers a replacement for link cells only. A read-only name cell is changed in place and answers
// null, so buildCells keeps it.
CView* ScaleCreatorTableRow::gridCell(CView* made, const TableColumn& column)
{
    auto* control = dynamic_cast<CControl*>(made);
    if (!control) return nullptr;
    if (column.type == kLinkCell)
        return new ScaleCreatorTableLinkButton(made->getViewSize(), listener, int32_t(control->getTag()), font,
                                               column.text, column.colour, column.colour2);
    if (column.type == kNameCell) {
        // A read-only name column shows its cells in the column's colour,
        // disabled.
        auto* name = dynamic_cast<CTTText*>(made);
        if (name && column.readOnly) {
            name->setDisabledColour(column.colour);
            name->setDisabled(true);
        }
    }
    return nullptr;
}

CView* ScaleCreatorTableRow::parameterCell(const CRect& rect, int32_t tag, const TableColumn& column)
{
    ScaleCreators& creators = owner->creators;
    const int count = creators.parameterCount(owner->creator);
    // No cell is made for a tag below the base or for a creator without parameters.
    if (tag < kCreatorTagBase || count <= 0) return nullptr;
    // The creator part is dropped by the modulo 1000 and the rest wraps onto the parameter count:
    // with 4 parameters, tag base + 2006 gives 6 % 4 = 2.
    const int p = ((tag - kCreatorTagBase) % 1000) % count;
    const CreatorParamSpec* spec = creators.spec(creators.parameterGroupRow(owner->creator, p),
                                                 creators.parameterGroupIndex(owner->creator, p));
    if (!spec) return nullptr;
    switch (spec->valueType) {
        case kCreatorValueRatio: {
            // Ratio cells start with the drag steps of the current fine-adjust state;
            // setAdjustSteps moves them later.
            const auto [coarse, fine] = tuningDragSteps(owner->fineAdjust && owner->fineAdjust());
            auto* cell = new CTuningTTText(rect, listener, tag, editor, font, coarse, fine, column.alignment,
                                           smallFontSize, column.colour, column.colour2, nullptr);
            cell->setAutoSize(false);
            cell->setTruncate(true);
            const float v = creatorRatioSliderValue(spec->defaultValue.ratio);
            cell->setDefaultValue(v);
            cell->setValue(v);
            const auto& entry = creators.creator(owner->creator)->parameterEntry(p);
            cell->setAlternateDisplay(owner->showsInUnits(entry.ratioDisplay));
            cell->setDisabledColour(kGreyText);
            return cell;
        }
        case kCreatorValueFloat: {
            auto* cell = new CTTText(rect, listener, tag, editor, font, spec->coarseStep, spec->fineStep, 0,
                                     column.alignment, smallFontSize, column.colour, false, column.colour2, 0, true);
            // A float cell holds its value normalised through the parameter's curve.
            const float v = plainToNormalised(spec->curve, spec->defaultValue.floatValue, spec->minimum.floatValue,
                                              spec->maximum.floatValue);
            cell->setDefaultValue(v);
            cell->setValue(v);
            cell->setDisabledColour(kGreyText);
            return cell;
        }
        case kCreatorValueInt: {
            auto* cell = new CTTText(rect, listener, tag, editor, font, spec->coarseStep, spec->fineStep, 0,
                                     column.alignment, smallFontSize, column.colour, false, column.colour2, 0, true);
            cell->setMin(float(spec->minimum.intValue));
            cell->setMax(float(spec->maximum.intValue));
            cell->setDefaultValue(float(spec->defaultValue.intValue));
            cell->setValue(float(spec->defaultValue.intValue));
            // As in the page rows, the snap count spans the integer range: 0 to 7 gives 8
            // positions.
            cell->setSnap(1, spec->maximum.intValue - spec->minimum.intValue + 1, float(spec->dragFactor));
            cell->setDisabledColour(kGreyText);
            return cell;
        }
        default: return nullptr;
    }
}

ScaleCreatorTableLinkButton::ScaleCreatorTableLinkButton(const CRect& rect, CControlListener* listener,
                                                         int32_t tag, const stbtt_fontinfo* font, const char* text,
                                                         uint32_t onColour, uint32_t offColour)
    : nLinkIconButton(rect, listener, tag, font, onColour, offColour), wordOffColour(offColour)
{
    setOffText(text);
}

void ScaleCreatorTableLinkButton::draw(CDrawContext* context)
{
    // The text takes the on colour while the value is non-zero and the kept off colour otherwise,
    // and the matching state bitmap is drawn with it.
    drawTTString(context, size, font, shownText().c_str(), kCenterText, true, float(mediumFontSize), 0,
                 value != 0 ? onColour : wordOffColour, stateBitmaps[value != 0 ? 1 : 0].get(), 0, kNoOutline);
    drawHighlight(context, size);
    setDirty(false);
}

void ScaleCreatorTableRow::setAdjustSteps(double coarse, double fine)
{
    // Only the ratio cells drag in tuning steps; other cells keep the steps of their spec.
    for (CView* cell : cells)
        if (auto* ratio = dynamic_cast<CTuningTTText*>(cell)) ratio->setDragSteps(coarse, fine);
}

}  // namespace rareri
