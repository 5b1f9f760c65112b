#include "master/editor/Macros/MacroList.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Faders/nFader.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Platform/kit/CDragContainer.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/Macros/MacroListRow.h"
#include "master/editor/Macros/MacroStepDragPage.h"
#include "master/engine/EditorLink.h"
#include "master/engine/Plug.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/TableColumns.h"

#include <mutex>

namespace rareri {

namespace {

// The tuning table's "Create new bend macro for %s" and "Create new switch
// macro for %s" commands.
constexpr int kCreateBendMacroCommand = 90005;
constexpr int kCreateSwitchMacroCommand = 90006;

}  // namespace

MacroList::MacroList(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                     const stbtt_fontinfo* font, EditorLink& link, std::function<MacroListMenuContext&()> context,
                     std::function<void(int row)> rowPressed, std::function<void(int tag, float value)> tellEditor)
    : nTable(rect, frame, tag, listener, editor, 24, 2, font, kNumMacros, true, 3, 0xffcccccc, 0xff134816,
             0xff261c10),
      link(link), context(std::move(context)), rowPressed(std::move(rowPressed)), tellEditor(std::move(tellEditor)),
      typeActions(this, kMacroTypeMenu),
      midiActions(this, kMacroMidiMenu), rowActions(this, kMacroRowMenu), addActions(this, kMacroAddMenu)
{
    // The table and the actions both hold the two menus it opens itself.
    rowActions.root()->remember();
    setRowMenu(rowActions.root());
    addActions.root()->remember();
    setAddRowMenu(addActions.root());
    // The add marker carries the tag its help text is under.
    if (nTableInsert* marker = getInsertMarker()) marker->setTag(kGUIMacroListInsert);
}

MacroList::~MacroList() = default;

bool macroTypeHasOperator(int type)
{
    return type == kMacroTypeBend || type == kMacroTypeRandomise || type == kMacroTypeRefFreqBend ||
           type == kMacroTypeExpandContract || type == kMacroTypePriorityAdjuster;
}

void MacroList::showPage(bool scale, const std::vector<int>& types, int selectedMacro)
{
    const int macroCount = int(types.size());
    if (columns.size() > kValueColumn)
        columns[kValueColumn].tag = scale ? kScaleMacroParamOffset : kGlobalMacroParamOffset;
    // The same page with as many macros keeps its selection and scroll; the
    // rows keep their cells, which follow the macros they show.
    const bool keep = scale == scalePage && macroCount == rowCount;
    // Only another selected macro (or another list of rows) brings its row
    // into sight: a refresh that keeps the selection keeps the user's scroll.
    const bool reveal = !keep || selectedMacro != litRow;
    if (scale != scalePage) markColumnsChanged();
    scalePage = scale;
    setRowCount(macroCount);
    // The same rows of the same types take their texts and values in place:
    // a rebuild ends the press a cell holds (a VALUE fader being dragged),
    // and a record that changed nothing of the rows must not cut it off.
    // Rows that cannot be read now are rebuilt at the next drawing, which
    // waits for the release.
    if (!keep || types != shownTypes)
        rebuild(keep, true);
    else if (!updateRows())
        rebuild(true, false);
    shownTypes = types;
    if (selectedMacro >= 0 && selectedMacro < macroCount) {
        if (!keep || !isRowSelected(selectedMacro)) selectOnly(selectedMacro);
        // Scrolled only when it is out of sight.
        if (reveal) revealRow(selectedMacro);
    }
    currentRow = selectedMacro;
    litRow = selectedMacro;
    for (nTableRow* row : rowViews) {
        const int n = row ? row->getRowNumber() : -1;
        auto* op = n >= 0 && n < macroCount ? dynamic_cast<nCanDisable*>(row->getCell(kOperatorColumn)) : nullptr;
        // A bypassed macro keeps its operator: it is the macro's own.
        if (op) op->setDisabled(!macroTypeHasOperator(types[size_t(n)]));
    }
}

std::vector<int> MacroList::selectedMacros() const
{
    std::vector<int> rows;
    for (int r = 0; r < rowCount; ++r)
        if (isRowSelected(r)) rows.push_back(r);
    return rows;
}

void MacroList::followValues(uint64_t parameterWrites, const std::function<float(int parameter)>& valueOf)
{
    // The values shown move only with a parameter write or a row made or
    // filled again; the count was read before the values are.
    if (!rowsFilledSinceFollow && parameterWrites == writesFollowed) return;
    rowsFilledSinceFollow = false;
    writesFollowed = parameterWrites;
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rowViews) {
        const int n = row ? row->getRowNumber() : -1;
        auto* cell = n >= 0 && n < rowCount ? dynamic_cast<CControl*>(row->getCell(kValueColumn)) : nullptr;
        if (!cell) continue;
        const float value = valueOf(int(cell->getTag()));
        // A fader draws the value set back, not the one its drag holds: it
        // follows a drag only by the value the engine applied.
        auto* fader = dynamic_cast<nFader*>(cell);
        if (value == (fader ? fader->getShownValue() : cell->getValue())) continue;
        row->setCellValue(cell->getTag(), value);
        cell->invalid();
    }
}

