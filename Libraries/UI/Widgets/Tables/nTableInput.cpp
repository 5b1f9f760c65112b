// nTable: the selection, the mouse, the keys and the focus moves.

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

// Lowers inMouseHandler on every way out of a mouse handler.
struct MouseHandlerScope {
    explicit MouseHandlerScope(AtomicFlag& flag) : flag(flag) { flag.set(); }
    ~MouseHandlerScope() { flag.clear(); }
    // Without copying, each scope clears the flag exactly once.
    MouseHandlerScope(const MouseHandlerScope&) = delete;
    MouseHandlerScope& operator=(const MouseHandlerScope&) = delete;
    AtomicFlag& flag;
};

// Selection modes 3 and 4 allow several rows; 1 and 2 allow one, and mode 0 ignores selection
// calls.
bool isMulti(int mode) { return mode == 3 || mode == 4; }

}  // namespace

void nTable::setBit(int row, bool on)
{
    // Rows out of range are ignored, and bit() reports them as unselected.
    if (row >= 0 && row < int(selection.size())) selection[size_t(row)] = on;
}

bool nTable::bit(int row) const { return row >= 0 && row < int(selection.size()) && selection[size_t(row)]; }

bool nTable::isRowSelected(int row) const { return bit(row); }

int nTable::countSelectedRows() const { return int(std::count(selection.begin(), selection.end(), true)); }

void nTable::removeFromOrder(int row)
{
    // Removes every occurrence of row, leaving the order of the rest as it was.
    selectionOrder.erase(std::remove(selectionOrder.begin(), selectionOrder.end(), row), selectionOrder.end());
}

void nTable::selectOnly(int row)
{
    if (selectionMode == 0) return;
    std::lock_guard<PlugBaseMutex> guard(*this);
    selectionOrder.clear();
    std::fill(selection.begin(), selection.end(), false);
    // Only rows that have a view are updated here; the others take their look from the selection
    // bits.
    for (nTableRow* view : rowViews) view->setSelected(row != -1 && view->getRowNumber() == row);
    if (row != -1) {
        setBit(row, true);
        selectionOrder.push_back(row);
    }
    // Passing -1 clears the selection and the current row.
    currentRow = row;
}

void nTable::setRowSelected(int row, bool selected)
{
    if (row < 0 || row >= rowCount || selectionMode == 0) return;
    // In single modes, selecting a row replaces the selection, and a deselect request is ignored.
    if (selectionMode == 1 || selectionMode == 2) {
        if (selected) selectOnly(row);
        return;
    }
    std::lock_guard<PlugBaseMutex> guard(*this);
    // Mode 4 never lets the last selected row go.
    if (!selected && selectionMode == 4 && countSelectedRows() <= 1) return;
    if (nTableRow* view = viewOfRow(row)) view->setSelected(selected);
    if (selected) {
        // A row is appended to the order only when it becomes selected, so the order holds no
        // duplicates.
        if (!bit(row)) selectionOrder.push_back(row);
        setBit(row, true);
        currentRow = row;
    } else {
        setBit(row, false);
        removeFromOrder(row);
        // In mode 3, currentRow is cleared once its row loses selection; mode 4 keeps it.
        if (selectionMode == 3 && currentRow >= 0 && !bit(currentRow)) currentRow = -1;
    }
}

void nTable::selectRange(int from, int to)
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    // The range is clamped to the rows. For example, from 7 to 2 with 5 rows selects rows 2 to 4.
    const int low = std::max(0, std::min(from, to)), high = std::min(rowCount - 1, std::max(from, to));
    for (int r = low; r <= high; ++r) {
        if (!bit(r)) selectionOrder.push_back(r);
        setBit(r, true);
    }
    // Only adds: rows outside the range keep their state, and currentRow is left for the caller.
    for (nTableRow* view : rowViews) {
        const int n = view->getRowNumber();
        if (n >= low && n <= high) view->setSelected(true);
    }
}

nTableRow* nTable::rowAt(const CPoint& local) const
{
    // Children are searched from last to first, so the topmost hit counts; a hit on a view that
    // isn't a row gives null.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* v = *it;
        if (v->isVisible() && v->getMouseableArea().pointInside(local)) return dynamic_cast<nTableRow*>(v);
    }
    return nullptr;
}

