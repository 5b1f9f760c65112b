#pragma once
// nTableRow: one row of an nTable. It makes one cell control per column
// record of its table, gives every cell its tag by the table's cell tag
// rule, keeps the cells in step with the row number it shows, and draws
// the row's selection fill, separator line and drop indicator behind them.
// Its value (as an iControl) is the row number it shows.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"

#include <vector>

class CControl;
class CControlListener;
class VGEditor;
class nTable;
struct TableColumn;

class nTableRow : public CGViewContainer, public iControl {
public:
    nTableRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor, float rowHeight,
              float cellInset, nTable* table, const stbtt_fontinfo* font, int rowNumber);

    // Makes the cells afresh from the table's columns.
    virtual void buildCells(long tag);
    // The cheap path with the same columns: tags, read-only states and
    // values follow the row number.
    virtual void updateCells(long tag);
    virtual void setRowValue(float value);
    // Stores the number; the caller follows with updateCells or buildCells.
    virtual void setRowNumber(int number) { value = float(number); }
    int getRowNumber() const { return int(value); }
    virtual void setSelected(bool state);
    virtual bool isSelected() const { return selected; }
    // Gives the cells the selected text colour (lit) or their columns'
    // colours; nothing while the table has no selected text colour.
    void colourCells(bool lit);
    // 0 none, 1 a line at the top, 2 at the bottom.
    virtual void setDropIndicator(int kind);
    virtual int getDropIndicator() const { return dropIndicator; }
    virtual void setCellValue(long tag, float value);
    virtual void setCellDefault(long tag, float value);
    virtual void setCellText(long tag, const char* text);
    // Pointer help of a cell: control (the tooltip) takes value once for
    // every cell of this row with the tag, with the row set as the table's
    // building row so that the editor formats it for this row.
    virtual void setControlValueForTag(CControl* control, long tag, float value);
    virtual void setShowSeparator(bool state);
    bool getShowSeparator() const { return showSeparator; }
    virtual bool hasCell(const CView* view) const;
    virtual void setPointerHiding(bool on);
    virtual void setWheelIncrement(float increment);
    virtual void setDisabled(bool on);
    // The table's own area in frame coordinates.
    virtual CRect getVisibleArea() const;
    // The cell of column index, null for a column without one.
    CView* getCell(size_t column) const { return column < cells.size() ? cells[column] : nullptr; }
    size_t getCellCount() const { return cells.size(); }
    // Gives up the press a cell holds, as a cancel (see TablePress.h).
    void abandonPress();

    float getValue() override { return value; }
    void setValue(float v) override { setRowValue(v); }
    // Marks through the control interface leave the row alone (its cells
    // redraw themselves), but the drawing pass's clean must land: a row left
    // dirty would have the frame redrawn for as long as it shows.
    void setDirty(bool state) override
    {
        if (!state) CGViewContainer::setDirty(false);
    }
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setMouseableArea(const CRect& rect) override;
    void setBackground(CBitmap*) override {}
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nTableRow" || CGViewContainer::isTypeOf(name);
    }

protected:
    long cellTag(const TableColumn& column) const;
    bool cellDisabled(const TableColumn& column) const;
    // Recolours the cell of column, lit or in its column's colour.
    void colourCell(CView* cell, const TableColumn& column, bool lit);
    void drawRowDecoration(CDrawContext* context);

    CControlListener* listener;
    VGEditor* editor;
    const stbtt_fontinfo* font;
    float rowHeight, cellInset;
    nTable* table;
    std::vector<CView*> cells;
    bool selected = false;
    bool showSeparator = true;
    int dropIndicator = 0;
};
