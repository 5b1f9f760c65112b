#pragma once
// TuningTable: the master editor's table of the active scale, one row per
// table step (the tonic, the steps, the period) in the scale's display order,
// with the step label, the key, the ratio, the interval measure, the
// frequency, the interval to the step below and the macro adjustment. Rows
// are a pool of TuningTableRow views that the lazy table re-numbers while it
// scrolls, so a scale of 2,047 steps costs no more views than one of 12.
//
// The value cells report to the editor (their listener); the table itself
// keeps the row order and the selection (by table step across refreshes),
// opens the row menu, writes the drag data of dragged rows, and keeps its
// view state. It changes the scale only by posting records through its host.
//
// Threads: UI thread; drawing may run on the display-link thread, under the
// table mutex.

#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Libraries/PlugBase/EDLEntry.h"
#include "master/editor/TuningTable/TuningCells.h"

#include <cJSON.h>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class CDropSource;
class nTableContainer;
class COptionMenu;

namespace rareri {

class TuningTableHost;
class TuningTableRow;

// Column tag bases: a cell's tag is its base plus the row's table step.
enum TuningColumnTag : int {
    kRatioTagBase = 2000,
    kMeasureTagBase = 5000,
    kFreqTagBase = 8000,
    kIntervalTagBase = 11000,
    kKeyTagBase = 14000,
    kMacroAdjustmentTag = 582,
};
// The column headings that sort the rows: by step, by keyboard order, by pitch.
enum TuningSortTag : int {
    kSortStepTag = 583,
    kSortKeyTag = 584,
    kSortPitchTag = 585,
};
// The row menu and its submenus.
enum TuningMenuTag : int {
    kRowMenuTag = 90000,
    kInsertMenuTag = 90001,
    kInsertBeforeTag = 90002,
    kInsertAfterTag = 90003,
    kMacroMenuTag = 90004,
    kCreateBendTag = 90005,
    kCreateSwitchTag = 90006,
    kExistingBendTag = 90007,
    kGlobalBendTag = 90008,
    kScaleBendTag = 90009,
    kExistingSwitchTag = 90010,
    kGlobalSwitchTag = 90011,
    kScaleSwitchTag = 90012,
    kCreateNewMacroTag = 90013,
    kAddToMacroTag = 90014,
    kApproximationsTag = 90015,
};

class TuningTable : public nLazyTable, public TuningCellOwner {
public:
    static constexpr int kMaxRows = 2049;
    static constexpr float kRowHeight = 24;

    TuningTable(const CRect& rect, CFrame* frame, long tag, CControlListener* cellListener, VGEditor* editor,
                TuningTableHost& host, const stbtt_fontinfo* font);
    ~TuningTable() override;

    // The table in a container with its column headings, filling rect; the
    // table is *made.
    static nTableContainer* makeWithHeadings(const CRect& rect, CFrame* frame, CControlListener* cellListener,
                                             VGEditor* editor, TuningTableHost& host, TuningTable*& made);
    // Lays the seven columns of container's table out: the macro adjustment
    // column shows only while macros can adjust the tuning, and the value
    // columns share its room when it hides. False when they already were.
    static bool layOutColumns(nTableContainer& container, bool macroColumn);

    // The row map and the selection, read under the row map's own lock: a
    // refresh in the drawing pass rewrites them under it, and a reader may
    // hold the scale lock, which the drawing pass takes under the table
    // mutex. The table step row index shows; -1 outside the rows.
    int stepOfRow(int row) const;
    std::vector<int> rowsOfStep(int step) const;
    // The table steps of the selected rows, in row order.
    std::vector<int> selectedSteps() const;
    bool isStepSelected(int step) const;
    // Selects every row showing step alone (-1: none).
    void selectOnlyStep(int step);
    void selectStepRows(int step, bool select);
    // After the next refresh, step is selected and scrolled into view, and
    // the row of anchorStep (-1: none) is the one a Shift+arrow key extends
    // the selection from.
    void revealStep(int step, int anchorStep);
    TuningTableHost& getHost() { return host; }
    bool fineAdjustByDefault() const;

