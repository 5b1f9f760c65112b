/*
 * Keeps a small pool of row views for a long list and moves focus between rows, handing a move
 * made on another thread to the drawing pass. ensureRowPool sizes the pool from the table height,
 * refreshRows numbers it from row 0, and applyScrollY re-numbers and re-places it through
 * placePool as the scroll changes. viewOfRow finds a row only among the pool views, so any lookup
 * by row number may come back empty. Focus moves share pendingMove, detached and drawingThread
 * under focusMutex: moveFocusOnDrawingPass posts a move, drawRect takes and runs it after drawing,
 * and removed wakes every waiter.
 */
#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"

#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/CFrame.h"

#include <algorithm>
#include <cmath>

void nLazyTable::ensureRowPool()
{
    // One row more than the height holds, since a row cut at the top leaves room for another cut
    // at the bottom: a height of 200 with rowHeight 24 gives ceil(8.33) + 1 = 10 views.
    const auto wanted = size_t(std::ceil(float(getHeight()) / rowHeight)) + 1;
    const CRect rect(marginLeft, marginTop, getWidth() - marginRight, marginTop + rowHeight);
    while (rowViews.size() < wanted) {
        // New views start hidden at the first row's place; refreshRows or placePool gives them a
        // number and a position before they show.
        nTableRow* row = createRow(rect, -1, -1);
        row->setHidden(true);
        rowViews.push_back(row);
        addView(row);
    }
    // When the table has shrunk, views are dropped from the end of the pool.
    while (rowViews.size() > wanted) {
        nTableRow* row = rowViews.back();
        rowViews.pop_back();
        removeView(row, true);
    }
}

nTableRow* nLazyTable::viewOfRow(int row) const
{
    // An out-of-range row gives null without a scan; a row in range but not in the pool also gives
    // null.
    if (row < 0 || row >= rowCount) return nullptr;
    for (nTableRow* view : rowViews)
        if (view->getRowNumber() == row) return view;
    return nullptr;
}

void nLazyTable::setRowSelected(int row, bool selected)
{
    // The base looks the view up through viewOfRow: a row outside the pool
    // changes only its bit and the selection order.
    nTable::setRowSelected(row, selected);
}

void nLazyTable::makeRowVisible(int row)
{
    if (row < 0 || row >= rowCount) return;
    updateContentHeight();
    // The same range as the base scroll uses, so the fraction puts the row's top at the top edge:
    // row 10 with rowHeight 20 over a range of 400 gives 0.5.
    const float range = contentHeight - float(getHeight()) + horizontalBarWidth() - marginTop;
    const float f = float(row) * rowHeight / range;
    // A range of 0 with row 0 gives 0/0, which becomes 0; a later row over 0 gives infinity,
    // clamped to 1. This only records the request; applyScrollY moves the rows.
    setScrollY(std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f));
}

void nLazyTable::refreshRows(bool rebuildCells)
{
    float keepX, keepY;
    startRefresh(keepX, keepY);
    // The pool is sized first so that every view below is numbered and placed.
    ensureRowPool();
    CRect rect(marginLeft, marginTop, getWidth() - marginRight, marginTop + rowHeight);
    // The pool is laid out from row 0 at marginTop, one rowHeight apart, whatever the scroll was.
    for (size_t k = 0; k < rowViews.size(); ++k) {
        nTableRow* row = rowViews[k];
        const int n = int(k);
        row->setRowNumber(n);
        if (n < rowCount) {
            row->setShowSeparator(separatorShown(n));
            // Cells are built anew or only refreshed with current values.
            if (rebuildCells)
                row->buildCells(-1);
            else
                row->updateCells(-1);
            // Selection shows again only when keepStateOnRebuild is set; otherwise shown rows come
            // back unselected.
            if (selectionMode != 0) row->setSelected(keepStateOnRebuild && bit(n));
            row->setHidden(false);
        } else {
            // Hidden views are rebuilt too, because placePool only updates cells when it later
            // shows such a view under a new number.
            if (rebuildCells) row->buildCells(-1);
            if (selectionMode != 0) row->setSelected(false);
            row->setHidden(true);
        }
        // The rect is set without invalidating, and the mouseable area is moved with it so that
        // hits follow the row.
        row->setViewSize(rect, false);
        row->setMouseableArea(rect);
        rect.offset(0, rowHeight);
    }
    finishRefresh(keepX, keepY);
}

