// nTable: construction, columns, rows and the rebuild in the drawing pass.

#include "Libraries/UI/Widgets/Tables/nTable.h"

#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/COptionMenu.h"

#include <algorithm>
#include <cmath>
#include <mutex>

nTable::nTable(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
               float rowHeight, float cellInset, const stbtt_fontinfo* font, int maxRows, bool insertMarkerOn,
               int selectionMode, uint32_t selectedTextColour, uint32_t selectionColour, uint32_t separatorColour)
    : nScrollBox(rect, frame, tag, listener, true, true), editor(editor), font(font), rowHeight(rowHeight),
      cellInset(cellInset), maxRows(std::max(0, maxRows)), selectedTextColour(selectedTextColour),
      selectionColour(selectionColour), separatorColour(separatorColour), insertMarkerEnabled(insertMarkerOn),
      selectionMode(selectionMode)
{
    // One selection bit per possible row, sized once to maxRows; with mode 0 the vector stays
    // empty and finishRefresh's clearing loop does nothing.
    if (selectionMode != 0) selection.assign(size_t(this->maxRows), false);
    if (insertMarkerOn) {
        insertMarker = new nTableInsert(CRect(), "+", font, 1, largeFontSize + 6, 0, -2, kInsertMarkerColour);
        insertMarker->setTag(-1);
    }
    // Only marks the rows dirty and asks for a redraw, so the first drawing pass lays the table
    // out; rowCount is still 0 then, so at most the add-row marker appears.
    rebuild(false, false);
}

nTable::~nTable()
{
    // The child list holds the rows (and the marker while it shows); the
    // table's own hold on the marker and the menus goes here.
    removeAll(true);
    // The child list has just released the row views, so the pointers kept here must not outlive
    // this line.
    rowViews.clear();
    if (insertMarker) insertMarker->forget();
    if (rowMenu) rowMenu->forget();
    if (addRowMenu) addRowMenu->forget();
}

// The table takes over the caller's hold on the menu: it calls no remember here, only one forget
// when the menu is replaced or the table is destroyed.
void nTable::setRowMenu(COptionMenu* menu)
{
    if (rowMenu) rowMenu->forget();
    rowMenu = menu;
}

void nTable::setAddRowMenu(COptionMenu* menu)
{
    if (addRowMenu) addRowMenu->forget();
    addRowMenu = menu;
}

// columnsChanged makes the next refresh rebuild every row's cells instead of updating them, and
// rowsDirty makes the drawing pass run that refresh; no redraw is asked for here.
void nTable::markColumnsChanged()
{
    columnsChanged.set();
    rowsDirty.set();
}

// Both count and count + 1 append through the min: with 3 columns, index 4 inserts at 3, while
// index 5 or -1 is dropped silently.
void nTable::insertColumn(int index, const TableColumn& column)
{
    const int count = int(columns.size());
    if (index < 0 || index > count + 1) return;
    columns.insert(columns.begin() + std::min(index, count), column);
    markColumnsChanged();
}

void nTable::addTextValueColumn(int index, int64_t tag, bool readOnly, uint32_t colour, uint32_t colour2, float x,
                                float width, int alignment, bool tagPlusRow)
{
    // The braces fill TableColumn in declaration order (type, x, width, tag, colour, colour2,
    // readOnly, alignment, text, tagPlusRow), so the argument order here must follow the struct.
    insertColumn(index, {kValueCell, x, width, tag, colour, colour2, readOnly, alignment, nullptr, tagPlusRow});
}

void nTable::addSelectorColumn(int index, int64_t tag, bool readOnly, uint32_t colour, float x, float width,
                               int alignment, bool tagPlusRow)
{
    insertColumn(index, {kSelectorCell, x, width, tag, colour, colour, readOnly, alignment, nullptr, tagPlusRow});
}

void nTable::addNameColumn(int index, int64_t tag, bool readOnly, uint32_t colour, float x, float width, int alignment,
                           bool tagPlusRow)
{
    insertColumn(index, {kNameCell, x, width, tag, colour, colour, readOnly, alignment, nullptr, tagPlusRow});
}

void nTable::addRowNumberColumn(int index, uint32_t colour, int alignment, int kind, float x, float width)
{
    // The caller's kind becomes the column type directly, and the column gets tag -1 and
    // read-only; kind 0 or 1 picks the two row-number cell kinds.
    insertColumn(index, {kind, x, width, -1, colour, 0, true, alignment, nullptr, false});
}