CMouseEventResult nTable::openMenu(COptionMenu* menu, const CPoint& where)
{
    // menuOpen is raised before the popup and cleared through noteMenuClosed under the lock once
    // it returns.
    menuOpen.set();
    shownMenu = menu;
    const CMouseEventResult result = popupMenu(menu, where);
    std::lock_guard<PlugBaseMutex> guard(*this);
    noteMenuClosed();
    return result;
}

CMouseEventResult nTable::onInsertMarkerClicked(const CPoint& where)
{
    if (!addRowMenu) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // contextRow equal to rowCount stands for the place after the last row.
    contextRow = rowCount;
    prepareAddRowMenu();
    return openMenu(addRowMenu, where);
}

bool nTable::handleRowPress(nTableRow* row, const CPoint& where, int32_t buttons, CMouseEventResult& result)
{
    const int n = row->getRowNumber();
    // A right click, or a left click with kApple, opens the row menu. An unselected row is made
    // the only selection, while a press on a selected row keeps a multiple selection for the menu.
    if (rowMenu && ((buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple)))) {
        contextRow = n;
        if (!bit(n)) selectOnly(n);
        prepareRowMenu();
        if (rowMenu->getNbEntries() > 0) {
            result = openMenu(rowMenu, where);
        } else {
            // With no entries nothing opens, and the context row is reset.
            contextRow = -1;
            result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        return true;
    }
    if (keyboardEnabled && frame) frame->setFocusView(this);
    if (isMulti(selectionMode) && (buttons & resetModifier)) {
        // Toggles the row. In mode 4 with at most one row selected, select stays true, so pressing
        // the only selected row keeps it.
        const bool select = (selectionMode == 4 && countSelectedRows() <= 1) || !bit(n);
        {
            std::lock_guard<PlugBaseMutex> guard(*this);
            row->setSelected(select);
            if (select && !bit(n)) selectionOrder.push_back(n);
            if (select) currentRow = n;
            if (!select) removeFromOrder(n);
            setBit(n, select);
        }
        result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        return true;
    }
    int rangeStart = -1;
    // The range starts at the most recently selected row; with nothing selected, the press falls
    // through to a plain click.
    if (isMulti(selectionMode) && (buttons & fineModifier)) {
        std::lock_guard<PlugBaseMutex> guard(*this);
        if (!selectionOrder.empty()) rangeStart = selectionOrder.back();
    }
    if (rangeStart != -1) {
        selectRange(rangeStart, n);
        std::lock_guard<PlugBaseMutex> guard(*this);
        // Moves n to the end of the order, so the next range press starts from it.
        removeFromOrder(n);
        selectionOrder.push_back(n);
        currentRow = n;
        result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        return true;
    }
    // A plain press on an already selected row in multi mode keeps the selection while the cells
    // take the press; it narrows to this row only at release, or in pressCells if no release will
    // come.
    if (isMulti(selectionMode) && bit(n))
        pendingClickRow = n;
    else
        selectOnly(n);
    return false;
}