void nLazyTable::placePool(int first, CCoord top)
{
    // Cells are refreshed only for a view whose number changes; selection, visibility and position
    // are set for every view.
    for (size_t k = 0; k < rowViews.size(); ++k) {
        nTableRow* row = rowViews[k];
        const int n = first + int(k);
        if (row->getRowNumber() != n) {
            row->setRowNumber(n);
            if (n < rowCount) {
                row->setShowSeparator(separatorShown(n));
                row->updateCells(-1);
            }
        }
        if (n < rowCount) {
            if (selectionMode != 0) row->setSelected(bit(n));
            row->setHidden(false);
        } else {
            if (selectionMode != 0) row->setSelected(false);
            row->setHidden(true);
        }
        CRect r = row->getViewSize();
        // Only the top moves; the left edge is kept so that a horizontal scroll offset survives.
        r.moveTo(r.left, top + CCoord(k) * rowHeight);
        row->setViewSize(r, false);
        CRect m = row->getMouseableArea();
        m.moveTo(m.left, r.top);
        row->setMouseableArea(m);
    }
}

void nLazyTable::applyScrollY()
{
    // take() clears the flag, so each request is handled once, even when it ends up moving
    // nothing.
    if (!scrollYChanged.take()) return;
    const float requested = requestedY.load();
    lastDeltaY = 0;
    updateContentHeight();
    if (verticalBarShown && !rowViews.empty()) {
        const float range = contentHeight - float(getHeight()) + horizontalBarWidth() - marginTop;
        // A negative dy moves the rows up: scrollY 0, request 0.5 and range 400 give dy = -200.
        float dy = (scrollY - requested) * range;
        const float t = float(rowViews.front()->getViewSize().top);
        const int n = rowViews.front()->getRowNumber();
        const bool markerShows = insertMarkerEnabled && rowCount < maxRows;
        // The list bottom is worked out from the first pool view: t 10, n 5, rowCount 20 and a
        // shown marker with rowHeight 20 give 10 + 16 * 20 = 330.
        const float listBottom = t + float(rowCount - n + (markerShows ? 1 : 0)) * rowHeight;
        const float visibleBottom = float(getHeight()) - horizontalBarWidth() - marginBottom;
        // Scrolling down stops once the list's bottom reaches the visible bottom.
        if (dy < 0 && listBottom + dy < visibleBottom) dy = std::min(0.0f, visibleBottom - listBottom);
        const float virtualTop = t - float(n) * rowHeight;
        // Scrolling up stops once the top of row 0 reaches marginTop.
        if (dy > 0 && virtualTop + dy > marginTop) dy = std::max(0.0f, marginTop - virtualTop);
        dy = std::round(dy);
        if (dy != 0) {
            lastDeltaY = dy;
            // The row at the virtual top of the list is row 0; the block
            // starts at the first row whose bottom is below the top edge.
            const float top0 = virtualTop + dy;
            // With top0 = -130 and rowHeight 20, first is floor(6.5) = 6 and row 6 is placed at
            // -130 + 120 = -10.
            const int first = std::clamp(int(std::floor(-top0 / rowHeight)), 0, std::max(0, rowCount - 1));
            placePool(first, CCoord(top0 + float(first) * rowHeight));
            // The add-row marker sits below the rows, so it moves by the same dy when it is a
            // child.
            if (insertMarker && hasChild(insertMarker)) {
                CRect r = insertMarker->getViewSize();
                r.offset(0, dy);
                insertMarker->setViewSize(r, false);
                insertMarker->setMouseableArea(r);
            }
            // scrollY takes the request only when the rows moved.
            scrollY = std::clamp(requested, 0.0f, 1.0f);
            invalid();
            setDirty(true);
        }
    }
}

void nLazyTable::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Recorded on each pass; onDrawingThread compares the calling thread with it.
    drawingThread.store(std::this_thread::get_id());
    nTable::drawRect(context, updateRect);
    // A focus move handed over by another thread runs here, outside the
    // rows' lock, as it would on this thread.
    PendingFocusMove* move = nullptr;
    {
        std::lock_guard<std::mutex> guard(focusMutex);
        // Marking the move taken under the lock lets only one pass run it, and tells the waiter
        // not to give up on it.
        if (pendingMove && !pendingMove->taken) {
            move = pendingMove;
            move->taken = true;
        }
    }
    if (!move) return;
    // On this thread onDrawingThread holds, so the move runs directly rather than being handed
    // over again.
    const bool moved = advanceNextFocusView(move->from, move->reverse);
    {
        std::lock_guard<std::mutex> guard(focusMutex);
        move->moved = moved;
        move->done = true;
    }
    // Wakes the caller that waits for done.
    focusApplied.notify_all();
}

bool nLazyTable::onDrawingThread() const
{
    const std::thread::id drawing = drawingThread.load();
    // Before the first drawing pass the id is empty, so every thread counts as the drawing thread
    // and runs its move at once.
    return drawing == std::thread::id() || drawing == std::this_thread::get_id();
}

