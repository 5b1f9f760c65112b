#pragma once
// nTable: a scroll box whose children are row views (nTableRow), one per
// row, each holding one cell control per column record. A cell's tag comes
// from its column's tag and the row number, so the editor's ordinary
// control protocol (texts by tag, valueChanged by tag) serves every cell.
// On top the table keeps a row selection (five modes, one bit per row and
// the order of selection), a row menu and an add-row marker with its menu,
// and keyboard navigation.
//
// Structural changes (row count, columns) take effect at a rebuild, which
// runs in the drawing pass (or at once with rebuild(..., true)). A rebuild
// never runs while a press that a cell took is held: it waits for the
// drawing pass after the release, so no cell loses its gesture halfway.
// The mutex guards row views and selection for callers on other threads;
// drawing holds it for the whole pass, and only updateRows tries it (and
// leaves the rows for the next call when another thread holds it).
//
// Selection modes: 0 none; 1 single; 2 single, never empty; 3 multiple;
// 4 multiple, never empty.

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/PlugBase/PlugBaseMutex.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Widgets/Tables/nScrollBox.h"
#include "Platform/kit/CControlListener.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class COptionMenu;
class VGEditor;
class nTableInsert;
class nTableRow;

// Cell kinds of a column.
enum TableCellKind : int {
    kRowNumberPlusOneCell = 0,
    kRowNumberCell = 1,
    kFixedTextCell = 2,
    kNameCell = 3,
    kValueCell = 4,
    kSelectorCell = 5,
    kOnOffCell = 6,
    kLinkCell = 7,
    kMenuCell = 8,
    kButtonCell = 9,
};

struct TableColumn {
    int type = kFixedTextCell;
    float x = 0;
    float width = 0;  // 0 or less: no cell
    int64_t tag = -1;
    uint32_t colour = 0;  // text colours 0xAARRGGBB
    uint32_t colour2 = 0;
    bool readOnly = false;
    int alignment = 0;
    const char* text = nullptr;  // not copied: the caller keeps it alive
    bool tagPlusRow = false;
};

class nTable : public nScrollBox, public PlugBaseMutex, public CControlListener, public nCanDisable {
public:
    // The add-row marker's text colour (red 139, green 175, blue 198).
    static constexpr uint32_t kInsertMarkerColour = 0xff8bafc6;

    // Colours are kit words (red in the low byte) except selectedTextColour,
    // a text colour 0xAARRGGBB; 0 keeps the column colours on selected rows.
    nTable(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor, float rowHeight,
           float cellInset, const stbtt_fontinfo* font, int maxRows, bool insertMarkerOn, int selectionMode,
           uint32_t selectedTextColour, uint32_t selectionColour, uint32_t separatorColour);
    ~nTable() override;

    // Columns. index may be at most the column count + 1 (at or past the
    // end appends); a larger or negative index is ignored.
    virtual void addTextValueColumn(int index, int64_t tag, bool readOnly, uint32_t colour, uint32_t colour2, float x,
                                    float width, int alignment, bool tagPlusRow);
    virtual void addSelectorColumn(int index, int64_t tag, bool readOnly, uint32_t colour, float x, float width,
                                   int alignment, bool tagPlusRow);
    virtual void addNameColumn(int index, int64_t tag, bool readOnly, uint32_t colour, float x, float width,
                               int alignment, bool tagPlusRow);
    // kind 0: row number + 1; 1: row number.
    virtual void addRowNumberColumn(int index, uint32_t colour, int alignment, int kind, float x, float width);
    virtual void addTextColumn(int index, uint32_t colour, int alignment, const char* text, bool tagPlusRow, float x,
                               float width);
    virtual void addOnOffColumn(int index, int64_t tag, bool readOnly, uint32_t colour, uint32_t colour2, float x,
                                float width, bool tagPlusRow);
    virtual void addLinkColumn(int index, int64_t tag, bool readOnly, uint32_t colour, uint32_t colour2, float x,
                               float width, bool tagPlusRow);
    virtual void addMenuColumn(int index, int64_t tag, const char* menuText, uint32_t colour, int alignment, float x,
                               float width, bool tagPlusRow);
    virtual void addButtonColumn(int index, int64_t tag, const char* buttonText, uint32_t colour, int alignment,
                                 float x, float width, bool tagPlusRow);
    virtual float getColumnWidth(int index) const;
    virtual void removeColumn(int index);
    // Moves a column; the cells follow at the next rebuild.
    void setColumnPosition(int index, float x, float width);