CMouseEventResult nTable::onMouseDown(CPoint& where, int32_t buttons)
{
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        noteMenuClosed();
    }
    // A click is pending only from its own press to its own release.
    pendingClickRow = -1;
    lastMousePoint = where;
    // Presses made during a refresh are swallowed.
    if (refreshing.isSet()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    MouseHandlerScope scope(inMouseHandler);
    {
        // The empty scope only waits until whoever holds the table's lock lets go.
        std::lock_guard<PlugBaseMutex> wait(*this);
    }
    if (barAt(where) != Bar::none) {
        if (keyboardEnabled && frame) frame->setFocusView(this);
        // Alt on a scroll bar scrolls to the lowest selected row instead of scrolling.
        if (frame && (buttons & kAlt)) {
            for (int r = 0; r < rowCount; ++r) {
                if (!bit(r)) continue;
                makeRowVisible(r);
                break;
            }
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        return nScrollBox::onMouseDown(where, buttons);
    }
    const CPoint local = toChild(where);
    CView* child = nullptr;
    // The same hit test as rowAt, but it keeps views that aren't rows, so the insert marker can be
    // matched.
    for (auto it = children.rbegin(); it != children.rend() && !child; ++it)
        if ((*it)->isVisible() && (*it)->getMouseableArea().pointInside(local)) child = *it;
    if (insertMarkerEnabled && child && child == insertMarker) return onInsertMarkerClicked(where);
    if (auto* row = dynamic_cast<nTableRow*>(child)) {
        CMouseEventResult result = kMouseEventNotHandled;
        if (handleRowPress(row, where, buttons, result)) return result;
    } else if (selectionMode != 2 && selectionMode != 4) {
        selectOnly(-1);
    }
    return pressCells(where, buttons);
}

CMouseEventResult nTable::pressCells(CPoint& where, int32_t buttons)
{
    const CMouseEventResult result = nScrollBox::onMouseDown(where, buttons);
    // When the cell wants no release, onMouseUp will not finish the deferred click, so it is
    // finished here.
    if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents && pendingClickRow != -1) {
        selectOnly(pendingClickRow);
        pendingClickRow = -1;
    }
    // Records whether a child took the press.
    pressHeld = mouseDownView != nullptr;
    return result;
}

CMouseEventResult nTable::onMouseUp(CPoint& where, int32_t buttons)
{
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        noteMenuClosed();
    }
    // The release ends the pending click, whether it completes it or not.
    const int pending = std::exchange(pendingClickRow, -1);
    if (refreshing.isSet()) return kMouseEventNotHandled;
    MouseHandlerScope scope(inMouseHandler);
    {
        std::lock_guard<PlugBaseMutex> wait(*this);
    }
    // A release over a scroll bar leaves the deferred click unfinished.
    if (barAt(where) == Bar::none && pending != -1) {
        selectOnly(pending);
        pendingClickSelected(pending);
    }
    const CMouseEventResult result = nScrollBox::onMouseUp(where, buttons);
    pressHeld = false;
    return result;
}

