/*
 * Shows the active scale's steps as lazily built rows, one per entry of the scale's display order.
 * It keeps a row-to-step map (rowToStep, guarded by rowMapLock) so that selection, reveal, marking
 * and Tab moves work by step rather than by row. refreshRows rebuilds the map and carries the
 * selection over by step, taken from pending steps, the current selection or a read view state.
 * Mouse and key handlers pass events to the lazy table and report each change through
 * host.selectionChanged. Row views are touched under the table's own mutex; where a scale lock is
 * also needed here, it is taken and released first.
 */
#include "master/editor/TuningTable/TuningTable.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"
#include "master/editor/EditorArea.h"
#include "master/editor/TableColumns.h"
#include "master/editor/TuningTable/TuningDragData.h"
#include "master/editor/TuningTable/TuningTableHost.h"
#include "master/editor/TuningTable/TuningTableRow.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

namespace {

// Kit words (red in the low byte): selected text (204, 204, 204), selected rows
// (22, 72, 19), separators (16, 28, 38), as the other tables.
constexpr uint32_t kSelectedTextColour = 0xffcccccc;
constexpr uint32_t kSelectionColour = 0xff134816;
constexpr uint32_t kSeparatorColour = 0xff261c10;
// The left margin also holds each sounding row's dot, drawn at half its width.
constexpr float kSideMargin = 18;
// The heading band above the rows and the space above and below them.
constexpr float kHeaderHeight = 22, kEndMargin = 2;
constexpr int kMultiSelect = 3;
constexpr uint32_t kHeaderFill = 0xff16120f;
// The value columns in Tab order.
constexpr int kTabColumns[] = {kRatioTagBase, kMeasureTagBase, kFreqTagBase, kIntervalTagBase};

// Whether a cell tag belongs to the column whose tonic cell has tag base.
bool inColumn(int tag, int base) { return tag >= base && tag < base + TuningTable::kMaxRows; }

}  // namespace

// rowToStep starts as kMaxRows entries of -1, meaning no step; refreshRows fills its first rows
// from the scale's order.
TuningTable::TuningTable(const CRect& rect, CFrame* frame, long tag, CControlListener* cellListener, VGEditor* editor,
                         TuningTableHost& host, const stbtt_fontinfo* font)
    : nLazyTable(rect, frame, tag, cellListener, editor, kRowHeight, 2, font, kMaxRows, false, kMultiSelect,
                 kSelectedTextColour, kSelectionColour, kSeparatorColour),
      host(host), cellListener(cellListener), rowToStep(size_t(kMaxRows), -1)
{
    marginLeft = marginRight = kSideMargin;
    marginTop = marginBottom = kEndMargin;
    setHorizontalScrolling(false);
    // The row menu reports to the table itself under kRowMenuTag.
    auto* menu = new COptionMenu(CRect(0, 0, 0, 0), this, kRowMenuTag);
    setRowMenu(menu);
}

TuningTable::~TuningTable() = default;

nTableContainer* TuningTable::makeWithHeadings(const CRect& rect, CFrame* frame, CControlListener* cellListener,
                                               VGEditor* editor, TuningTableHost& host, TuningTable*& made)
{
    const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");
    auto* container = new nTableContainer(rect, frame, -1, cellListener, font, kHeaderHeight, 4, kHeaderFill);
    // The table sits kHeaderHeight down inside the container, below the heading band, and is also
    // handed back through made.
    made = new TuningTable(CRect(0, kHeaderHeight, rect.width(), rect.height()), frame, -1, cellListener, editor, host,
                           font);
    container->addView(made);
    container->setTable(made);
    addColumns(*container, columnsOf(TableBox::tuningTable, host.measure().unitNameUpper));
    // Starts without the macro column; a later call with true moves the columns.
    layOutColumns(*container, false);
    made->rebuild(false, false);
    return container;
}

