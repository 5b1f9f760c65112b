/*
 * A table view listing the destinations of one Bend or Switch macro, one row per entry whose step
 * lies in the current scale. showMacro rebuilds entryOfRow, the row-to-entry map that every
 * handler uses, and fills the value cells. The follow methods refresh the Switch values when the
 * switch position, the active scale or a step ratio changes. The step, insert and row menus are
 * rebuilt from the macro's facts each time they open, and their choices run through valueChanged
 * into MacroEdits. A value-cell drag is wrapped in one edit gesture, and tuning-table rows dropped
 * on the list go to the editor as an add-to-existing-macro command.
 */
#include "master/editor/Macros/MacroStepList.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/EditorArea.h"
#include "master/editor/Macros/MacroStepDragPage.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/EditorLink.h"
#include "master/editor/Macros/MacroSnap.h"
#include "master/editor/Macros/MacroStepListRow.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/TableColumns.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "Platform/os/Alerts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace rareri {

namespace {

// The tuning table's commands that add its selected steps to the n-th Bend
// or Switch macro (not bypassed) of the global or the scale's list.
constexpr int kAddToGlobalBend = 90008, kAddToScaleBend = 90009;
constexpr int kAddToGlobalSwitch = 90011, kAddToScaleSwitch = 90012;

std::string stepTitle(int k, int stepCount)
{
    // The last step is the period, so any k at or past stepCount - 1 is named Period; with
    // stepCount 7, k 5 is "Step 6" and k 6 is "Period".
    if (k + 1 >= stepCount) return "Period";
    char text[32];
    std::snprintf(text, sizeof text, "Step %d", k + 1);
    return text;
}

}  // namespace

// discrete fixes the list as Switch (true) or Bend (false) for its whole life; rowsOf, the menus,
// the value cells and the drop all branch on it.
MacroStepList::MacroStepList(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                             VGEditor* editor, const stbtt_fontinfo* font, EditorLink& link, bool discrete,
                             std::function<MacroEdits&()> edits, std::function<bool()> ratiosShown,
                             std::function<void(int tag, float value)> tellEditor)
    : nTable(rect, frame, tag, listener, editor, 24, 2, font, 1 << 20, true, 0, 0xffcccccc, 0xff20170b, 0xff261c10),
      link(link), discrete(discrete), edits(std::move(edits)), ratiosShown(std::move(ratiosShown)),
      tellEditor(std::move(tellEditor)),
      stepsActions(this, kStepStepsMenu),
      rowActions(this, kStepRowMenu), insertActions(this, kStepInsertMenu), adjustSteps(tuningDragSteps(false))
{
    // The marker's tag brings its help text ("Add a new destination ...").
    if (nTableInsert* marker = getInsertMarker()) marker->setTag(kGUIMacroStepListInsert);
    rowActions.root()->remember();
    setRowMenu(rowActions.root());
    insertActions.root()->remember();
    setAddRowMenu(insertActions.root());
}

// A list destroyed in the middle of a drag still closes the open edit gesture.
MacroStepList::~MacroStepList() { endValueDrag(); }

void MacroStepList::showMacro(int row)
{
    // The old row and map are kept so that the rebuild happens only when the rows themselves
    // change.
    const int rowBefore = macroRowShown;
    const std::vector<int> entriesBefore = std::move(entryOfRow);
    followedSwitch.reset();
    macroRowShown = row;
    // Cleared after the move, because a moved-from vector has no guaranteed contents.
    entryOfRow.clear();
    MacroEdits& e = edits();
    // A negative row, or a macro with no facts, leaves the list empty.
    const auto facts = row >= 0 ? e.page.facts(macroOfRow(row)) : std::nullopt;
    if (facts) entryOfRow = rowsOf(*facts);
    // The row count is set before the rebuild, so the table makes one row per shown entry.
    setRowCount(int(entryOfRow.size()));
    // The same rows take their new values in place: a rebuild would end the
    // press of a value cell being dragged. New rows wait for its release.
    if (row != rowBefore || entryOfRow != entriesBefore) rebuild(true, !valueDrag);
    // The value cells: the amount, or the value at the switch position.
    shownValues.clear();
    // Clearing shownValues makes showSwitchValues write every cell, even when the new macro's
    // values equal the previous macro's.
    if (facts && discrete) showSwitchValues(*facts);
    // A Bend row shows its group's amount as a slider position, found through the row-to-entry
    // map.
    for (size_t r = 0; facts && !discrete && r < entryOfRow.size(); ++r)
        setCellValue(int(r), kMacroStepListAmt,
                     float(ratioToSliderValue(facts->stepMods[size_t(entryOfRow[r])].amount)));
    updateRows();
}