void nTable::addTextColumn(int index, uint32_t colour, int alignment, const char* text, bool tagPlusRow, float x,
                           float width)
{
    // Only the pointer is stored; the text must live as long as the column does.
    insertColumn(index, {kFixedTextCell, x, width, -1, colour, 0, true, alignment, text, tagPlusRow});
}

void nTable::addOnOffColumn(int index, int64_t tag, bool readOnly, uint32_t colour, uint32_t colour2, float x,
                            float width, bool tagPlusRow)
{
    // On/off and link columns always get alignment 1, whatever the caller wants.
    insertColumn(index, {kOnOffCell, x, width, tag, colour, colour2, readOnly, 1, nullptr, tagPlusRow});
}

void nTable::addLinkColumn(int index, int64_t tag, bool readOnly, uint32_t colour, uint32_t colour2, float x,
                           float width, bool tagPlusRow)
{
    insertColumn(index, {kLinkCell, x, width, tag, colour, colour2, readOnly, 1, nullptr, tagPlusRow});
}

void nTable::addMenuColumn(int index, int64_t tag, const char* menuText, uint32_t colour, int alignment, float x,
                           float width, bool tagPlusRow)
{
    // Menu and button columns are never read-only; the menu text pointer is stored, not copied.
    insertColumn(index, {kMenuCell, x, width, tag, colour, colour, false, alignment, menuText, tagPlusRow});
}

void nTable::addButtonColumn(int index, int64_t tag, const char* buttonText, uint32_t colour, int alignment, float x,
                             float width, bool tagPlusRow)
{
    insertColumn(index, {kButtonCell, x, width, tag, colour, colour, false, alignment, buttonText, tagPlusRow});
}

// An index out of range answers 0, the same as a column that makes no cell.
float nTable::getColumnWidth(int index) const
{
    return index >= 0 && index < int(columns.size()) ? columns[size_t(index)].width : 0.0f;
}

void nTable::removeColumn(int index)
{
    if (index < 0 || index >= int(columns.size())) return;
    columns.erase(columns.begin() + index);
    markColumnsChanged();
}

// Only the record changes; the cells keep their places until the rebuild that markColumnsChanged
// requests.
void nTable::setColumnPosition(int index, float x, float width)
{
    if (index < 0 || index >= int(columns.size())) return;
    columns[size_t(index)].x = x;
    columns[size_t(index)].width = width;
    markColumnsChanged();
}

// keepState is stored on both paths, so a deferred rebuild uses the value of the last call before
// the pass.
void nTable::rebuild(bool keepState, bool now)
{
    keepStateOnRebuild = keepState;
    if (!now) {
        rowsDirty.set();
        // The next pass draws the whole table, which rebuilds it first.
        setDirty(true);
        return;
    }
    // Unlike rebuildIfDue, this path does not wait for a held press; clearing rowsDirty stops the
    // next pass from rebuilding a second time.
    std::lock_guard<PlugBaseMutex> guard(*this);
    noteMenuClosed();
    rowsDirty.clear();
    refreshRows(columnsChanged.take());
}

bool nTable::updateRows()
{
    // tryLock plus adopt_lock: the guard takes over the lock that was obtained and releases it at
    // return; when the mutex is busy nothing is updated.
    if (!tryLock()) return false;
    std::lock_guard<PlugBaseMutex> guard(*this, std::adopt_lock);
    for (nTableRow* row : rowViews) row->updateCells(-1);
    return true;
}

// A change from a control the table listens to (its menus) lowers menuOpen; shownMenu and
// contextRow wait for noteMenuClosed.
void nTable::valueChanged(CControl*) { menuOpen.clear(); }

// Clamped to 0..maxRows (maxRows 8, n 12 gives 8) and only stored; the views follow at the next
// rebuild.
void nTable::setRowCount(int n) { rowCount = std::clamp(n, 0, maxRows); }

// Rows past the views built so far give null, so the row setters below do nothing for rows that
// have no view yet.
nTableRow* nTable::viewOfRow(int row) const
{
    return row >= 0 && row < int(rowViews.size()) ? rowViews[size_t(row)] : nullptr;
}

void nTable::setRowValue(int row, float value)
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    if (nTableRow* view = viewOfRow(row)) view->setRowValue(value);
}

void nTable::setCellValue(int row, long tag, float value)
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    if (nTableRow* view = viewOfRow(row)) view->setCellValue(tag, value);
}

void nTable::setCellDefault(int row, long tag, float value)
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    if (nTableRow* view = viewOfRow(row)) view->setCellDefault(tag, value);
}

void nTable::setCellText(int row, long tag, const char* text)
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    if (nTableRow* view = viewOfRow(row)) view->setCellText(tag, text);
}