bool TuningTable::layOutColumns(nTableContainer& container, bool macroColumn)
{
    // Left edges and widths from the rows' left margin.
    struct Place {
        float x, width;
    };
    static constexpr Place kWithMacros[] = {{0, 80},    {96, 88},   {184, 144}, {328, 144},
                                            {472, 144}, {616, 144}, {760, 144}};
    // Without macros the value columns widen to 176, and the seventh column gets width 0.
    static constexpr Place kWithoutMacros[] = {{0, 80},    {112, 88},  {200, 176}, {376, 176},
                                               {552, 176}, {728, 176}, {904, 0}};
    nTable* table = container.getTable();
    // All seven columns are needed; with fewer, the layout is left alone.
    if (!table || table->getColumns().size() < 7) return false;
    const Place* places = macroColumn ? kWithMacros : kWithoutMacros;
    // Later layouts change the columns only for the macro column.
    const auto placed = [&](int c) { return table->getColumnWidth(c) == places[c].width; };
    // The layout is already in place when the first and last columns have its widths, e.g. 80 and
    // 144 with macros; false then tells the caller nothing moved.
    if (placed(0) && placed(6)) return false;
    for (int c = 0; c < 7; ++c) container.setColumnPosition(c, places[c].x, places[c].width);
    return true;
}

int TuningTable::stepOfRow(int row) const
{
    std::lock_guard<std::mutex> held(rowMapLock);
    // Returns -1 for a row outside the current rows or outside the map.
    return row >= 0 && row < rowCount && row < int(rowToStep.size()) ? rowToStep[size_t(row)] : -1;
}

// The caller must hold rowMapLock. A step may have several rows, so all of them are returned in
// row order.
std::vector<int> TuningTable::rowsOfStepHeld(int step) const
{
    std::vector<int> rows;
    for (int r = 0; r < rowCount; ++r)
        if (rowToStep[size_t(r)] == step) rows.push_back(r);
    return rows;
}

std::vector<int> TuningTable::rowsOfStep(int step) const
{
    std::lock_guard<std::mutex> held(rowMapLock);
    return rowsOfStepHeld(step);
}

std::vector<int> TuningTable::selectedSteps() const
{
    std::lock_guard<std::mutex> held(rowMapLock);
    std::vector<int> steps;
    for (int r = 0; r < rowCount; ++r)
        if (bit(r)) steps.push_back(rowToStep[size_t(r)]);
    return steps;
}

bool TuningTable::isStepSelected(int step) const
{
    std::lock_guard<std::mutex> held(rowMapLock);
    // Uses the Held variant because rowMapLock is already taken here, and a std::mutex cannot be
    // locked twice by one thread.
    for (int r : rowsOfStepHeld(step))
        if (bit(r)) return true;
    return false;
}

void TuningTable::forgetViewState()
{
    std::lock_guard<std::mutex> held(rowMapLock);
    viewStateSteps.clear();
    viewStateScroll.reset();
    viewStateAwaitsReset = false;
}

void TuningTable::selectOnlyStep(int step)
{
    // A choice made here replaces any selection that a view-state read is waiting to restore.
    forgetViewState();
    selectOnly(-1);
    for (int r : rowsOfStep(step)) setRowSelected(r, true);
    host.selectionChanged();
}

void TuningTable::selectStepRows(int step, bool select)
{
    forgetViewState();
    for (int r : rowsOfStep(step)) setRowSelected(r, select);
    host.selectionChanged();
}

void TuningTable::revealStep(int step, int anchorStep)
{
    forgetViewState();
    // The table's mutex is held through the rebuild. The next refreshRows consumes the pending
    // steps and anchor; drawRect consumes the reveal once the rows are built.
    std::lock_guard<PlugBaseMutex> guard(*this);
    {
        std::lock_guard<std::mutex> held(rowMapLock);
        pendingSelectedSteps = {step};
        pendingAnchorStep = anchorStep;
    }
    stepToReveal = step;
    rebuild(true, false);
}