std::vector<int> MacroStepList::rowsOf(const MacroFacts& facts)
{
    std::vector<int> rows;
    const int stepCount = edits().page.stepCount();
    // A macro whose shown type does not match the list's kind gives no rows.
    if (facts.shownType() != (discrete ? kMacroTypeSwitch : kMacroTypeBend)) return rows;
    if (discrete) {
        // A Switch entry sits on one step; entries on steps beyond the current scale are hidden.
        for (size_t i = 0; i < facts.discreteStepMods.size(); ++i)
            if (facts.discreteStepMods[i].step < stepCount) rows.push_back(int(i));
    } else {
        // A Bend entry is shown when any one of its steps is in the scale; steps {2, 9} with
        // stepCount 5 keep the entry.
        for (size_t i = 0; i < facts.stepMods.size(); ++i) {
            bool shown = false;
            for (int32_t s : facts.stepMods[i].steps) shown = shown || s < stepCount;
            if (shown) rows.push_back(int(i));
        }
    }
    // Rows hold entry indices in list order, so row r edits entry rows[r].
    return rows;
}

void MacroStepList::followSwitchValues()
{
    if (!discrete || macroRowShown < 0) return;
    const int macro = macroOfRow(macroRowShown);
    const MacroPageAccess& page = edits().page;
    // Macro, switch position and active scale index together key the last refresh; a call with the
    // same three does nothing.
    const std::array<int, 3> now{macro, page.switchPosition(macro), page.plug.activeIndex.load()};
    if (followedSwitch == now) return;
    followedSwitch = now;
    const auto facts = page.facts(macro);
    // A macro gone or no longer a Switch keeps the new key, so it is not checked again until one
    // of the three changes.
    if (!facts || facts->shownType() != kMacroTypeSwitch) return;
    // The macro's steps changed since the rows were made (the edit's own
    // refresh is still to come): the rows follow the copy first.
    if (rowsOf(*facts) != entryOfRow) {
        // showMacro refills the values as well, so nothing more is needed here.
        showMacro(macroRowShown);
        return;
    }
    showSwitchValues(*facts);
}

void MacroStepList::followStepRatio(int s)
{
    if (!discrete || macroRowShown < 0) return;
    const auto facts = edits().page.facts(macroOfRow(macroRowShown));
    if (!facts || facts->shownType() != kMacroTypeSwitch) return;
    const auto onStep = [&](int entry) {
        return entry >= 0 && size_t(entry) < facts->discreteStepMods.size() &&
               facts->discreteStepMods[size_t(entry)].step == s;
    };
    // Only a Switch list that shows an entry on step s reacts.
    if (std::none_of(entryOfRow.begin(), entryOfRow.end(), onStep)) return;
    // Resetting the key makes followSwitchValues refresh even though the position and scale are
    // unchanged, because only the step ratio moved.
    followedSwitch.reset();
    followSwitchValues();
}