// scrollToViewY only stores a request; the rows move in the next drawing pass.
void nTable::makeRowVisible(int row)
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    if (nTableRow* view = viewOfRow(row)) scrollToViewY(view);
}

// Example: height 200 with no bar, rowHeight 20, 30 rows, no margins or marker: content 600, range
// 400, rows floor(10) - 1 = 9, so a notch moves at most 180 / 400 = 0.45.
float nTable::longestWheelStep(CMouseWheelAxis axis)
{
    if (axis != kMouseWheelAxisY || rowHeight <= 0) return nScrollBox::longestWheelStep(axis);
    std::lock_guard<PlugBaseMutex> guard(*this);
    const float shown = float(getHeight()) - horizontalBarWidth();
    const float range = updateContentHeight() - shown - marginTop;
    // The content fits, so there is nothing to scroll and no bound is needed.
    if (range <= 0) return 1.0f;
    const float rows = std::max(1.0f, std::floor(shown / rowHeight) - 1.0f);
    return rows * rowHeight / range;
}

bool nTable::isRowVisible(int row)
{
    nTableRow* view = viewOfRow(row);
    if (!view) return false;
    // Judged where the next pass puts it: a rebuild lays the rows out
    // unscrolled and leaves the kept position for that pass.
    CRect r = view->getViewSize();
    r.offset(0, pendingShiftY());
    // The bounds are the table's own coordinates, so a row cut off at any edge counts as not
    // visible.
    return r.left >= 0 && r.top >= 0 && r.right <= getWidth() && r.bottom <= getHeight();
}

void nTable::setPointerHiding(bool on)
{
    // The stored value is what getPointerHiding answers; the rows already built are told under the
    // mutex.
    pointerHiding = on;
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rowViews) row->setPointerHiding(on);
}

void nTable::setWheelIncrement(float increment)
{
    wheelIncrement = increment;
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rowViews) row->setWheelIncrement(increment);
}

void nTable::setDisabled(bool on)
{
    nCanDisable::setDisabled(on);
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rowViews) row->setDisabled(on);
}

// With 5 rows of 5 allowed, row 4 has no separator even when the marker is enabled, because the
// marker is hidden when the table is full; with 5 of 8 it has one.
bool nTable::separatorShown(int row) const
{
    return row != rowCount - 1 || (insertMarkerEnabled && rowCount != maxRows);
}

nTableRow* nTable::createRow(const CRect& rect, long tag, int row)
{
    return new nTableRow(rect, frame, tag, listener, editor, rowHeight, cellInset, this, font, row);
}

// refreshRows asks for rows 0 upward, so a new view is pushed at the index equal to its row
// number.
nTableRow* nTable::getOrCreateRow(const CRect& rect, int row, long tag, bool rebuildCells)
{
    if (nTableRow* view = viewOfRow(row)) {
        if (rebuildCells)
            view->buildCells(tag);
        else
            view->updateCells(tag);
        // Resized without invalidating; drawRect's laidOut check asks for the full redraw.
        view->setViewSize(rect, false);
        view->setMouseableArea(rect);
        return view;
    }
    nTableRow* view = createRow(rect, tag, row);
    rowViews.push_back(view);
    addView(view);
    return view;
}

void nTable::placeInsertMarker(const CRect& rowRect)
{
    if (!insertMarker) return;
    if (rowCount < maxRows) {
        // g leaves a centred rectangle 40 pixels wide: a 300-pixel row gives g = 130.
        const CCoord g = rowRect.width() * 0.5 - 20;
        CRect r(rowRect.left + g, rowRect.top, rowRect.right - g, rowRect.bottom);
        insertMarker->setViewSize(r, false);
        insertMarker->setMouseableArea(r);
        if (!hasChild(insertMarker)) {
            // remember balances the reference removeView(..., true) releases, so the table's own
            // hold (dropped in the destructor) survives the marker leaving the child list.
            insertMarker->remember();
            addView(insertMarker);
        }
    } else {
        // A full table parks the marker on an empty rectangle and takes it out of the children, so
        // it neither draws nor takes presses.
        insertMarker->setViewSize(CRect(), false);
        insertMarker->setMouseableArea(CRect());
        if (hasChild(insertMarker)) removeView(insertMarker, true);
    }
}

