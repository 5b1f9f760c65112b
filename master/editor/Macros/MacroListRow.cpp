/*
 * Keeps each macro list row's cells in step with its macro. After the base table builds or updates
 * the cells, fitToMacro reads the macro's facts from the list, sets the veil for a bypassed or
 * untyped macro, and swaps the VALUE text cell for a line fader when the type wants one.
 * fitToMacro only ever turns text into a fader, never back, so updateCells rebuilds the whole row
 * when the existing value cell is the wrong kind. The list owns the colouring: setSelected and
 * lightShownCells only flag the change or recolour. A double-click that no cell took goes to the
 * list.
 */
#include "master/editor/Macros/MacroListRow.h"

#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CDrawContext.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "master/editor/Macros/MacroList.h"

#include <cmath>

namespace rareri {

namespace {

constexpr uint32_t kFaderRgb = 0x4ca0df;
// The fader replacing a text cell is this much shorter than that cell at both its top and its
// bottom.
constexpr CCoord kFaderInset = 5;

}  // namespace

bool macroTypeShowsFader(int type)
{
    // Switch, Transpose and reference frequency step keep the number cell; every other value,
    // including -1, returns true.
    return type != kMacroTypeSwitch && type != kMacroTypeTranspose && type != kMacroTypeRefFreqStep;
}

MacroListRow::MacroListRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                           float rowHeight, float cellInset, MacroList& list, const stbtt_fontinfo* font, int row)
    : nTableRow(rect, frame, tag, listener, editor, rowHeight, cellInset, &list, font, row), list(list)
{
    // The base built the plain cells; a new row fits its macro at once, not
    // only at the list's next rebuild.
    makeTextCellsDisplayOnly();
    fitToMacro();
}

void MacroListRow::makeTextCellsDisplayOnly()
{
    // Only the TYPE and MIDI columns are touched, and a cell there that is not a CTTText is left
    // as it is.
    for (size_t column : {size_t(kTypeColumn), size_t(kMidiColumn)})
        if (auto* text = dynamic_cast<CTTText*>(getCell(column))) {
            text->setMouseEnabled(false);
            text->setTextEntryDisabled(true);
        }
}

void MacroListRow::setSelected(bool state)
{
    // The row redraws only on a real change, but the list is told either way so it can recolour
    // the rows.
    if (selected != state) CGViewContainer::setDirty(true);
    selected = state;
    list.markRowColoursDirty();
}

void MacroListRow::lightShownCells(bool lit)
{
    const uint32_t litColour = list.getSelectedTextColour();
    const auto& columns = list.getColumns();
    for (size_t i = 0; i < cells.size() && i < columns.size(); ++i) {
        // Empty cells are skipped, and so is VALUE, which keeps its column's colour whether or not
        // the row is lit.
        if (!cells[i] || i == kValueColumn) continue;
        // The table's colouring passes selectors by.
        if (auto* op = dynamic_cast<nSelector*>(cells[i]))
            op->setColour(lit ? litColour : columns[i].colour);
        else
            colourCell(cells[i], columns[i], lit);
    }
}

bool MacroListRow::valueCellMatchesType() const
{
    const auto facts = list.factsOf(getRowNumber());
    const bool fader = dynamic_cast<SLineFader*>(getCell(kValueColumn)) != nullptr;
    // A missing macro counts as wanting a number cell, so a fader left behind for it makes this
    // false.
    return fader == (facts && macroTypeShowsFader(facts->type));
}

void MacroListRow::buildCells(long newTag)
{
    nTableRow::buildCells(newTag);
    // Fresh cells carry no MIDI-learn blink, so the mark is cleared to match them.
    learnMark = false;
    makeTextCellsDisplayOnly();
    fitToMacro();
}

void MacroListRow::updateCells(long newTag)
{
    // A type that wants the other kind of value cell gets its row built anew.
    if (!valueCellMatchesType()) {
        // buildCells already runs fitToMacro, so nothing more is done here.
        buildCells(newTag);
        return;
    }
    nTableRow::updateCells(newTag);
    fitToMacro();
}

void MacroListRow::fitToMacro()
{
    const auto facts = list.factsOf(getRowNumber());
    const bool wasVeiled = veiled;
    veiled = !facts || facts->shownType() < 0;
    // The row is invalidated only when the veil actually changes.
    if (veiled != wasVeiled) invalid();
    CView* cell = getCell(kValueColumn);
    // Without facts the veil is still set above, but the value cell is left as it is.
    if (!facts || !cell) return;
    auto* fader = dynamic_cast<SLineFader*>(cell);
    // The fader takes the text cell's tag, value and rectangle (inset top and bottom). It also
    // replaces the cell's slot in cells, so later getCell lookups find the fader.
    if (!fader && macroTypeShowsFader(facts->type)) {
        auto* text = static_cast<CControl*>(cell);
        CRect r = text->getViewSize();
        r.top += kFaderInset;
        r.bottom -= kFaderInset;
        fader = new SLineFader(r, listener, text->getTag(), nullptr, 0, false, false, kFaderRgb, false);
        fader->setDefaultValue(0);
        fader->setValue(text->getValue());
        removeView(text, true);
        cells[kValueColumn] = fader;
        addView(fader);
        fader->setDirty(true);
    }
    if (fader) {
        // The fader draws from its neutral middle only for operator 2, the "+/-" one, and only on
        // types that have an operator.
        fader->setNeutral(facts->op == 2 && macroTypeHasOperator(facts->type));
        return;
    }
    // Transpose and reference steps rest at the middle step 64.
    auto* text = static_cast<CControl*>(cell);
    const bool centred = facts->type == kMacroTypeTranspose || facts->type == kMacroTypeRefFreqStep;
    text->setDefaultValue(centred ? list.normalisedOf(text->getTag(), 64.0f) : 0.0f);
    // A drag moves by whole plain steps.
    const float unit = list.normalisedOf(text->getTag(), 1.0f) - list.normalisedOf(text->getTag(), 0.0f);
    // The bounds keep 1/unit finite and the step count at least 1.
    if (auto* field = dynamic_cast<CTTText*>(text); field && unit > 0.0f && unit <= 1.0f)
        field->setSnap(unit, int(std::lround(1.0f / unit)), 1.0f);
}

CMouseEventResult MacroListRow::onMouseDown(CPoint& where, int32_t buttons)
{
    const CMouseEventResult result = nTableRow::onMouseDown(where, buttons);
    const bool taken = result != kMouseEventNotHandled && result != kMouseEventNotImplemented;
    // The list hears only of a left-button double-click that the base and its cells left
    // unhandled.
    if (taken || !(buttons & kLButton) || !(buttons & kDoubleClick)) return result;
    list.rowDoubleClicked(getRowNumber());
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void MacroListRow::drawRect(CDrawContext* context, const CRect& updateRect)
{
    nTableRow::drawRect(context, updateRect);
    // The veil is painted over the drawn row, and never on a hidden one.
    if (!veiled || hidden) return;
    const CPoint saved = context->offset;
    // The fill is given in row-local coordinates, so the offset is moved to the row's corner and
    // restored afterwards.
    context->offset.offset(size.left, size.top);
    context->setFillColor(colorFromWord(kVeilColour));
    // The veil leaves the table's scroll bar alone.
    const CCoord bar = table && table->isVerticalBarShown() ? CCoord(table->getScrollBarWidth()) : 0;
    context->fillRect(CRect(0, 0, getWidth() - bar, rowHeight));
    context->offset = saved;
}

}  // namespace rareri