void MacroStepList::showSwitchValues(const MacroFacts& facts)
{
    // Each row's step ratio is its VALUE cell's default, and what an unset
    // value at the switch position shows.
    MacroEdits& e = edits();
    // The position indexes each entry's values array and is read once for all rows.
    const auto position = size_t(e.page.switchPosition(facts.index));
    std::vector<float> ownValues(entryOfRow.size()), values(entryOfRow.size());
    {
        // The scale is locked only while the step ratios are read; the values at the position then
        // come from facts.
        ScaleHandle& scale = e.page.plug.activeScale();
        std::lock_guard<Scale> lock(*scale);
        for (size_t r = 0; r < entryOfRow.size(); ++r)
            ownValues[r] = float(scale->stepSliderValue(facts.discreteStepMods[size_t(entryOfRow[r])].step));
    }
    for (size_t r = 0; r < entryOfRow.size(); ++r) {
        const Ratio value = facts.discreteStepMods[size_t(entryOfRow[r])].values[position];
        // A -1 numerator is the unset mark, and such a row shows its step's own ratio.
        values[r] = value.num == -1.0 ? ownValues[r] : float(ratioToSliderValue(value));
    }
    // When values and defaults both match what is shown, the cell writes and updateRows are
    // skipped.
    if (values == shownValues && ownValues == shownDefaults) return;
    for (size_t r = 0; r < entryOfRow.size(); ++r) {
        setCellDefault(int(r), kMacroDiscreteListVal, ownValues[r]);
        setCellValue(int(r), kMacroDiscreteListVal, values[r]);
    }
    shownValues = std::move(values);
    shownDefaults = std::move(ownValues);
    updateRows();
}

nTableRow* MacroStepList::createRow(const CRect& rect, long tag, int row)
{
    // Each new row gets the current drag steps; later changes reach rows already built through
    // setAdjustSteps.
    return new MacroStepListRow(rect, frame, tag, listener, editor, rowHeight, cellInset, this, font, row, adjustSteps);
}

void MacroStepList::setAdjustSteps(std::pair<double, double> steps)
{
    // Equal steps change nothing; otherwise every built row is updated.
    if (steps == adjustSteps) return;
    adjustSteps = steps;
    // rowViews is walked under the table's own lock.
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rowViews)
        if (auto* macroRow = dynamic_cast<MacroStepListRow*>(row)) macroRow->setAdjustSteps(steps.first, steps.second);
}

void MacroStepList::setBuildingRow(int row)
{
    // The engine's texts of the cells being made or set name the row's entry.
    nTable::setBuildingRow(row);
    const auto table =
        discrete ? EditorLink::ContextTable::macroDiscreteList : EditorLink::ContextTable::macroStepList;
    // A row outside the map, or -1, sets the context to -1, so no entry is named.
    link.setContextRow(table, row >= 0 && size_t(row) < entryOfRow.size() ? entryOfRow[size_t(row)] : -1);
}

void MacroStepList::openStepsMenu(int entry, const CPoint& where)
{
    // Cleared and rebuilt on every open, so the menu follows the macro's current steps.
    stepsActions.clear();
    MacroEdits& e = edits();
    const auto facts = e.page.facts(macroOfRow(macroRowShown));
    if (!facts) return;
    const int macro = facts->index;
    std::vector<int32_t> checked;
    // The checked marks are the Switch entry's one step or all of the Bend entry's steps; an entry
    // out of range checks none.
    if (discrete && size_t(entry) < facts->discreteStepMods.size())
        checked = {facts->discreteStepMods[size_t(entry)].step};
    else if (!discrete && size_t(entry) < facts->stepMods.size())
        checked = facts->stepMods[size_t(entry)].steps;
    const int stepCount = e.page.stepCount();
    for (int k = 0; k < stepCount; ++k) {
        // A Switch destination moves only to a step no other one is on.
        if (discrete && switchStepTaken(facts->discreteStepMods, k, entry)) continue;
        const bool on = std::find(checked.begin(), checked.end(), k) != checked.end();
        stepsActions.add(stepsActions.root(), stepTitle(k, stepCount).c_str(),
                         [&e, macro, entry, k] { e.chooseStep(macro, entry, k); }, {on, false});
    }
    openMenu(stepsActions.root(), where);
}