    // now false: at the next drawing pass; true: here, under the mutex.
    virtual void rebuild(bool keepState, bool now);
    // Every row updates its cells; false at once when the mutex is busy.
    virtual bool updateRows();
    void valueChanged(CControl* control) override;

    virtual void selectOnly(int row);
    virtual void setRowSelected(int row, bool selected);
    virtual bool isRowSelected(int row) const;
    virtual void setRowCount(int n);
    virtual int countSelectedRows() const;
    // The row selected last of those still selected; -1 when none is.
    int lastSelectedRow() const { return selectionOrder.empty() ? -1 : selectionOrder.back(); }
    virtual int getRowCount() const { return rowCount; }
    virtual int getContextRow() const { return contextRow; }
    virtual void setRowValue(int row, float value);
    virtual void setCellValue(int row, long tag, float value);
    virtual void setCellDefault(int row, long tag, float value);
    virtual void setCellText(int row, long tag, const char* text);
    virtual void clearPendingClick() { pendingClickRow = -1; }
    virtual void makeRowVisible(int row);
    virtual void setBuildingRow(int row) { buildingRow = row; }
    virtual int getBuildingRow() const { return buildingRow; }
    virtual bool isRowVisible(int row);
    virtual void setPointerHiding(bool on);
    virtual void setWheelIncrement(float increment);
    void setDisabled(bool on) override;
    virtual void setKeyboardEnabled(bool on) { keyboardEnabled = on; }
    virtual void refreshRows(bool rebuildCells);
    virtual nTableRow* getOrCreateRow(const CRect& rect, int row, long tag, bool rebuildCells);
    virtual nTableRow* createRow(const CRect& rect, long tag, int row);
    virtual void prepareRowMenu() {}
    virtual void prepareAddRowMenu() {}
    virtual CMouseEventResult onInsertMarkerClicked(const CPoint& where);
    // Tab and Shift-Tab through the text cells that take typing: the next
    // one opens for typing and its row becomes the only selection; at the
    // first or last cell the focus stays and its row is selected. True when
    // focusView is one of the table's cells.
    bool advanceNextFocusView(CView* focusView, bool reverse) override;
    // The view a point of the parent's coordinates finds inside the table
    // (a cell, a row or the table on a bar): the pointer help looks here.
    CView* getCellViewAt(const CPoint& where) const;

    // Menus: owned; their listener should be the table.
    void setRowMenu(COptionMenu* menu);
    void setAddRowMenu(COptionMenu* menu);