int macroLearnBlinkRow(int learnTarget, int64_t now)
{
    if (learnTarget < 0 || (now / 500) % 2 == 0) return -1;
    return learnTarget % kMacroLearnKindStride;
}

void MacroList::markLearnRow(int rowIndex)
{
    // Rows built since the last mark take it too; only changed rows redraw.
    // A row whose cells already show the mark is passed over, and with no
    // blink now nor at the last mark no row can show one.
    if (rowIndex < 0 && learnRowMarked < 0) return;
    learnRowMarked = rowIndex;
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rowViews) {
        if (!row) continue;
        const bool on = rowIndex >= 0 && macroRow(row->getRowNumber(), scalePage) == rowIndex;
        auto* listRow = static_cast<MacroListRow*>(row);  // every row is made by createRow
        if (listRow->learnMarked() == on) continue;
        listRow->setLearnMarked(on);
        bool changed = false;
        for (size_t c = 0; c < row->getCellCount(); ++c)
            if (auto* learnable = dynamic_cast<nCanMIDILearn*>(row->getCell(c));
                learnable && learnable->isMIDILearn() != on) {
                learnable->setMIDILearn(on);
                changed = true;
            }
        if (changed) row->invalid();
    }
}

void MacroList::setBuildingRow(int row)
{
    // The engine's texts of the cells being made or set name this macro.
    nTable::setBuildingRow(row);
    link.setContextRow(EditorLink::ContextTable::macroList, row);
    if (row >= 0) rowsFilledSinceFollow = true;
}

nTableRow* MacroList::createRow(const CRect& rect, long tag, int row)
{
    return new MacroListRow(rect, frame, tag, listener, editor, rowHeight, cellInset, *this, font, row);
}

float MacroList::normalisedOf(int parameter, float plain)
{
    return context().edits.page.plug.toNormalised(parameter, plain);
}

void MacroList::prepareRowMenu()
{
    buildMacroRowMenu(rowActions, context(), contextRow, selectedMacros(), copiedMacro);
}

void MacroList::prepareAddRowMenu() { buildMacroAddMenu(addActions, context()); }

void MacroList::openCellMenu(int macro, int column, const CPoint& where)
{
    contextRow = macro;
    MenuActions& menu = column == kTypeColumn ? typeActions : midiActions;
    if (column == kTypeColumn)
        buildMacroTypeMenu(menu, context(), macro);
    else
        buildMacroMidiMenu(menu, context(), macro);
    if (menu.root()->getNbEntries() > 0) openMenu(menu.root(), where);
}

void MacroList::valueChanged(CControl* control)
{
    for (MenuActions* menu : {&typeActions, &midiActions, &rowActions, &addActions})
        if (menu->runChoice(control)) break;
    nTable::valueChanged(control);
}

