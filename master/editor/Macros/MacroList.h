#pragma once
// The macro list: one row per macro of the page shown (the global macros or
// the active scale's), with its number, type, value, MIDI control and
// operator. The value cell is the macro's host parameter (8 + n or
// 154 + n); the type and MIDI cells open the list's menus; the row menu
// deletes, copies and pastes, the add marker inserts. Every change goes to
// the engine as a record (MacroEdits). UI thread only; row views under the
// table's mutex.

#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "master/editor/Macros/MacroListMenus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rareri {

class EditorLink;

// Column order of the list.
enum MacroListColumn { kNumberColumn, kTypeColumn, kValueColumn, kMidiColumn, kOperatorColumn };

// The types whose operator (+, -, +/-) means something.
bool macroTypeHasOperator(int type);

// The row (n or n + 146) that shows the MIDI-learn look at the time now
// (milliseconds) while a macro learn (kind x 292 + row) is armed: the
// learning row in every other half second, so that it blinks; -1 otherwise.
int macroLearnBlinkRow(int learnTarget, int64_t now);

class MacroList : public nTable {
public:
    // context: the edits of the page shown (the list asks for it each time,
    // since the page changes); rowPressed: the editor hears the row index
    // (n or n + 146) of a press, as tag 628 does; tellEditor: a tag and
    // value for the editor (the drop highlight 749, and dropped tuning-table
    // rows as the tuning table's "Create new bend macro" command 90005, or
    // with Alt held its "Create new switch macro" command 90006, with
    // the page, 1 for the scale page).
    MacroList(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
              const stbtt_fontinfo* font, EditorLink& link, std::function<MacroListMenuContext&()> context,
              std::function<void(int row)> rowPressed, std::function<void(int tag, float value)> tellEditor);
    ~MacroList() override;

    // Shows the page: a row per macro (types: each one's type, bypassed or
    // not, which gives its operator cell), the value cells' parameters, the
    // selected macro.
    void showPage(bool scalePage, const std::vector<int>& types, int selectedMacro);
    bool showsScalePage() const { return scalePage; }
    // The macro whose operator cell was pressed last (-1 none).
    int operatorMacro() const { return clickedMacro; }
    // The macros of the selected rows, in row order.
    std::vector<int> selectedMacros() const;
    // The value cells take their parameters' values (normalised) where they
    // differ: host automation, a learned controller or the engine moves a
    // macro without the list knowing. They are read only when the effect's
    // parameter write count moved or rows were made or filled since.
    void followValues(uint64_t parameterWrites, const std::function<float(int parameter)>& valueOf);
    // The cells of the row with the index (n or n + 146) take the MIDI-learn
    // look, every other row the normal one; -1: none.
    void markLearnRow(int rowIndex);
    // The rows' text colours are given again at the next drawing (a row's
    // selection changed).
    void markRowColoursDirty() { rowColoursDirty.set(); }

    MenuActions& typeMenu() { return typeActions; }
    MenuActions& midiMenu() { return midiActions; }
    // Opens the type (column 1) or MIDI (column 3) menu of a macro, as a
    // press on its cell does (the menus stay open headless until chosen).
    void openCellMenu(int macro, int column, const CPoint& where);
    // What the rows show of a macro of the page shown.
    std::optional<MacroFacts> factsOf(int macro) { return context().edits.page.facts(macro); }
    // A plain value of a host parameter as the parameter's normalised value.
    float normalisedOf(int parameter, float plain);
    // A double-click on a row that none of its cells took: the macro's
    // bypass toggles.
    void rowDoubleClicked(int row);

    void prepareRowMenu() override;
    void prepareAddRowMenu() override;
    void valueChanged(CControl* control) override;
    void setBuildingRow(int row) override;
    nTableRow* createRow(const CRect& rect, long tag, int row) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // Draws the table, then lights the texts and the OP selector of the
    // selected macro's row alone when that row or a row's selection changed.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Tuning-table rows dragged in (not the tonic alone).
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    // Tab and Shift+Tab leave the focus in the VALUE field: a move would
    // select another row behind the editor's back, and the list and the
    // settings would show different macros.
    bool advanceNextFocusView(CView*, bool) override { return true; }
    bool isTypeOf(std::string_view name) const override { return name == "MacroList" || nTable::isTypeOf(name); }

    EditorLink& link;

private:
    // The row and column of a cell under a point of the parent's coordinates.
    bool cellAt(const CPoint& where, int& row, int& column) const;
    // The row under a point of the parent's coordinates; -1 off the rows.
    int rowNumberAt(const CPoint& where) const;
    // A left press on a row's value cell.
    CMouseEventResult pressValueCell(CPoint& where, int32_t buttons, int row);

    std::function<MacroListMenuContext&()> context;
    std::function<void(int)> rowPressed;
    std::function<void(int, float)> tellEditor;
    bool dropAccepted = false;
    MenuActions typeActions, midiActions, rowActions, addActions;
    std::shared_ptr<std::unique_ptr<Macro>> copiedMacro = std::make_shared<std::unique_ptr<Macro>>();
    bool scalePage = false;
    // The macros' types the rows were last shown with.
    std::vector<int> shownTypes;
    int clickedMacro = -1;
    AtomicFlag rowColoursDirty;
    // The row of the macro the editor shows (the selected macro), whose
    // texts are lit, and the row lit at the last drawing.
    int litRow = -1, colouredRow = -1;
    // The row index of the last learn mark (-1: none).
    int learnRowMarked = -1;
    // The parameter write count the value cells last followed.
    uint64_t writesFollowed = 0;
    bool rowsFilledSinceFollow = true;
};

// Builds the list inside its container with its five columns.
CView* makeMacroListContainer(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                              VGEditor* editor, EditorLink& link, std::function<MacroListMenuContext&()> context,
                              std::function<void(int row)> rowPressed,
                              std::function<void(int tag, float value)> tellEditor, MacroList*& made);

}  // namespace rareri