bool TuningTable::fineAdjustByDefault() const { return host.fineAdjustByDefault(); }

bool TuningTable::refreshRowViews(void (TuningTableRow::*refresh)())
{
    // tryLock returns false at once when the table is busy, instead of waiting.
    if (!tryLock()) return false;
    for (nTableRow* view : rowViews)
        if (auto* row = dynamic_cast<TuningTableRow*>(view); row && view->isVisible()) (row->*refresh)();
    unlock();
    return true;
}

void TuningTable::rebuildAfterLayout()
{
    // Skipped when the rows are already marked for a rebuild.
    if (!rowsDirty.isSet()) rebuild(true, false);
}

bool TuningTable::refreshValues() { return refreshRowViews(&TuningTableRow::refreshValues); }
bool TuningTable::refreshDerivedCells() { return refreshRowViews(&TuningTableRow::refreshDerivedCells); }

void TuningTable::markStepRows(int s, float value)
{
    int stepCount = 0;
    {
        ScaleHandle& scale = host.activeScale();
        std::lock_guard<Scale> lock(*scale);
        stepCount = scale->definition.octsize;
    }
    // The scale's lock was released above, before the table's mutex is taken.
    std::lock_guard<PlugBaseMutex> guard(*this);
    // Rows of step s + 1 take the value. With s = 2, the rows of step 3 are set and those of step
    // 4 refreshed.
    for (int r : rowsOfStep(s + 1))
        if (auto* row = static_cast<TuningTableRow*>(viewOfRow(r))) row->setRowValue(value);
    if (s >= stepCount) return;
    // The macro column counts as shown when the seventh column has a width, which layOutColumns
    // gives it only with macros.
    const bool macroColumn = columns.size() > 6 && columns[6].width > 0;
    for (int r : rowsOfStep(s + 2))
        if (auto* row = static_cast<TuningTableRow*>(viewOfRow(r))) {
            row->refreshIntervalCells();
            if (macroColumn) row->refreshDerivedCells();
        }
}

void TuningTable::markHeaderRow(float value)
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (int r : rowsOfStep(0))
        if (auto* row = static_cast<TuningTableRow*>(viewOfRow(r))) row->setRowValue(value);
}

void TuningTable::redrawRows()
{
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rowViews)
        if (row->isVisible()) {
            row->invalid();
            // With the margin beside it, where its dot is.
            CRect place = row->frameRect();
            // Widened left by the margin, so the dot beside the row is redrawn too.
            place.left -= marginLeft;
            if (frame) frame->invalidRect(place);
        }
}

void TuningTable::drawSoundingDots(CDrawContext* context)
{
    if (hidden) return;
    std::lock_guard<PlugBaseMutex> guard(*this);
    // In the left margin, beside the step's label: in the table's
    // coordinates, offset as the rows are drawn.
    const CPoint saved = context->offset;
    // Rows are drawn offset by the table's top-left corner, so the dots take the same offset; the
    // saved offset is put back afterwards.
    context->offset.offset(size.left, size.top);
    for (nTableRow* row : rowViews)
        if (auto* tuningRow = dynamic_cast<TuningTableRow*>(row); tuningRow && tuningRow->isSounding())
            tuningRow->drawSoundingDot(context, marginLeft / 2);
    context->offset = saved;
}

std::vector<int> TuningTable::scaleOrder(int* stepCount)
{
    ScaleHandle& scale = host.activeScale();
    std::lock_guard<Scale> lock(*scale);
    if (stepCount) *stepCount = scale->definition.octsize;
    // The smallest of the three bounds wins: 13 table rows with 13 order entries give 13 rows, and
    // the map never exceeds kMaxRows.
    const int rows = std::min({scale->tableRowCount(), kMaxRows, int(scale->displayOrder.size())});
    return std::vector<int>(scale->displayOrder.begin(), scale->displayOrder.begin() + rows);
}

