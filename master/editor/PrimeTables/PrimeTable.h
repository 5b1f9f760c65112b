#pragma once
// A table of per-prime snap settings: for each prime from 2 upward an
// ENABLE button, the PRIME and its lowest and highest exponent (MIN, MAX;
// "-" for no bound). One class serves the selected Snap macro's table (818)
// and the Setup's "SNAP PRIMES" (819). The table shows a copy of the
// settings the editor hands it and tells the editor which row a press or a
// Tab reached and which rows are selected, so that one edit can move all
// selected rows; the cells report their edits to the editor.

#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "master/model/Primes.h"

#include <cJSON.h>

#include <functional>
#include <vector>

namespace rareri {

class EditorLink;

class PrimeTable : public nLazyTable {
public:
    // Told the row a press or a focus move reached (-1 none) and the rows
    // selected then.
    using RowReached = std::function<void(int row, const std::vector<int>& selected)>;

    PrimeTable(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
               float rowHeight, const stbtt_fontinfo* font, EditorLink& link, RowReached reached);

    // The settings to show: rows follow at the next drawing pass.
    void showSettings(const PrimeSettings& settings);
    const PrimeSettings& shownSettings() const { return settings; }

    // A press selects as the table does, except that on a MIN or MAX cell
    // that takes input Cmd and Shift are the cell's (reset, fine drag); a
    // plain double click first brings back the rows selected by the press
    // before, so a value typed into the cell it opens moves all of them.
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    // The scroll position under name ("MacroPrimeTable", "SetupPrimeTable")
    // in the editor's "uiState".
    void writeViewState(cJSON* uiState, const char* name) const;
    void readViewState(const cJSON* uiState, const char* name);
    bool advanceNextFocusView(CView* focusView, bool reverse) override;
    void setBuildingRow(int row) override;
    nTableRow* createRow(const CRect& rect, long tag, int row) override;
    bool isTypeOf(std::string_view name) const override { return name == "PrimeTable" || nLazyTable::isTypeOf(name); }

    int clickedRow = -1;
    // The rows selected after the last press.
    std::vector<int> selectionSnapshot;

protected:
    // A Tab keeps the column: MIN goes to the next row's MIN, MAX to its MAX.
    CTTText* tabTargetIn(nTableRow& target, size_t column, bool reverse) const override;

private:
    std::vector<int> selectedRows() const;
    // The selection part of a press on row n; true when it ends the press.
    bool selectForPress(int n, int column, bool editable, int32_t buttons);
    EditorLink& link;
    RowReached reached;
    PrimeSettings settings;
};

// Shows prime setting r + 2 of its table: ENABLE as 1 or 0, PRIME as r + 2,
// MIN and MAX on the exponent cells' scale.
class PrimeTableRow : public nTableRow {
public:
    PrimeTableRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                  float rowHeight, float cellInset, PrimeTable* table, const stbtt_fontinfo* font, int rowNumber);
    void buildCells(long tag) override;
    void updateCells(long tag) override;

private:
    void showValues();
    PrimeTable* owner;
};

}  // namespace rareri