void MacroStepList::prepareAddRowMenu()
{
    insertActions.clear();
    MacroEdits& e = edits();
    const auto facts = e.page.facts(macroOfRow(macroRowShown));
    if (!facts) return;
    const int macro = facts->index;
    // New entries go after the last shown one, or at index 0 when no rows are shown; shown entries
    // {0, 2} insert at 3.
    const int at = entryOfRow.empty() ? 0 : entryOfRow.back() + 1;
    const int stepCount = e.page.stepCount();
    // A full macro takes no more: its items stay, disabled, to say so.
    const bool full = (discrete ? facts->discreteStepMods.size() : facts->stepMods.size()) >= kMaxMacroDestinations;
    for (int k = 0; k < stepCount; ++k) {
        // A Switch macro is offered only the steps none of its destinations is on.
        if (discrete && switchStepTaken(facts->discreteStepMods, k)) continue;
        insertActions.add(insertActions.root(), stepTitle(k, stepCount).c_str(),
                          [&e, macro, at, k] { e.insertEntry(macro, at, k); }, {false, full});
    }
}

void MacroStepList::buildRowMenu(int entry)
{
    rowActions.clear();
    MacroEdits& e = edits();
    const auto facts = e.page.facts(macroOfRow(macroRowShown));
    if (!facts) return;
    const int macro = facts->index;
    COptionMenu* root = rowActions.root();
    // Delete is always the first item, whatever the entry.
    rowActions.add(root, "Delete", [&e, macro, entry] { e.removeEntry(macro, entry); });
    // The snap items appear only while ratios are shown.
    if (ratiosShown()) addSnapItems(macro, entry, *facts);
    // The value items exist only for a Switch entry in range.
    if (!discrete || size_t(entry) >= facts->discreteStepMods.size()) return;
    // values is copied into the action, so Copy stores the values as they were when the menu was
    // built.
    const auto values = facts->discreteStepMods[size_t(entry)].values;
    rowActions.add(root, "Copy all values", [this, values] { copiedValues = values; });
    // copiedValues lives on the list, so values copied from one entry can be pasted onto another
    // entry or macro; Paste is disabled until something is copied.
    rowActions.add(root, "Paste all values", [this, &e, macro, entry] {
        if (copiedValues) e.setAllDiscreteValues(macro, entry, *copiedValues);
    }, {false, !copiedValues});
    rowActions.add(root, "Reset all values", [&e, macro, entry] {
        e.setAllDiscreteValues(macro, entry, SwitchValues{});
    });
}

void MacroStepList::addSnapItems(int macro, int entry, const MacroFacts& facts)
{
    MacroEdits& e = edits();
    // With no start value (an entry out of range) no snap items are added.
    const auto from = entryValue(e.page, facts, entry, discrete);
    if (!from) return;
    // The limits are fixed when the menu is built, and the actions use this copy.
    const MacroSnapLimits limits = e.snapLimits();
    // The flag is copied into the actions so they hold no pointer to the list.
    const bool isDiscrete = discrete;
    const auto change = [&e, macro, entry, isDiscrete](const Ratio& r) {
        if (isDiscrete)
            e.setDiscreteValue(macro, entry, r);
        else
            e.setAmount(macro, entry, r);
    };
    COptionMenu* root = rowActions.root();
    // The snap runs only when the item is chosen; none with empty failure text means there is
    // nothing to change, so no alert is shown.
    rowActions.add(root, "Snap to ratio", [from = *from, limits, change, isDiscrete] {
        std::string failure;
        if (const auto snapped = snappedEntryValue(from, isDiscrete, limits, &failure))
            change(*snapped);
        else if (!failure.empty())
            Alerts::post("Orvix Rareri", failure.c_str());
    });
    // The approximations are found while the menu is built so the submenu can list them; with none
    // found, the submenu is left out.
    const std::vector<RatioApproximation> found = entryApproximations(*from, limits);
    if (found.empty()) return;
    COptionMenu* best = rowActions.subMenu(root, "Best approximations", kStepApproximationsMenu);
    for (const RatioApproximation& a : found) {
        std::string label = formatApproximation(a);
        while (!label.empty() && label.back() == '\n') label.pop_back();
        rowActions.add(best, label.c_str(), [from = *from, a, change] {
            if (const auto r = approximationChange(from, a)) change(*r);
        });
    }
}