bool nLazyTable::moveFocusOnDrawingPass(CView* focusView, bool reverse)
{
    // The move lives in this frame, and pendingMove points at it, so this call must not return
    // while a drawing pass can still reach it.
    PendingFocusMove move{focusView, reverse};
    std::unique_lock<std::mutex> lock(focusMutex);
    // One move at a time: a second caller waits for the first to finish.
    if (!focusApplied.wait_for(lock, kFocusWait, [&] { return pendingMove == nullptr || detached; }) || detached)
        return false;
    // Posted only once the slot is free and the table is still attached.
    pendingMove = &move;
    // If no pass takes the move within kFocusWait, or the table leaves its parent, the move is
    // withdrawn below.
    focusApplied.wait_for(lock, kFocusWait, [&] { return move.taken || detached; });
    // Once the drawing pass has taken the move it runs to its end.
    if (move.taken) focusApplied.wait(lock, [&] { return move.done; });
    // Cleared before unlocking, so a later pass finds no move pointing into a frame that is gone.
    pendingMove = nullptr;
    lock.unlock();
    // Wakes a second caller that is waiting for the slot.
    focusApplied.notify_all();
    // False when no pass ran the move, or when the move itself returned false.
    return move.done && move.moved;
}

int nLazyTable::countFocusWaiters()
{
    std::lock_guard<std::mutex> guard(focusMutex);
    // At most one move is posted at a time, so the count is 0 or 1; callers still waiting for the
    // slot are not counted.
    return pendingMove ? 1 : 0;
}

bool nLazyTable::attached(CView* parent)
{
    {
        std::lock_guard<std::mutex> guard(focusMutex);
        // Clears the flag so that moves from other threads are accepted again.
        detached = false;
    }
    return nTable::attached(parent);
}

bool nLazyTable::removed(CView* parent)
{
    {
        std::lock_guard<std::mutex> guard(focusMutex);
        // Waiters whose move was not taken wake and return false; a move already taken still runs
        // to done.
        detached = true;
    }
    focusApplied.notify_all();
    return nTable::removed(parent);
}

CTTText* nLazyTable::tabTargetIn(nTableRow& target, size_t, bool reverse) const
{
    // Cells are scanned from the first forward, or from the last backward when reverse; null when
    // none takes typing.
    const size_t count = target.getCellCount();
    for (size_t c = 0; c < count; ++c) {
        auto* text = dynamic_cast<CTTText*>(target.getCell(reverse ? count - 1 - c : c));
        if (text && text->acceptsTextEntry()) return text;
    }
    return nullptr;
}

bool nLazyTable::advanceNextFocusView(CView* focusView, bool reverse)
{
    // A view with no frame cannot take focus.
    if (!focusView || !frame) return false;
    // Off the drawing thread, the move is handed to the next drawing pass and this call waits for
    // its result.
    if (!onDrawingThread()) return moveFocusOnDrawingPass(focusView, reverse);
    auto* row = dynamic_cast<nTableRow*>(focusView->getParentView());
    // Only a cell sitting directly in one of this table's rows is moved.
    if (!row || row->getParentView() != this) return false;
    const int g = row->getRowNumber() + (reverse ? -1 : 1);
    // Past the first or the last row, true is returned and the focus stays where it is.
    if (g < 0 || g >= rowCount) return true;
    size_t column = 0;
    while (column < row->getCellCount() && row->getCell(column) != focusView) ++column;
    // The old cell gives up its focus before the selection moves to the new row.
    focusView->looseFocus();
    selectOnly(g);
    // The pool row showing g moves the focus into the cell the table picks;
    // the cell opens outside the rows' lock (its entry's gesture may read
    // the model).
    auto focusInto = [&](bool onlyWhenVisible) {
        CView* found = nullptr;
        {
            // The pool is read under the table's lock; focusCell runs after the lock is released.
            std::lock_guard<PlugBaseMutex> guard(*this);
            nTableRow* target = viewOfRow(g);
            if (!target) return false;
            // The visible bottom excludes the horizontal bar when it shows.
            const CCoord visibleBottom = getHeight() - (horizontalBarShown ? scrollBarWidth : 0);
            if (onlyWhenVisible && (target->getViewSize().top < 0 || target->getViewSize().bottom > visibleBottom))
                return false;
            found = tabTargetIn(*target, column, reverse);
        }
        if (found) focusCell(found);
        return found != nullptr;
    };
    // A row already in the pool and fully in view takes the focus without scrolling.
    if (focusInto(true)) return true;
    // Otherwise the table scrolls to the row and applies the scroll at once, under the lock, so
    // the pool is re-numbered before the second try, which also accepts a row only partly in view.
    makeRowVisible(g);
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        applyScrollY();
    }
    return focusInto(false);
}
