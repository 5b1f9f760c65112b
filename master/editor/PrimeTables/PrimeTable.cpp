// The prime tables.
#include "master/editor/PrimeTables/PrimeTable.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "master/editor/EditorArea.h"
#include "master/editor/PrimeTables/PrimeTablesArea.h"
#include "master/engine/EditorLink.h"
#include "master/engine/Plug.h"

#include <algorithm>

namespace rareri {

namespace {
// Kit words: selected text (204, 204, 204), selection (19, 72, 22),
// separators (16, 28, 38).
constexpr uint32_t kSelectedText = 0xffcccccc;
constexpr uint32_t kSelection = 0xff134816;
constexpr uint32_t kSeparator = 0xff261c10;
// The table never shows more rows than there are prime settings.
constexpr int kMaxPrimeRows = kPrimeSettingCount;
}  // namespace

PrimeTable::PrimeTable(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                       float rowHeight, const stbtt_fontinfo* font, EditorLink& link, RowReached reached)
    : nLazyTable(rect, frame, tag, listener, editor, rowHeight, 2, font, kMaxPrimeRows, false, 3, kSelectedText,
                 kSelection, kSeparator),
      link(link), reached(std::move(reached))
{
    setHorizontalScrolling(false);
}

void PrimeTable::showSettings(const PrimeSettings& shown)
{
    // The table keeps its own copy, which the rows read through shownSettings when they are built
    // or updated.
    settings = shown;
    updateRows();
    invalid();
}

void PrimeTable::setBuildingRow(int row)
{
    nLazyTable::setBuildingRow(row);
    // Any tag other than the Setup table's names the macro table as the context of the row being
    // built.
    link.setContextRow(uint64_t(getTag()) == kGUISetupPrimeTable ? EditorLink::ContextTable::setupPrimeTable
                                                       : EditorLink::ContextTable::macroPrimeTable,
                       row);
}

nTableRow* PrimeTable::createRow(const CRect& rect, long tag, int row)
{
    return new PrimeTableRow(rect, frame, tag, listener, editor, rowHeight, cellInset, this, font, row);
}

// Rows come out in ascending order, not in the order they were selected.
std::vector<int> PrimeTable::selectedRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < rowCount; ++r)
        if (isRowSelected(r)) rows.push_back(r);
    return rows;
}

bool PrimeTable::selectForPress(int n, int column, bool editable, int32_t buttons)
{
    const bool onButton = column == 0;
    // Toggle and range follow the modifier roles, as in the other tables.
    if (!onButton && !editable && (buttons & resetModifier)) {
        // The reset modifier toggles this row alone and ends the press, so no cell sees it.
        setRowSelected(n, !isRowSelected(n));
        return true;
    }
    if (!onButton && !editable && (buttons & fineModifier) && !selectionOrder.empty()) {
        // The fine modifier extends the selection from the row selected last and makes n the
        // newest in the order.
        selectRange(selectionOrder.back(), n);
        removeFromOrder(n);
        selectionOrder.push_back(n);
        currentRow = n;
        return true;
    }
    const bool doubleClick =
        (buttons & kLButton) && (buttons & kDoubleClick) && !(buttons & (kShift | kControl | kAlt | kApple));
    if (doubleClick) {
        selectOnly(-1);
        // A plain double click first restores the rows snapshotted after the previous press,
        // before this row is checked.
        for (int r : selectionSnapshot) setRowSelected(r, true);
    }
    // An unselected row becomes the only selection. A press on an already selected row keeps the
    // selection and marks the row, so onMouseDown can narrow the selection to it if the cell ends
    // the press.
    if (!isRowSelected(n))
        selectOnly(n);
    else if (!onButton && !doubleClick && (!(buttons & resetModifier) || !editable))
        pendingClickRow = n;
    return false;
}