void nTable::selectFirstRowWhenEmpty()
{
    // Only the never-empty modes 2 and 4, and only when no row is selected after the refresh.
    if ((selectionMode != 2 && selectionMode != 4) || countSelectedRows() != 0) return;
    for (nTableRow* row : rowViews)
        if (row->isVisible()) row->setSelected(row->getRowNumber() == 0);
    selectionOrder.clear();
    if (rowCount > 0) {
        // With no rows nothing gets selected, so the modes' never-empty rule cannot hold on an
        // empty table.
        setBit(0, true);
        selectionOrder.push_back(0);
    }
}

void nTable::resetScrollState(float keepX, float keepY)
{
    // The content size and the applied position are forgotten first; the kept fractions then wait
    // as requests for the next drawing pass.
    resetScrollPosition();
    setScrollX(keepX);
    setScrollY(keepY);
}

// The held press is given up before any row view is moved or released; without keepState the
// scroll goes back to 0 and the whole selection is cleared.
void nTable::startRefresh(float& keepX, float& keepY)
{
    refreshing.set();
    abandonPress();
    pressHeld = false;
    keepX = keepY = 0;
    if (keepStateOnRebuild) {
        // A scroll asked for but not drawn yet (a view state just read) is
        // the one kept.
        keepX = scrollXChanged.isSet() ? requestedX.load() : scrollX;
        keepY = scrollYChanged.isSet() ? requestedY.load() : scrollY;
    } else {
        std::fill(selection.begin(), selection.end(), false);
        selectionOrder.clear();
    }
}

void nTable::finishRefresh(float keepX, float keepY)
{
    // Only set bits are written: a reader of the rows' bits on another
    // thread shares their words.
    for (int i = rowCount; i < int(selection.size()); ++i)
        if (selection[size_t(i)]) selection[size_t(i)] = false;
    selectionOrder.erase(std::remove_if(selectionOrder.begin(), selectionOrder.end(),
                                        [this](int r) { return r >= rowCount; }),
                         selectionOrder.end());
    if (insertMarkerEnabled) {
        // The marker takes the row slot just below the last row: 3 rows of 20 with marginTop 4 put
        // it at 64..84.
        const CCoord top = rowCount * rowHeight + marginTop;
        placeInsertMarker(CRect(marginLeft, top, getWidth() - marginRight, top + rowHeight));
    }
    selectFirstRowWhenEmpty();
    // The anchor row survives only a state-keeping refresh that left it selected.
    if (currentRow >= 0 && (!keepStateOnRebuild || !bit(currentRow))) currentRow = -1;
    resetScrollState(keepX, keepY);
    // Tells the next drawRect to redraw everything and to narrow the rows for a vertical bar.
    rowsLaidOut = true;
    setDirty(true);
    refreshing.clear();
}

std::optional<nTable::ShownRowsY> nTable::shownRowsY()
{
    // Stepped positions are worked out from the fraction alone already; a
    // content never measured was never scrolled.
    if (!keepStateOnRebuild || scrollYChanged.isSet() || !verticalBarShown || scrollStepY > 0 || contentHeight == 0 ||
        children.empty())
        return std::nullopt;
    // The first child's top is the first row's top, since the rows are added before the marker and
    // any menu.
    return ShownRowsY{children.front()->getViewSize().top, scrollRangeY()};
}

void nTable::placeRowsAsShown(const std::optional<ShownRowsY>& shown)
{
    if (!shown || children.empty()) return;
    updateContentHeight();
    // If the row count or the margins changed the range, the pixel position no longer matches, and
    // the kept fraction is applied as it stands.
    if (scrollRangeY() != shown->range) return;
    const CCoord dy = shown->top - children.front()->getViewSize().top;
    if (dy == 0) return;
    for (CView* child : children) moveChild(child, 0, dy);
    // The fraction asked for again is where they stand: applying it moves
    // nothing.
    scrollY = std::clamp(requestedY.load(), 0.0f, 1.0f);
}

void nTable::refreshRows(bool rebuildCells)
{
    float keepX, keepY;
    // Read before startRefresh and finishRefresh, because resetScrollState raises scrollYChanged,
    // which shownRowsY treats as another position waiting.
    const std::optional<ShownRowsY> shown = shownRowsY();
    startRefresh(keepX, keepY);
    // Surplus views are taken from the back and released, so rowViews stays indexed by row number.
    while (int(rowViews.size()) > rowCount) {
        nTableRow* row = rowViews.back();
        rowViews.pop_back();
        removeView(row, true);
    }
    // The marker comes out while the rows are laid out; finishRefresh puts it back below the new
    // last row.
    if (insertMarker && hasChild(insertMarker)) removeView(insertMarker, true);

    // The rows are laid out unscrolled from marginTop, full width less the margins; the kept
    // scroll is re-applied afterwards.
    CRect rect(marginLeft, marginTop, getWidth() - marginRight, marginTop + rowHeight);
    for (int i = 0; i < rowCount; ++i) {
        nTableRow* row = getOrCreateRow(rect, i, -1, rebuildCells);
        row->setShowSeparator(separatorShown(i));
        if (selectionMode != 0) row->setSelected(keepStateOnRebuild && bit(i));
        rect.offset(0, rowHeight);
    }
    finishRefresh(keepX, keepY);
    placeRowsAsShown(shown);
}