void TuningTable::refreshRows(bool rebuildCells)
{
    int stepCount = 0;
    const std::vector<int> order = scaleOrder(&stepCount);
    // keepStateOnRebuild says whether the current selection and scroll survive this refresh. It is
    // changed below for the base refresh, then restored.
    const bool keepState = keepStateOnRebuild;
    std::optional<float> scroll;
    std::optional<int> anchorStep;
    {
        std::lock_guard<std::mutex> held(rowMapLock);
        // The anchor is taken out once, so a later refresh does not reuse it.
        anchorStep = std::exchange(pendingAnchorStep, std::nullopt);
        // The selection follows the steps, wherever the new order puts them.
        // Other rows (another scale, a file loaded, a settings read) start
        // at the top with none selected, unless a view state read asked for
        // its own place and selection: they stand until such a refresh.
        std::vector<int> keep = pendingSelectedSteps;
        // Kept steps come first from steps a caller left pending, then from the current selection
        // when state is kept. Steps past stepCount are dropped. Example: rows showing steps [0, 3,
        // 1, 2], row 1 selected, new order [0, 1, 2, 3] select row 3.
        if (keepState && keep.empty())
            for (int r = 0; r < rowCount; ++r)
                if (bit(r) && rowToStep[size_t(r)] <= stepCount) keep.push_back(rowToStep[size_t(r)]);
        if (!keepState && keep.empty()) keep = viewStateSteps;
        if (!keepState) {
            scroll = viewStateScroll;
            viewStateSteps.clear();
            viewStateScroll.reset();
            viewStateAwaitsReset = false;
        }
        pendingSelectedSteps.clear();
        // The whole map is reset to -1 before the new order is copied, so rows past the new count
        // map to no step.
        std::fill(rowToStep.begin(), rowToStep.end(), -1);
        std::copy(order.begin(), order.end(), rowToStep.begin());
        setRowCount(int(order.size()));
        // The selection bits are cleared and set directly, and selectionOrder is rebuilt in row
        // order.
        std::fill(selection.begin(), selection.end(), false);
        selectionOrder.clear();
        for (int r = 0; r < rowCount; ++r)
            if (std::find(keep.begin(), keep.end(), rowToStep[size_t(r)]) != keep.end()) {
                setBit(r, true);
                selectionOrder.push_back(r);
            }
    }
    // Without this, the base refresh would clear the bits just set.
    keepStateOnRebuild = true;  // the bits above stand
    nLazyTable::refreshRows(rebuildCells);
    keepStateOnRebuild = keepState;
    if (!keepState) {
        // Without kept state, the view goes to the saved scroll fraction or the top, with no
        // current row.
        setScrollY(scroll.value_or(0.0f));
        currentRow = -1;
    }
    if (anchorStep) {
        const std::vector<int> rows = rowsOfStep(*anchorStep);
        // The current row becomes the first row of the anchor step, or none when that step has no
        // row.
        currentRow = rows.empty() ? -1 : rows.front();
    }
    host.selectionChanged();
}

nTableRow* TuningTable::createRow(const CRect& rect, long, int row)
{
    return new TuningTableRow(rect, frame, this, cellListener, editor, rowHeight, font, row);
}

void TuningTable::drawRect(CDrawContext* context, const CRect& updateRect)
{
    nLazyTable::drawRect(context, updateRect);
    {
        // Shown now, unless a settings read's reset is still to come: a
        // later refresh (another scale) starts at the top with none selected.
        std::lock_guard<std::mutex> held(rowMapLock);
        // Once drawn, a read view state has done its part and is dropped, unless a reset is still
        // to come or the rows are still being rebuilt.
        if (!viewStateAwaitsReset && !rowsDirty.isSet()) {
            viewStateSteps.clear();
            viewStateScroll.reset();
        }
    }
    drawSoundingDots(context);
    // A step to reveal waits until the rows are built. It is cleared before scrolling, so the
    // reveal happens once.
    if (stepToReveal == -1 || rowsDirty.isSet()) return;
    const std::vector<int> rows = rowsOfStep(stepToReveal);
    stepToReveal = -1;
    if (!rows.empty()) makeRowVisible(rows.front());
}