bool MacroList::cellAt(const CPoint& where, int& row, int& column) const
{
    CView* view = getCellViewAt(where);
    if (!view) return false;
    for (nTableRow* r : rowViews)
        for (size_t c = 0; r && c < r->getCellCount(); ++c)
            if (r->getCell(c) == view) {
                row = r->getRowNumber();
                column = static_cast<int>(c);
                return true;
            }
    return false;
}

CMouseEventResult MacroList::onMouseDown(CPoint& where, int32_t buttons)
{
    pendingClickRow = -1;  // pending only from its own press to its own release
    // While the rows are made anew no press reaches them, nor selects, nor
    // opens a menu; a refresh under way ends before the press goes on.
    if (refreshing.isSet()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    {
        std::lock_guard<PlugBaseMutex> wait(*this);
    }
    // Alt on a scroll bar brings the selected macro's row into view (a
    // toggled or ranged row is not the macro the settings show).
    if ((buttons & kAlt) && barAt(where) != Bar::none) {
        if (litRow >= 0) makeRowVisible(litRow);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    int row = -1, column = -1;
    const bool onCell = cellAt(where, row, column);
    // Between the cells (around a fader, under the cells, right of OP) the
    // press is on the row all the same.
    if (!onCell) row = rowNumberAt(where);
    const bool onRow = row >= 0;
    const bool contextClick = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    if (onRow && contextClick) {
        // The row menu's macro becomes the one the settings show.
        if (!isRowSelected(row)) selectOnly(row);
        currentRow = row;
        rowPressed(macroRow(row, scalePage));
        return nTable::onMouseDown(where, buttons);
    }
    // The table's toggle and range modifiers only select, on these cells too;
    // a range needs a selection to start from, else the press is plain.
    const bool selectsOnly = (buttons & resetModifier) || ((buttons & fineModifier) && !selectedMacros().empty());
    if (onCell && (column == kTypeColumn || column == kMidiColumn) && !selectsOnly) {
        selectOnly(row);
        currentRow = row;
        // The editor hears of the macro first: a bypassed one stays selected.
        rowPressed(macroRow(row, scalePage));
        if (column == kTypeColumn && (buttons & kAlt)) {
            context().edits.toggleBypass(row);
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        openCellMenu(row, column, where);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (onRow) clickedMacro = row;
    if (onCell && column == kValueColumn && (buttons & kLButton)) return pressValueCell(where, buttons, row);
    const CMouseEventResult result = nTable::onMouseDown(where, buttons);
    // A plain press on a selected row waits for its release, unless no cell
    // keeps it: then the row is selected alone now.
    if (pendingClickRow == row && result == kMouseEventNotHandled) {
        selectOnly(row);
        pendingClickRow = -1;
    }
    // A toggle or a range only changes the selection: the settings keep their
    // macro. A row still pending tells the editor at the release.
    if (onRow && isRowSelected(row) && !selectsOnly && pendingClickRow != row) {
        currentRow = row;
        rowPressed(macroRow(row, scalePage));
    }
    return result;
}

int MacroList::rowNumberAt(const CPoint& where) const
{
    const nTableRow* view = barAt(where) == Bar::none ? rowAt(toChild(where)) : nullptr;
    return view ? view->getRowNumber() : -1;
}

void MacroList::rowDoubleClicked(int row) { context().edits.toggleBypass(row); }

CMouseEventResult MacroList::pressValueCell(CPoint& where, int32_t buttons, int row)
{
    noteMenuClosed();
    lastMousePoint = where;
    if (keyboardEnabled && frame) frame->setFocusView(this);
    // The press selects as a plain click (the cell keeps Shift and Control
    // for its fine drag and its reset). The editor's refresh of the list for
    // another macro takes a held press from its cell, so it never comes while
    // the cell holds one: a row not yet selected is selected alone and the
    // editor hears of its macro before the cell takes the press; a selected
    // row waits for the release (onMouseUp), unless a value the press moves
    // gives it up: a drag moves every selected row and keeps them selected.
    if (isRowSelected(row)) {
        pendingClickRow = row;
    } else {
        selectOnly(row);
        currentRow = row;
        rowPressed(macroRow(row, scalePage));
    }
    // Scrolled into view, the row may have left the pointer: no cell takes it.
    int now = -1, column = -1;
    if (!cellAt(where, now, column) || now != row || column != kValueColumn)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // A press the cell does not keep has no release to settle its row: the
    // row still pending (a value the press moved gives it up) is selected
    // alone and the editor hears of it now.
    const CMouseEventResult result = nScrollBox::onMouseDown(where, buttons);
    pressHeld = mouseDownView != nullptr;
    if (result != kMouseEventHandled && pendingClickRow == row) {
        pendingClickRow = -1;
        selectOnly(row);
        rowPressed(macroRow(row, scalePage));
    }
    return result;
}

void MacroList::drawRect(CDrawContext* context, const CRect& updateRect)
{
    nTable::drawRect(context, updateRect);
    const bool dirty = rowColoursDirty.take();
    if (!dirty && litRow == colouredRow) return;
    std::lock_guard<PlugBaseMutex> guard(*this);
    colouredRow = litRow;
    // Every row is made by createRow.
    for (nTableRow* row : rowViews)
        if (row) static_cast<MacroListRow*>(row)->lightShownCells(row->getRowNumber() == litRow);
}

CMouseEventResult MacroList::onMouseUp(CPoint& where, int32_t buttons)
{
    clickedMacro = -1;
    // A pending row is selected alone at the release and the editor hears
    // of it once the cells have taken the release.
    const int pending = barAt(where) == Bar::none ? pendingClickRow : -1;
    const CMouseEventResult result = nTable::onMouseUp(where, buttons);
    if (pending >= 0) rowPressed(macroRow(pending, scalePage));
    return result;
}

int32_t MacroList::onDragEnter(CDragContainer* drag, const CPoint&)
{
    dropAccepted = draggedTableRows(drag, context().edits.page.plug).has_value();
    if (dropAccepted) tellEditor(kGUIMacroListHighlight, 1.0f);
    return dropAccepted ? kDropCopy : kDropRefused;
}

void MacroList::onDragLeave(CDragContainer*, const CPoint&)
{
    dropAccepted = false;
    tellEditor(kGUIMacroListHighlight, 0.0f);
}

int32_t MacroList::onDragMove(CDragContainer*, const CPoint&) { return dropAccepted ? kDropCopy : kDropRefused; }

bool MacroList::onDrop(CDragContainer* drag, const CPoint&)
{
    if (!dropAccepted) return false;
    dropAccepted = false;
    tellEditor(kGUIMacroListHighlight, 0.0f);
    const auto rows = draggedTableRows(drag, context().edits.page.plug);
    if (!rows || rows->empty()) return false;
    // The tuning table makes the macro from its own selected rows; with Alt
    // held the macro switches between the steps instead of bending them.
    const bool asSwitch = drag->getModifiers() & kAlt;
    tellEditor(asSwitch ? kCreateSwitchMacroCommand : kCreateBendMacroCommand, scalePage ? 1.0f : 0.0f);
    return true;
}

CView* makeMacroListContainer(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                              VGEditor* editor, EditorLink& link, std::function<MacroListMenuContext&()> context,
                              std::function<void(int row)> rowPressed,
                              std::function<void(int tag, float value)> tellEditor, MacroList*& made)
{
    const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");
    auto* box = new nTableContainer(rect, frame, -1, listener, font, 25, 4, 0xff402e16);
    const CRect inner(0, 25, rect.width(), rect.height());
    auto* list = new MacroList(inner, frame, tag, listener, editor, font, link, std::move(context),
                               std::move(rowPressed), std::move(tellEditor));
    box->setTable(list);
    box->addView(list);
    addColumns(*box, columnsOf(TableBox::macroList));
    made = list;
    return box;
}

}  // namespace rareri
