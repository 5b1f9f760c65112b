#pragma once
// The selected macro's entries: the step groups of a Bend macro (STEPS and
// their amount, RANGE) or the discrete steps of a Switch macro (STEP and
// its value at the macro's current switch position, VALUE). Rows show the
// entries whose steps lie within the active scale; each row keeps its
// entry's index. The steps cell opens the steps menu, the marker the insert
// menu, a context click the row menu (delete; snapping and best
// approximations while values show as ratios; the Switch values' copy,
// paste and reset); a reset-modifier click on a VALUE cell unsets that
// position's value (posted, so undoable). A drag of a value cell posts a
// record per move, all of them one undo step. UI thread only.

#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "master/editor/Macros/MacroEdits.h"
#include "master/editor/Macros/MenuActions.h"

#include <array>
#include <cJSON.h>
#include <functional>
#include <optional>
#include <utility>

namespace rareri {

class EditorLink;

enum MacroStepListMenuTag {
    kStepRowMenu = 93000,
    kStepInsertMenu = 93001,
    kStepStepsMenu = 93002,
    kStepApproximationsMenu = 93003
};

class MacroStepList : public nTable {
public:
    // discrete: the Switch macro's list; edits: of the page shown;
    // ratiosShown: whether values show as ratios (the snapping items).
    // tellEditor: a tag and value for the editor (the drop highlight, the
    // tuning table's add-to-macro commands).
    MacroStepList(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                  const stbtt_fontinfo* font, EditorLink& link, bool discrete, std::function<MacroEdits&()> edits,
                  std::function<bool()> ratiosShown, std::function<void(int tag, float value)> tellEditor);

    // Shows the entries of macro row r (n or n + 146).
    void showMacro(int row);
    // The Switch macro's VALUE cells follow its switch position and the
    // ratios of its steps (each row's default), which move without a record
    // of the macro (automation, MIDI, a step's edit). They are read again
    // only when the position, the active scale or the shown macro moved, or
    // a record came in since.
    void followSwitchValues();
    void recordsCameIn() { followedSwitch.reset(); }
    // Step index s was shown at a new ratio (a typed or dragged cell writes
    // the scale without a record): a Switch macro with rows on that step
    // shows its values again at once.
    void followStepRatio(int s);
    // The entry whose cells were pressed last (-1 none).
    int editedEntry() const { return editRow; }
    // Entry index of each row shown.
    const std::vector<int>& entries() const { return entryOfRow; }
    bool isDiscrete() const { return discrete; }
    // The drag steps {coarse, fine} of the RANGE and VALUE cells.
    void setAdjustSteps(std::pair<double, double> steps);

    // The menus of an entry, as the presses open them.
    void openStepsMenu(int entry, const CPoint& where);
    void openEntryMenu(int entry, const CPoint& where);
    MenuActions& stepsMenu() { return stepsActions; }
    MenuActions& insertMenu() { return insertActions; }
    // The row menu of an entry as a context click builds it.
    MenuActions& entryMenu(int entry);
    // Unsets the discrete value of entry at the current switch position.
    void clearValue(int entry);

    void prepareAddRowMenu() override;
    void prepareRowMenu() override;
    void valueChanged(CControl* control) override;
    void setBuildingRow(int row) override;
    nTableRow* createRow(const CRect& rect, long tag, int row) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come (an alert took it): a value
    // cell's drag ends with its undo group, as at its release.
    void forgetPress() override;
    // Tab moves as the table does; the entry of the row now focused becomes
    // the edited one.
    bool advanceNextFocusView(CView* focusView, bool reverse) override;
    // Tuning-table rows dropped on the list add their steps to the macro
    // shown (a Bend or Switch macro that is not bypassed): the tuning table
    // makes the records from its selected rows.
    std::vector<int32_t> getAcceptedDragTypes() override { return {kDragPrivate}; }
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    // The scroll position under name in the editor's "uiState".
    void writeViewState(cJSON* uiState, const char* name) const;
    void readViewState(const cJSON* uiState, const char* name);
    ~MacroStepList() override;
    bool isTypeOf(std::string_view name) const override { return name == "MacroStepList" || nTable::isTypeOf(name); }

    EditorLink& link;

private:
    void buildRowMenu(int entry);
    // The entries a macro shows as rows: those with a step of the active
    // scale, of a Bend (the step list) or Switch (the discrete list) macro.
    std::vector<int> rowsOf(const MacroFacts& facts);
    void showSwitchValues(const MacroFacts& facts);
    void addSnapItems(int macro, int entry, const MacroFacts& facts);
    // The undo group of a value cell's drag.
    void endValueDrag();
    bool cellAt(const CPoint& where, int& row, int& column) const;

    const bool discrete;
    std::function<MacroEdits&()> edits;
    std::function<bool()> ratiosShown;
    std::function<void(int, float)> tellEditor;
    MenuActions stepsActions, rowActions, insertActions;
    std::vector<int> entryOfRow;
    // What the VALUE cells of a Switch macro show, and their defaults.
    std::vector<float> shownValues, shownDefaults;
    std::optional<SwitchValues> copiedValues;
    int macroRowShown = -1;
    // What the Switch values were last read for: the macro, its position and
    // the active scale.
    std::optional<std::array<int, 3>> followedSwitch;
    int editRow = -1;
    bool valueDrag = false;
    int dropKind = -1;  // kDragPrivate while acceptable tuning-table rows are over the list
    std::pair<double, double> adjustSteps;
};

CView* makeMacroStepListContainer(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                                  VGEditor* editor, EditorLink& link, bool discrete,
                                  std::function<MacroEdits&()> edits, std::function<bool()> ratiosShown,
                                  std::function<void(int tag, float value)> tellEditor, MacroStepList*& made);

}  // namespace rareri