CMouseEventResult TuningTable::onMouseDown(CPoint& where, int32_t buttons)
{
    cellPressed = false;
    pendingClickRow = -1;  // pending only from its own press to its own release
    forgetViewState();  // the user's own choices from here on
    // A right click, or a left click with the Apple modifier, is a context click and goes straight
    // to the lazy table.
    const bool contextClick = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    // No row is taken while refreshing or over a scroll bar.
    nTableRow* row = refreshing.isSet() || barAt(where) != Bar::none ? nullptr : rowAt(toChild(where));
    if (!row || contextClick) {
        const CMouseEventResult result = nLazyTable::onMouseDown(where, buttons);
        host.selectionChanged();
        return result;
    }
    // The row sees the press before the selection does: a value cell keeps
    // Shift for its fine drag and the reset modifier for its reset click.
    noteMenuClosed();
    lastMousePoint = where;
    {
        // This empty block waits until any holder of the table mutex, such as a rebuild, lets go
        // before the press goes on.
        std::lock_guard<PlugBaseMutex> wait(*this);
    }
    if (keyboardEnabled && frame) frame->setFocusView(this);
    const int n = row->getRowNumber();
    // Calls nScrollBox's handler rather than nLazyTable's, so the row and its cell see the press
    // before selectForPress changes the selection.
    const CMouseEventResult result = nScrollBox::onMouseDown(where, buttons);
    selectForPress(n, buttons);
    // A press that wants no up event never reaches onMouseUp, so the deferred click on a selected
    // row is applied now.
    if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents && pendingClickRow != -1) {
        selectOnly(pendingClickRow);
        pendingClickRow = -1;
    }
    // Stays true while a child view holds the press.
    pressHeld = mouseDownView != nullptr;
    host.selectionChanged();
    return result;
}

void TuningTable::selectForPress(int n, int32_t buttons)
{
    const int32_t modifiers = fineModifier | resetModifier | altModifier;
    // A plain double click puts back the selection recorded at its first press, which that first
    // click may have narrowed.
    if ((buttons & kLButton) && (buttons & kDoubleClick) && !(buttons & modifiers)) {
        selectOnly(-1);
        for (int r : clickSelection) setRowSelected(r, true);
        pendingClickRow = -1;
        return;
    }
    // When a cell took the press (cellPressed), the modifiers belong to the cell and the press
    // selects as a plain click.
    if (!(buttons & resetModifier) || cellPressed) {
        if (!(buttons & fineModifier) || cellPressed || selectionOrder.empty()) {
            // A press on a selected row only records it as pending, so a multi-row selection stays
            // whole for a drag; an unselected row becomes the only selection.
            if (bit(n))
                pendingClickRow = n;
            else
                selectOnly(n);
            clickSelection.clear();
            for (int r = 0; r < rowCount; ++r)
                if (bit(r)) clickSelection.push_back(r);
        } else {
            // Fine modifier with a selection: selects from the last chosen row to n, and n becomes
            // both the newest in the order and the current row.
            selectRange(selectionOrder.back(), n);
            removeFromOrder(n);
            selectionOrder.push_back(n);
            currentRow = n;
        }
        return;
    }
    // The reset modifier with no cell pressed toggles only this row.
    setRowSelected(n, !bit(n));
}

CMouseEventResult TuningTable::onMouseUp(CPoint& where, int32_t buttons)
{
    cellPressed = false;
    const CMouseEventResult result = nLazyTable::onMouseUp(where, buttons);
    host.selectionChanged();
    return result;
}

