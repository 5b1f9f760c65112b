#pragma once
// nLazyTable: an nTable for long lists. It keeps a pool of row views just
// large enough to cover its height (one more row than fits) and re-numbers
// them as the list scrolls, so views and cells stay bounded by what shows
// whatever the row count. Operations that address a row by number find it
// in the pool; a row outside the pool has no view and is left alone (its
// cells fetch current values when it comes into view).
//
// A focus move to a row outside the pool scrolls first and then needs the
// pool re-numbered. On the drawing thread (the editors' one UI thread) the
// move runs at once. A caller on another thread hands its move to the next
// drawing pass, which runs it after drawing, and waits with a time limit
// until the move ran, or the table leaves its parent: the rows, the scroll
// and the opened text field are only ever touched by the drawing thread.

#include "Libraries/UI/Widgets/Tables/nTable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CTTText;

class nLazyTable : public nTable {
public:
    // How long a focus move from another thread waits for the drawing pass.
    static constexpr std::chrono::milliseconds kFocusWait{500};

    using nTable::nTable;

    virtual void ensureRowPool();

    void setRowSelected(int row, bool selected) override;
    void makeRowVisible(int row) override;
    void refreshRows(bool rebuildCells) override;
    void applyScrollY() override;
    bool advanceNextFocusView(CView* focusView, bool reverse) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(std::string_view name) const override { return name == "nLazyTable" || nTable::isTypeOf(name); }

    // How many focus moves wait for a drawing pass now.
    int countFocusWaiters();

protected:
    nTableRow* viewOfRow(int row) const override;
    // The cell of target that a Tab (Shift+Tab) from column of the row
    // before (after) opens: its first (last) text cell that takes typing.
    virtual CTTText* tabTargetIn(nTableRow& target, size_t column, bool reverse) const;
    // Re-numbers and places the pool so that its first row shows first at
    // top (table coordinates).
    void placePool(int first, CCoord top);
    bool onDrawingThread() const;
    // Off the drawing thread: hands the move to the next drawing pass and
    // returns what it returned there (false when no pass ran it in time or
    // the table left its parent).
    bool moveFocusOnDrawingPass(CView* focusView, bool reverse);

    std::mutex focusMutex;
    std::condition_variable focusApplied;
    struct PendingFocusMove {
        CView* from = nullptr;
        bool reverse = false;
        bool taken = false;  // the drawing pass runs it now
        bool done = false;
        bool moved = false;
    };
    PendingFocusMove* pendingMove = nullptr;  // under focusMutex
    bool detached = false;                    // under focusMutex
    std::atomic<std::thread::id> drawingThread{};
};