CMouseEventResult PrimeTable::onMouseDown(CPoint& where, int32_t buttons)
{
    pendingClickRow = -1;  // pending only from its own press to its own release
    const bool contextClick = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    // No row is taken while the table refreshes or when the press lands on a scroll bar.
    const nTableRow* row = refreshing.isSet() || barAt(where) != Bar::none ? nullptr : rowAt(toChild(where));
    clickedRow = row ? row->getRowNumber() : -1;
    // Presses off the rows and context clicks go to the table's own handling. The editor is still
    // told the row (-1 when none) and the selection after it.
    if (!row || contextClick) {
        const CMouseEventResult result = nLazyTable::onMouseDown(where, buttons);
        selectionSnapshot = selectedRows();
        if (reached) reached(clickedRow, selectionSnapshot);
        return result;
    }
    int column = -1;
    CView* cell = getCellViewAt(where);
    for (size_t c = 0; c < row->getCellCount(); ++c)
        if (row->getCell(c) == cell) column = int(c);
    const auto* control = dynamic_cast<const CControl*>(cell);
    // Only a MIN or MAX control that takes the mouse, in an enabled table, counts as editable, so
    // the Cmd and Shift modifiers belong to that cell.
    const bool editable = (column == 2 || column == 3) && control && control->getMouseEnabled() && !isDisabled();
    if (keyboardEnabled && frame) frame->setFocusView(this);
    if (selectForPress(clickedRow, column, editable, buttons)) {
        selectionSnapshot = selectedRows();
        if (reached) reached(clickedRow, selectionSnapshot);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    selectionSnapshot = selectedRows();
    // A cell may act on the press itself (ENABLE toggles at once): the edit
    // names this row and the selection before the cells see it.
    if (reached) reached(clickedRow, selectionSnapshot);
    // The scroll box, not the lazy table, passes the press to the cell under it.
    const CMouseEventResult result = nScrollBox::onMouseDown(where, buttons);
    // The cell ended the press at once. A press on a selected row now narrows the selection to
    // that row, and the editor is told the new selection.
    if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents && pendingClickRow != -1) {
        selectOnly(pendingClickRow);
        pendingClickRow = -1;
        if (reached) reached(clickedRow, selectedRows());
    }
    pressHeld = mouseDownView != nullptr;
    return result;
}

void PrimeTable::writeViewState(cJSON* uiState, const char* name) const
{
    writeScrollState(uiState, name, getScrollY());
}

void PrimeTable::readViewState(const cJSON* uiState, const char* name)
{
    const std::optional<float> scroll = readScrollState(uiState, name);
    // Without a stored position the current scroll stays.
    if (!scroll) return;
    setScrollY(*scroll);
    invalid();
}

bool PrimeTable::advanceNextFocusView(CView* focusView, bool reverse)
{
    int from = -1;
    for (nTableRow* row : rowViews)
        if (row && row->hasCell(focusView)) from = row->getRowNumber();
    // A focus view outside the table is not this table's Tab.
    if (from < 0) return false;
    const int target = from + (reverse ? -1 : 1);
    // At either end the focus stays where it is.
    if (target < 0 || target >= rowCount) return true;
    // The lazy table scrolls the row in and waits, bounded, for its view.
    if (!nLazyTable::advanceNextFocusView(focusView, reverse)) return false;
    // A Tab makes the reached row the only selection, so the next edit moves that row alone.
    selectOnly(target);
    clickedRow = target;
    selectionSnapshot = {target};
    if (reached) reached(clickedRow, selectionSnapshot);
    return true;
}

CTTText* PrimeTable::tabTargetIn(nTableRow& target, size_t column, bool reverse) const
{
    auto* same = dynamic_cast<CTTText*>(target.getCell(column));
    // A text cell in the same column that takes entry is preferred; otherwise the lazy table picks
    // the target.
    if (same && same->acceptsTextEntry()) return same;
    return nLazyTable::tabTargetIn(target, column, reverse);
}

PrimeTableRow::PrimeTableRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                             float rowHeight, float cellInset, PrimeTable* table, const stbtt_fontinfo* font,
                             int rowNumber)
    : nTableRow(rect, frame, tag, listener, editor, rowHeight, cellInset, table, font, rowNumber), owner(table)
{
    showValues();
}

void PrimeTableRow::buildCells(long newTag)
{
    nTableRow::buildCells(newTag);
    if (owner) showValues();  // the base's constructor builds before owner is known
}

void PrimeTableRow::updateCells(long newTag)
{
    nTableRow::updateCells(newTag);
    showValues();
}

void PrimeTableRow::showValues()
{
    const int r = getRowNumber();
    const PrimeSettings& settings = owner->shownSettings();
    // Rows beyond the shown settings keep whatever their cells hold.
    if (r < 0 || size_t(r) >= settings.size()) return;
    const PrimeSetting& s = settings[size_t(r)];
    // Cells run ENABLE, PRIME, MIN, MAX. Row 0 shows prime 2, and exponentCellValue maps exponent
    // 0 to (0 + 2048) / 4096 = 0.5.
    const float values[] = {s.enabled ? 1.0f : 0.0f, float(r + 2), exponentCellValue(s.minExponent),
                            exponentCellValue(s.maxExponent)};
    // The building row is set around the writes and cleared to -1 afterwards, so the link's
    // context row is this row only while its cells change.
    owner->setBuildingRow(r);
    for (size_t k = 0; k < cells.size() && k < std::size(values); ++k)
        if (auto* control = dynamic_cast<CControl*>(cells[k])) {
            // 0.5 is exponent 0, so resetting a MIN or MAX cell returns it to 0, meaning no bound.
            if (k >= 2) control->setDefaultValue(0.5f);
            control->setValue(values[k]);
            control->setDirty(true);
        }
    owner->setBuildingRow(-1);
}

}  // namespace rareri