int32_t TuningTable::onKeyDown(VstKeyCode& key)
{
    const int32_t handled = nLazyTable::onKeyDown(key);
    // Only a handled key counts as the user's own choice.
    if (handled > 0) {
        forgetViewState();
        host.selectionChanged();
    }
    return handled;
}

std::vector<int> TuningTable::draggedSteps(int& stepCount)
{
    std::vector<int> steps;
    {
        ScaleHandle& scale = host.activeScale();
        std::lock_guard<Scale> lock(*scale);
        stepCount = scale->definition.octsize;
    }
    for (int s : selectedSteps())
        if (s >= 0 && s <= stepCount) steps.push_back(s);
    return steps;
}

std::string TuningTable::dragPictureText()
{
    int stepCount = 0;
    std::vector<int> steps = draggedSteps(stepCount);
    return tuningDragPictureText(std::move(steps), stepCount);
}

bool TuningTable::writeDragData(CDropSource& source)
{
    // Returns false with no frame; no selected step also gives false, since
    // writeTuningTableDragText then returns none.
    if (!frame) return false;
    int stepCount = 0;
    const std::vector<int> steps = draggedSteps(stepCount);
    const std::optional<std::string> text = writeTuningTableDragText(host.json(), steps);
    return text && source.add(text->data(), int32_t(text->size()), CDropSource::kPrivate);
}

bool TuningTable::cellTextTyped(CTuningTTText& cell, const std::string& text)
{
    // The host gets the cell's tag, which carries its column and step.
    return host.cellTextTyped(int(cell.getTag()), text);
}

void TuningTable::cellGesture(bool begin) { host.cellGesture(begin); }

std::optional<std::pair<int, int>> TuningTable::tabTarget(int column, int row, bool reverse) const
{
    const int columns = int(std::size(kTabColumns));
    const int by = reverse ? -1 : 1;
    // Forward, the search goes down the column, then through each next column from row 0; reverse
    // goes up, then through each earlier column from the last row. From the last ratio row,
    // forward lands on row 0 of the measure column, or the next row when row 0 shows the tonic.
    for (int c = column, r = row + by; c >= 0 && c < columns; c += by, r = reverse ? rowCount - 1 : 0)
        for (; r >= 0 && r < rowCount; r += by)
            // The tonic's ratio, measure and interval are fixed at 1/1.
            if (rowToStep[size_t(r)] != 0 || kTabColumns[c] == kFreqTagBase) return std::make_pair(c, r);
    return std::nullopt;
}

bool TuningTable::openCellOfRow(int row, int tag, bool onlyWhenVisible)
{
    CTuningTTText* cell = nullptr;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        nTableRow* view = viewOfRow(row);
        if (!view) return false;
        const CRect& place = view->getViewSize();
        // A row cut off at either edge counts as not visible.
        if (onlyWhenVisible && (place.top < 0 || place.bottom > getHeight())) return false;
        for (size_t c = 0; c < view->getCellCount() && !cell; ++c)
            if (auto* field = dynamic_cast<CTuningTTText*>(view->getCell(c)); field && field->getTag() == tag)
                cell = field;
    }
    // Opened outside the table mutex: the entry's gesture reads the scale.
    return cell && !cell->isDisabled() && cell->openTextEntry();
}