    // After a layout, which may have given the table another height: rows
    // for it, built at the next drawing, keeping the selection and the
    // scroll; unless a rebuild already waits, which builds them for it
    // keeping what it was asked to keep.
    void rebuildAfterLayout();
    // Every row view re-reads its values (a record came back, the scale
    // changed), in place: also while a press holds the rows. False, doing
    // nothing, while another thread holds the rows.
    bool refreshValues();
    // Every row view's frequency, key and macro adjustment make their texts
    // again; false as above.
    bool refreshDerivedCells();
    // A step's value moved (step index s, the step's new cell value): its
    // row takes it, the row of the step above shows its interval anew, and
    // that row's derived cells (frequency, key, macro adjustment) are made
    // again. Nothing for a step without a row view.
    void markStepRows(int stepIndex, float value);
    // The tonic row's frequency cell takes value (the reference frequency).
    void markHeaderRow(float value);
    // The row views are drawn again (their sounding dots).
    void redrawRows();
    // A row's press went to one of its enabled value cells: the press then
    // selects as a plain click whatever its modifiers, and starts no row drag.
    void noteCellPressed() { cellPressed = true; }
    // The row menu for contextRow, rebuilt (public for tests).
    void buildRowMenu();
    COptionMenu* getRowMenu() const { return rowMenu; }
    // The table menu's macro section: "Create new" and "Add to existing"
    // entries whose sub-menus make or extend a macro from every edited step
    // (disabled when none is);
    // its choices come back through tableMacroChosen.
    void addEditedStepsMacroMenu(COptionMenu& target);
    // The edited steps become the selection, and the macro is made of it.
    void tableMacroChosen(int tag, int index);
    // A macro command from another view: made of the selected rows' steps.
    void selectionMacroChosen(int tag, int index) { macroChosen(tag, index); }
    // The selected table steps other than the tonic.
    std::vector<int> selectedStepsBeyondTonic() const;
    // The drag data of the selected rows into source; false with none.
    bool writeDragData(CDropSource& source);
    // The words of the dragged rows' picture; empty with none.
    std::string dragPictureText();

    void writeViewState(cJSON* uiState) const;
    // A settings read (resetFollows) posts a notice whose refresh, at the
    // next idle step, shows the place and selection; otherwise the first
    // frame drawn shows them and they are not kept for another scale.
    void readViewState(const cJSON* uiState, bool resetFollows = false);

    void refreshRows(bool rebuildCells) override;
    nTableRow* createRow(const CRect& rect, long tag, int row) override;
    void prepareRowMenu() override { buildRowMenu(); }
    void valueChanged(CControl* control) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // From a value cell to the same column's next row; after the last row on
    // to the next column's first row (ratio, measure, frequency, interval),
    // passing over the tonic's fixed cells. The new row is selected alone and
    // its cell opened for typing; a row out of view is scrolled in first.
    bool advanceNextFocusView(CView* focusView, bool reverse) override;
    bool isTypeOf(std::string_view name) const override { return name == "TuningTable" || nLazyTable::isTypeOf(name); }

    // TuningCellOwner.
    bool cellTextTyped(CTuningTTText& cell, const std::string& text) override;
    void cellGesture(bool begin) override;

private:
    // rowsOfStep for a caller that holds rowMapLock.
    std::vector<int> rowsOfStepHeld(int step) const;
    // The place and selection a view state read asked for are given up:
    // the user or another view chose anew.
    void forgetViewState();
    // Each shown row view's refresh, unless another thread holds the rows.
    bool refreshRowViews(void (TuningTableRow::*refresh)());
    // The selection part of a press on row that the row has already seen.
    void selectForPress(int row, int32_t buttons);
    // The table steps of the selected rows, in row order, within 0..stepCount.
    std::vector<int> draggedSteps(int& stepCount);
    // The (column, row) after the given one in the Tab order; none at an end.
    std::optional<std::pair<int, int>> tabTarget(int column, int row, bool reverse) const;
    // Opens the cell with tag in the pool row showing row; false when the
    // row has no view (or, with onlyWhenVisible, is not wholly in view).
    bool openCellOfRow(int row, int tag, bool onlyWhenVisible);
    // Row menu choices (TuningTableMenu.cpp).
    void rowMenuChosen(const std::string& title);
    void insertChosen(int tag, int index);
    void approximationChosen(const std::string& title);
    // The macro made from the selected rows' steps, or every edited step.
    // A macro made of, or added to from, the selected rows' steps.
    void macroChosen(int tag, int index);
    // The selection becomes the rows of every step not at its reference.
    void selectEditedSteps();
    void addMacroMenu(COptionMenu& target, bool plain, int scope, bool combined);
    void postWithNotice(EDLEntryPtr entry);
    // The active scale's table steps in display order, as many as the
    // table shows; with its step count.
    std::vector<int> scaleOrder(int* stepCount);
    // The dots of the rows whose steps sound.
    void drawSoundingDots(CDrawContext* context);

    TuningTableHost& host;
    CControlListener* cellListener;
    // Guards the row map, the row count and the selection bits as a refresh
    // rewrites them, and the pending selection. A leaf: nothing else is
    // locked while it is held.
    mutable std::mutex rowMapLock;
    std::vector<int> rowToStep;
    std::vector<int> pendingSelectedSteps;
    // The step whose row the next refresh makes the anchor (-1: none).
    std::optional<int> pendingAnchorStep;
    // The steps and the scroll position a view state read asked for, until
    // a refresh that keeps no selection (another scale, a settings read's
    // reset) has shown them; under rowMapLock.
    std::vector<int> viewStateSteps;
    std::optional<float> viewStateScroll;
    bool viewStateAwaitsReset = false;
    int stepToReveal = -1;
    int menuRowStep = -1;
    bool cellPressed = false;
    // The rows selected as the latest plain press left them: a double click
    // brings them back (its first click's release selected one row alone),
    // so a value typed into the opened cell moves every one of them.
    std::vector<int> clickSelection;
};

}  // namespace rareri