void nTable::noteMenuClosed()
{
    // Nothing happens while the menu is still open; its row stays the context row until it closes.
    if (!shownMenu || shownMenu->isOpen()) return;
    shownMenu = nullptr;
    menuOpen.clear();
    contextRow = -1;
}

void nTable::rebuildIfDue()
{
    noteMenuClosed();
    // A press a cell holds keeps its rows until the release; an open menu
    // does not hold the rows (its choice may ask for the rebuild).
    if (pressHeld && !menuOpen.isSet()) return;
    // take() runs only after the press check, so a rebuild held back by a press stays due.
    if (!rowsDirty.take()) return;
    // contextRow is kept only while a menu still shows.
    contextRow = shownMenu ? contextRow : -1;
    refreshRows(columnsChanged.take());
}

void nTable::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Drawing holds the rows for the whole pass, so another thread's row
    // operation never meets a row half drawn or half recycled.
    std::lock_guard<PlugBaseMutex> guard(*this);
    rebuildIfDue();
    nScrollBox::drawRect(context, updateRect);
    // Rows laid out since the last pass (here or by a rebuild at once) make
    // room for the vertical bar.
    const bool laidOut = rowsLaidOut;
    const bool narrow = rowsLaidOut && verticalBarShown && !children.empty();
    rowsLaidOut = false;
    // Rows laid out since the last pass may have been drawn only where this
    // pass reached, and at their width before the bar took its room: the
    // next pass draws the whole table again.
    if (laidOut) setDirty(true);
    // Runs once after a layout: the rows were laid out at full width before the bar was known, so
    // each loses scrollBarWidth on the right.
    if (narrow) {
        for (nTableRow* row : rowViews) {
            CRect r = row->getViewSize();
            r.right -= scrollBarWidth;
            row->setViewSize(r, false);
            row->setMouseableArea(r);
        }
        // The narrower rows make a narrower content: measured again, and
        // the sideways position re-applied against it.
        contentWidth = 0;
        scrollXChanged.set();
    }
}

float nTable::updateContentHeight()
{
    // Cached while non-zero, and resetScrollPosition clears it; an empty table with no margins or
    // marker measures 0 and is recomputed on every call.
    if (contentHeight != 0) return contentHeight;
    // Example: 10 rows of 20 with margins 4 and 4 give 208, plus 20 for the marker when the table
    // is not full.
    contentHeight = float(rowCount) * rowHeight + marginTop + marginBottom;
    if (insertMarkerEnabled && rowCount < maxRows) contentHeight += rowHeight;
    return contentHeight;
}

CView* nTable::getViewAt(const CPoint& where, bool deep) const
{
    // While a wheel event is being forwarded, the children are found as usual; otherwise the table
    // answers for every point, so it receives the mouse events itself.
    if (forwardingWheel) return nScrollBox::getViewAt(where, deep);
    return const_cast<nTable*>(this);
}

// Goes to the scroll box's lookup directly, past the table's override, to reach the deep child.
CView* nTable::getCellViewAt(const CPoint& where) const { return nScrollBox::getViewAt(where, true); }

// Drags are refused everywhere on the table.
int32_t nTable::onDragEnter(CDragContainer*, const CPoint&) { return kDropRefused; }
void nTable::onDragLeave(CDragContainer*, const CPoint&) {}
int32_t nTable::onDragMove(CDragContainer*, const CPoint&) { return kDropRefused; }

void nTable::pressBecameDrag()
{
    // The pending click is dropped and pressHeld lowered, so rebuildIfDue no longer holds the rows
    // back.
    clearPendingClick();
    pressHeld = false;
}

void nTable::forgetPress()
{
    // The cell lets go first, while its row is still in place; the base then ends any thumb drag,
    // and pressBecameDrag clears the pending click and pressHeld.
    abandonPress();
    nScrollBox::forgetPress();
    pressBecameDrag();
}

bool nTable::removed(CView* parent)
{
    // The held press is given up before the table leaves its parent, since no release will reach
    // it afterwards.
    abandonPress();
    pressHeld = false;
    return nScrollBox::removed(parent);
}