CMouseEventResult nTable::onMouseMoved(CPoint& where, int32_t buttons)
{
    lastMousePoint = where;
    // Moves go to the children only while the thumb is dragged, or while the left button holds a
    // press that a child took and no refresh is running.
    if (isDraggingThumb() || ((buttons & kLButton) && !refreshing.isSet() && mouseDownView))
        return nScrollBox::onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

void nTable::revealRow(int row)
{
    nTableRow* view = viewOfRow(row);
    if (!view) {
        makeRowVisible(row);
        return;
    }
    // Judged where the next pass puts it: a rebuild lays the rows out
    // unscrolled and leaves the kept position for that pass.
    CRect r = view->getViewSize();
    // For example, a view with top 40 and a shift of -60 ends up at -20, above the visible area,
    // so the table scrolls.
    r.offset(0, pendingShiftY());
    if (r.top < 0 || r.bottom > getHeight()) makeRowVisible(row);
}

int32_t nTable::onKeyDown(VstKeyCode& key)
{
    if (!keyboardEnabled) return -1;
    const bool multi = isMulti(selectionMode);
    // Shift alone extends a multiple selection from the current row, and only when there is one.
    const bool extend = multi && currentRow >= 0 && key.modifier == MODIFIER_SHIFT;
    const int last = rowCount - 1;
    int target = -1;
    if ((key.character == 'a' || key.character == 'A') && key.modifier == MODIFIER_CONTROL && multi) {
        // Each row goes through setRowSelected, so rows not yet selected join the order in row
        // order.
        for (int r = 0; r < rowCount; ++r) setRowSelected(r, true);
        return 1;
    }
    auto lowestSelected = [this] {
        for (int r = 0; r < rowCount; ++r)
            if (bit(r)) return r;
        return -1;
    };
    // a is the anchor; setRowSelected moves currentRow, so it is put back after the switch.
    const int a = currentRow;
    switch (key.virt) {
        case VKEY_END:
            // Without rows the key only clears the selection.
            if (rowCount == 0) {
                selectOnly(-1);
                return 1;
            }
            if (extend) {
                selectRange(a, last);
                currentRow = a;
            } else {
                selectOnly(last);
            }
            target = last;
            break;
        case VKEY_HOME:
            if (rowCount == 0) {
                selectOnly(-1);
                return 1;
            }
            if (extend) {
                selectRange(0, a);
                currentRow = a;
            } else {
                selectOnly(0);
            }
            target = 0;
            break;
        case VKEY_UP:
            if (!extend) {
                const int r = lowestSelected();
                // The move starts from the lowest selected row; with none selected, or at row 0, r
                // <= 0 refuses the key.
                if (r <= 0) return -1;
                selectOnly(r - 1);
                target = r - 1;
            } else if (bit(a + 1)) {
                int end = a + 1;
                while (bit(end + 1)) ++end;
                setRowSelected(end, false);
                target = end - 1;
            } else {
                // Otherwise the range grows upward to the first unselected row at or above the
                // anchor. For example, a = 3 with rows 2 and 3 selected selects row 1.
                int r = a;
                while (r >= 0 && bit(r)) --r;
                if (r < 0) return -1;
                setRowSelected(r, true);
                target = r;
            }
            break;
        case VKEY_DOWN:
            if (!extend) {
                const int r = lowestSelected();
                if (r < 0 || r == last) return -1;
                selectOnly(r + 1);
                target = r + 1;
            } else if (a == last || bit(a - 1)) {
                if (!bit(a - 1)) return -1;
                int start = a - 1;
                while (bit(start - 1)) --start;
                setRowSelected(start, false);
                target = start + 1;
            } else {
                // Grows downward to the first unselected row at or below the anchor; with nothing
                // left below, the key is refused.
                int r = a;
                while (r <= last && bit(r)) ++r;
                if (r > last) return -1;
                setRowSelected(r, true);
                target = r;
            }
            break;
        default: return -1;
    }
    if (extend) currentRow = a;
    revealRow(target);
    return 1;
}

bool nTable::advanceNextFocusView(CView* focusView, bool reverse)
{
    if (!focusView || !frame) return false;
    bool inside = false;
    for (CView* v = focusView->getParentView(); v && !inside; v = v->getParentView()) inside = v == this;
    // A focus view outside the table returns false, leaving the move to the caller.
    if (!inside) return false;
    // The cells that take typing, rows in order and cells in column order;
    // the move goes to the neighbour of the focus cell. At the first or last
    // of them the focus stays where it was, and its row stays selected.
    std::vector<CView*> fields;
    for (nTableRow* row : rowViews)
        for (size_t c = 0; c < row->getCellCount(); ++c)
            if (auto* text = dynamic_cast<CTTText*>(row->getCell(c)); text && (text->acceptsTextEntry() || text == focusView))
                fields.push_back(text);
    auto at = std::find(fields.begin(), fields.end(), focusView);
    if (at == fields.end()) return false;
    // At either end, next is the focus cell itself: its row is selected again, no refocus is made,
    // and true keeps the focus inside the table.
    const bool atEnd = reverse ? at == fields.begin() : at + 1 == fields.end();
    CView* next = atEnd ? focusView : *(reverse ? at - 1 : at + 1);
    for (nTableRow* row : rowViews) {
        if (!row->hasCell(next)) continue;
        selectOnly(row->getRowNumber());
        // Scrolls only when the row that gets the focus lies partly outside the visible height.
        if (row->getViewSize().top < 0 || row->getViewSize().bottom > getHeight()) makeRowVisible(row->getRowNumber());
        break;
    }
    if (!atEnd) focusCell(next);
    return true;
}

void nTable::focusCell(CView* cell)
{
    // The old focus view is released first, unless it is the cell itself.
    if (frame && frame->getFocusView() && frame->getFocusView() != cell) frame->getFocusView()->looseFocus();
    // A text field opens for typing; another cell only takes the focus.
    auto* text = dynamic_cast<CTTText*>(cell);
    // When no text entry opens, the cell is still given the frame's focus.
    if (!text || !text->openTextEntry()) frame->setFocusView(cell);
}