MenuActions& MacroStepList::entryMenu(int entry)
{
    buildRowMenu(entry);
    return rowActions;
}

void MacroStepList::openEntryMenu(int entry, const CPoint& where)
{
    buildRowMenu(entry);
    openMenu(rowActions.root(), where);
}

void MacroStepList::prepareRowMenu()
{
    // contextRow is a table row and is mapped to its entry, or to -1 when outside the map; with -1
    // the menu holds only Delete.
    const int entry = contextRow >= 0 && size_t(contextRow) < entryOfRow.size() ? entryOfRow[size_t(contextRow)] : -1;
    buildRowMenu(entry);
}

void MacroStepList::clearValue(int entry)
{
    // Bend amounts have no unset state; only a Switch value is cleared, to the -1/1 unset mark.
    if (!discrete) return;
    MacroEdits& e = edits();
    e.setDiscreteValue(macroOfRow(macroRowShown), entry, Ratio{-1.0, 1.0});
}

void MacroStepList::valueChanged(CControl* control)
{
    // The first menu that owns the control runs its choice, and the table still sees every change.
    for (MenuActions* menu : {&stepsActions, &rowActions, &insertActions})
        if (menu->runChoice(control)) break;
    nTable::valueChanged(control);
}

bool MacroStepList::cellAt(const CPoint& where, int& row, int& column) const
{
    // Searches every built row for the cell view under the point; false when there is no cell
    // there.
    CView* view = getCellViewAt(where);
    for (nTableRow* r : rowViews)
        for (size_t c = 0; view && r && c < r->getCellCount(); ++c)
            if (r->getCell(c) == view) {
                row = r->getRowNumber();
                column = int(c);
                return true;
            }
    return false;
}