    const std::vector<TableColumn>& getColumns() const { return columns; }
    void markColumnsChanged();
    const std::vector<nTableRow*>& getRowViews() const { return rowViews; }
    nTableInsert* getInsertMarker() const { return insertMarker; }
    int getSelectionMode() const { return selectionMode; }
    float getWheelIncrement() const { return wheelIncrement; }
    bool getPointerHiding() const { return pointerHiding; }
    bool isInsertMarkerEnabled() const { return insertMarkerEnabled; }
    uint32_t getSelectedTextColour() const { return selectedTextColour; }
    uint32_t getSelectionColour() const { return selectionColour; }
    uint32_t getSeparatorColour() const { return separatorColour; }
    float getMarginRight() const { return marginRight; }
    bool isPressHeld() const { return pressHeld; }
    // A press on a row became a drag of the rows: its release goes to the
    // view they are dropped on, so the press ends here (the rebuilds it
    // holds back run, its pending click is dropped).
    void pressBecameDrag();
    VGEditor* getEditor() const { return editor; }
    const stbtt_fontinfo* getFont() const { return font; }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    CView* getViewAt(const CPoint& where, bool deep = false) const override;
    float updateContentHeight() override;
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;
    bool removed(CView* parent) override;
    // The release of the press a cell holds will not come (a modal view
    // took the events, a drag ended elsewhere): the cell lets go as when
    // its rows are rebuilt, and the rebuilds it held back run; a thumb drag
    // ends.
    void forgetPress() override;
    bool isTypeOf(std::string_view name) const override { return name == "nTable" || nScrollBox::isTypeOf(name); }

protected:
    // A notch moves the rows by at most the rows shown less one, so on a
    // long list every row still comes into view on its way past.
    float longestWheelStep(CMouseWheelAxis axis) override;
    // The row view that shows row, null when none does.
    virtual nTableRow* viewOfRow(int row) const;
    // A focus move lands on cell: a text field opens for typing, another
    // cell takes the frame's focus.
    void focusCell(CView* cell);
    // Inserts a column record (the shared rule of the column operations).
    void insertColumn(int index, const TableColumn& column);
    // A row's separator: shown unless it is the last row and no marker
    // follows it.
    bool separatorShown(int row) const;
    void setBit(int row, bool on);
    bool bit(int row) const;
    void removeFromOrder(int row);
    // Selects every row from -> to (both included) and their views.
    void selectRange(int from, int to);
    // The part of a press on a row that is about the selection; answers
    // a result when the press ends here.
    bool handleRowPress(nTableRow* row, const CPoint& where, int32_t buttons, CMouseEventResult& result);
    // The cells take a press the selection has seen: a row waiting for the
    // release is selected at once when the cell wants no release.
    CMouseEventResult pressCells(CPoint& where, int32_t buttons);
    // Opens menu for contextRow; raises menuOpen while it is open.
    CMouseEventResult openMenu(COptionMenu* menu, const CPoint& where);
    // The rebuild of the drawing pass, when one is due and allowed.
    void rebuildIfDue();
    // A menu that closed lowers menuOpen and forgets its row (the mutex
    // held by the caller).
    void noteMenuClosed();
    // A release over the rows selected the row its press left pending.
    virtual void pendingClickSelected(int) {}
    void placeInsertMarker(const CRect& rowRect);
    // Scrolls the row into view when it lies outside (after a handled key,
    // or when a subclass selects it).
    void revealRow(int row);
    // The row view under a point of the table's own coordinates.
    nTableRow* rowAt(const CPoint& local) const;
    void selectFirstRowWhenEmpty();
    void resetScrollState(float keepX, float keepY);
    // The parts every refresh shares: the start (rebuilding flag, the held
    // press given up, scroll and selection kept or cleared) and the end
    // (stale bits, the add-row marker below the last row, the never-empty
    // modes, the anchor, the scroll position asked for again).
    void startRefresh(float& keepX, float& keepY);
    void finishRefresh(float keepX, float keepY);
    // Where the rows stand vertically, to the pixel, while a rebuild that
    // keeps the scroll starts with no other position waiting: the top of the
    // first and the range they scroll over.
    struct ShownRowsY {
        CCoord top;
        float range;
    };
    std::optional<ShownRowsY> shownRowsY();
    // After the rows were laid out again: over the same range they stand
    // where they stood. The kept fraction, worked out afresh, may round to
    // a pixel away from where moves of the fraction step by step took them.
    void placeRowsAsShown(const std::optional<ShownRowsY>& shown);

    VGEditor* editor;
    const stbtt_fontinfo* font;
    std::vector<TableColumn> columns;
    CPoint lastMousePoint;
    float rowHeight, cellInset;
    float wheelIncrement = 1.0f;
    int rowCount = 0;
    int maxRows;
    uint32_t selectedTextColour, selectionColour, separatorColour;
    AtomicFlag rowsDirty, columnsChanged, refreshing, menuOpen, inMouseHandler;
    bool insertMarkerEnabled;
    bool keepStateOnRebuild = false;
    bool pointerHiding = false;
    int pendingClickRow = -1;
    int selectionMode;
    nTableInsert* insertMarker = nullptr;
    std::vector<int> selectionOrder;
    COptionMenu* addRowMenu = nullptr;
    COptionMenu* rowMenu = nullptr;
    COptionMenu* shownMenu = nullptr;
    int contextRow = -1;
    int buildingRow = -1;
    int currentRow = -1;
    std::vector<bool> selection;
    bool rowsLaidOut = false;
    bool keyboardEnabled = false;
    // A cell took a press that has not been released yet: rebuilds wait.
    bool pressHeld = false;
    std::vector<nTableRow*> rowViews;
};