bool TuningTable::advanceNextFocusView(CView* focusView, bool reverse)
{
    auto* cell = dynamic_cast<CTuningTTText*>(focusView);
    auto* row = cell ? dynamic_cast<nTableRow*>(cell->getParentView()) : nullptr;
    if (!row || row->getParentView() != this || isDisabled()) return false;
    // Off the drawing thread, the move is deferred to a drawing pass.
    if (!onDrawingThread()) return moveFocusOnDrawingPass(focusView, reverse);
    int column = -1;
    for (int c = 0; c < int(std::size(kTabColumns)); ++c)
        if (inColumn(int(cell->getTag()), kTabColumns[c])) column = c;
    if (column < 0) return false;
    const std::optional<std::pair<int, int>> target = tabTarget(column, row->getRowNumber(), reverse);
    if (!target) return true;  // the first or last cell of the order: the focus stays where it was
    const int next = target->second;
    // A cell's tag is its column's base plus its step, the same rule inColumn relies on.
    const int tag = kTabColumns[target->first] + rowToStep[size_t(next)];
    focusView->looseFocus();
    selectOnly(next);
    host.selectionChanged();
    // First tries without scrolling. Otherwise the row is scrolled into view, the scroll is
    // applied under the mutex, and the cell is opened even if still cut off.
    if (openCellOfRow(next, tag, true)) return true;
    makeRowVisible(next);
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        applyScrollY();
    }
    return openCellOfRow(next, tag, false);
}

void TuningTable::writeViewState(cJSON* uiState) const
{
    if (!uiState) return;
    cJSON* state = cJSON_CreateObject();
    cJSON* rows = cJSON_AddArrayToObject(state, "selection");
    for (int r = 0; r < rowCount; ++r)
        if (bit(r)) cJSON_AddItemToArray(rows, cJSON_CreateNumber(r));
    cJSON_AddNumberToObject(state, "scroll", scrollY);
    replaceMember(uiState, "TuningTable", state);
}

void TuningTable::readViewState(const cJSON* uiState, bool resetFollows)
{
    const cJSON* state = uiState ? cJSON_GetObjectItemCaseSensitive(uiState, "TuningTable") : nullptr;
    if (!cJSON_IsObject(state)) return;
    {
        std::lock_guard<std::mutex> held(rowMapLock);
        // Remembered so that drawRect keeps the read state until the reset that follows.
        viewStateAwaitsReset = resetFollows;
    }
    const cJSON* rows = cJSON_GetObjectItemCaseSensitive(state, "selection");
    if (cJSON_IsArray(rows)) {
        // Rows that the table does not have (negative, too large, not whole
        // numbers) are passed over.
        std::vector<int> wanted;
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, rows)
        {
            if (!cJSON_IsNumber(item)) continue;
            const double r = item->valuedouble;
            // Example: [2, -1, 1.5, 3, "x"] keeps rows 2 and 3.
            if (r == std::floor(r) && r >= 0 && r < kMaxRows) wanted.push_back(int(r));
        }
        selectOnly(-1);
        // Selected at once for the rows the table has now.
        for (int r : wanted) setRowSelected(r, true);
        // A table read as the editor opens has no rows yet: the next
        // refresh selects the rows' steps in the scale's order.
        // A refresh that keeps no selection (a settings read's reset) takes
        // them again.
        const std::vector<int> order = scaleOrder(nullptr);
        std::vector<int> steps;
        for (int r : wanted)
            if (size_t(r) < order.size()) steps.push_back(order[size_t(r)]);
        {
            std::lock_guard<std::mutex> held(rowMapLock);
            // Pending for the next refresh, and also kept as viewStateSteps for a later refresh
            // that keeps no selection.
            pendingSelectedSteps = steps;
            viewStateSteps = std::move(steps);
        }
        rebuild(true, false);
        host.selectionChanged();
    }
    const cJSON* scroll = cJSON_GetObjectItemCaseSensitive(state, "scroll");
    if (cJSON_IsNumber(scroll) && std::isfinite(scroll->valuedouble)) {
        // Clamped to 0..1 and remembered, so a refresh without kept state scrolls back to it.
        const float fraction = std::clamp(float(scroll->valuedouble), 0.0f, 1.0f);
        {
            std::lock_guard<std::mutex> held(rowMapLock);
            viewStateScroll = fraction;
        }
        std::lock_guard<PlugBaseMutex> guard(*this);
        setScrollY(fraction);
    }
    invalid();
}

}  // namespace rareri