CMouseEventResult MacroStepList::onMouseDown(CPoint& where, int32_t buttons)
{
    int row = -1, column = -1;
    const bool onCell = cellAt(where, row, column) && size_t(row) < entryOfRow.size();
    const int entry = onCell ? entryOfRow[size_t(row)] : -1;
    // A right click, or a left click with kApple, is a context click.
    const bool contextClick = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    if (onCell && contextClick) {
        openEntryMenu(entry, where);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Column 0 is the step cell, and a plain click on it opens the step menu.
    if (onCell && column == 0) {
        openStepsMenu(entry, where);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    editRow = entry;
    // Only a Switch list moves the current row; a Bend list stores back the value it read.
    link.discreteListCurrentRow.store(discrete ? entry : link.discreteListCurrentRow.load());
    // Cmd (the kit's kControl bit) on a value cell unsets it.
    if (onCell && column == 1 && discrete && (buttons & kControl)) {
        clearValue(entry);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const CMouseEventResult result = nTable::onMouseDown(where, buttons);
    // A left press a value cell keeps is a drag: its records are one undo step.
    endValueDrag();
    // The gesture starts only when the table kept the left press (kMouseEventHandled) on a value
    // cell.
    if (onCell && column == 1 && (buttons & kLButton) && result == kMouseEventHandled) {
        edits().beginGesture();
        valueDrag = true;
    }
    return result;
}

CMouseEventResult MacroStepList::onMouseUp(CPoint& where, int32_t buttons)
{
    const CMouseEventResult result = nTable::onMouseUp(where, buttons);
    endValueDrag();
    return result;
}

void MacroStepList::forgetPress()
{
    nTable::forgetPress();
    // A forgotten press closes the gesture just as a release does.
    endValueDrag();
}

void MacroStepList::endValueDrag()
{
    // Repeated calls end the gesture only once.
    if (!valueDrag) return;
    valueDrag = false;
    edits().endGesture();
}

bool MacroStepList::advanceNextFocusView(CView* focusView, bool reverse)
{
    const bool handled = nTable::advanceNextFocusView(focusView, reverse);
    CView* focus = frame ? frame->getFocusView() : nullptr;
    // After the focus moves, editRow follows the entry of the row holding the focused cell; it
    // keeps its old value when that row is outside the map.
    for (nTableRow* row : rowViews)
        if (focus && row->hasCell(focus)) {
            const int r = row->getRowNumber();
            if (r >= 0 && size_t(r) < entryOfRow.size()) editRow = entryOfRow[size_t(r)];
        }
    return handled;
}

int32_t MacroStepList::onDragEnter(CDragContainer* drag, const CPoint&)
{
    // Acceptance is decided once here; onDragMove only repeats it.
    dropKind = draggedTableRows(drag, edits().page.plug) ? int(kDragPrivate) : -1;
    if (dropKind == -1) return kDropRefused;
    tellEditor(kGUIMacroSettingsHighlight, 1.0f);
    return kDropCopy;
}

int32_t MacroStepList::onDragMove(CDragContainer*, const CPoint&)
{
    return dropKind == kDragPrivate ? kDropCopy : kDropRefused;
}

void MacroStepList::onDragLeave(CDragContainer*, const CPoint&)
{
    dropKind = -1;
    tellEditor(kGUIMacroSettingsHighlight, 0.0f);
}

bool MacroStepList::onDrop(CDragContainer* drag, const CPoint&)
{
    if (dropKind != kDragPrivate) return false;
    dropKind = -1;
    tellEditor(kGUIMacroSettingsHighlight, 0.0f);
    MacroEdits& e = edits();
    const auto rows = draggedTableRows(drag, e.page.plug);
    if (!rows || rows->empty()) return false;
    const auto facts = macroRowShown >= 0 ? e.page.facts(macroOfRow(macroRowShown)) : std::nullopt;
    // With no shown macro, or one of another type, the drop is taken but nothing happens.
    if (!facts) return true;
    const int type = facts->shownType();
    if (type != kMacroTypeBend && type != kMacroTypeSwitch) return true;
    // Its place among the macros of its kind, as the tuning table's
    // add-to-existing menus count them.
    int before = 0;
    // Counts the earlier macros of the same shown type; with types Bend, Switch, Bend at indices
    // 0..2, the Bend at index 2 gets place 1.
    for (int m = 0; m < facts->index; ++m)
        if (const auto other = e.page.facts(m); other && other->shownType() == type) ++before;
    const bool scale = e.page.scalePage;
    // The page (scale or global) and the macro type pick one of the four add commands, and the
    // editor receives the place as its value.
    const int tag = type == kMacroTypeBend ? (scale ? kAddToScaleBend : kAddToGlobalBend)
                                           : (scale ? kAddToScaleSwitch : kAddToGlobalSwitch);
    tellEditor(tag, float(before));
    return true;
}

void MacroStepList::writeViewState(cJSON* uiState, const char* name) const
{
    // Only the scroll position is saved.
    writeScrollState(uiState, name, getScrollY());
}

void MacroStepList::readViewState(const cJSON* uiState, const char* name)
{
    // The scroll position is restored only when the state holds one.
    if (const std::optional<float> scroll = readScrollState(uiState, name)) setScrollY(*scroll);
}

CView* makeMacroStepListContainer(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                                  VGEditor* editor, EditorLink& link, bool discrete,
                                  std::function<MacroEdits&()> edits, std::function<bool()> ratiosShown,
                                  std::function<void(int tag, float value)> tellEditor, MacroStepList*& made)
{
    const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");
    // A 25-unit header strip sits at the top, and the list is laid out below it from y 25.
    auto* box = new nTableContainer(rect, frame, -1, listener, font, 25, 4, 0xff402e16);
    const CRect inner(0, 25, rect.width(), rect.height());
    auto* list = new MacroStepList(inner, frame, tag, listener, editor, font, link, discrete, std::move(edits),
                                   std::move(ratiosShown), std::move(tellEditor));
    box->setTable(list);
    box->addView(list);
    // The columns come from the list's kind, Switch or Bend.
    addColumns(*box, columnsOf(discrete ? TableBox::macroDiscreteList : TableBox::macroStepList));
    // made points at the list inside the returned container.
    made = list;
    return box;
}

}  // namespace rareri
