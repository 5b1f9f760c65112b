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
// scroll is applied at once; a caller on another thread waits, with a time
// limit, until a drawing pass has applied its request (a completion count
// checked under the focus mutex) or the table leaves its parent.

#include "Libraries/UI/Widgets/Tables/nTable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class nLazyTable : public nTable {
public:
    // How long a focus move from another thread waits for the drawing pass.
    static constexpr std::chrono::milliseconds kFocusWait{500};

    using nTable::nTable;

    virtual void ensureRowPool();

    void setRowSelected(int row, bool selected) override;
    void makeRowVisible(int row) override;
    void refreshRows(bool rebuildCells) override;
    void setScrollY(float fraction) override;
    void applyScrollY() override;
    bool advanceNextFocusView(CView* focusView, bool reverse) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(std::string_view name) const override { return name == "nLazyTable" || nTable::isTypeOf(name); }

    // Waits until the drawing pass has applied the vertical request counted
    // as serial, the table was removed, or the limit passed; true when
    // applied.
    bool waitForScrollApplied(uint64_t serial);
    // How many focus moves wait for a drawing pass now.
    int countFocusWaiters();

protected:
    nTableRow* viewOfRow(int row) const override;
    // Re-numbers and places the pool so that its first row shows first at
    // top (table coordinates).
    void placePool(int first, CCoord top);
    bool onDrawingThread() const;

    std::mutex focusMutex;
    std::condition_variable focusApplied;
    std::atomic<uint64_t> scrollRequests{0};
    uint64_t scrollsApplied = 0;  // under focusMutex
    bool detached = false;        // under focusMutex
    int focusWaiters = 0;         // under focusMutex
    std::atomic<std::thread::id> drawingThread{};
};
