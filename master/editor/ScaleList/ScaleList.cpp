// The scale list view: rows, clicks and refreshes. Menus are in
// ScaleListMenus.cpp, drag and drop in ScaleListDrag.cpp.
#include "master/editor/ScaleList/ScaleList.h"

#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace rareri {

namespace {

// Cell indices within a row, as getCell takes them.
constexpr int kTypeColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kStepsColumn = 3;
constexpr int kMorphColumn = 4;
constexpr uint32_t kMorphMarkerColour = 0xffc6af8b;  // kit word: red 139, green 175, blue 198
// The light grey of the active scale's row; it replaces every column's own colour on that row.
constexpr uint32_t kActiveRowText = textColour(204, 204, 204);
// Text colour (0xAARRGGBB) of the table's drop indicator: red 139, green 175, blue 198.
constexpr uint32_t kDropIndicatorColour = 0xff8bafc6;

}  // namespace

// Row of one scale; the base class builds the cells, and this class adds the step count, the
// changed mark and the active-row colours.
ScaleListRow::ScaleListRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                           float rowHeight, float cellInset, ScaleList* list, const stbtt_fontinfo* font, int rowNumber)
    : nTableRow(rect, frame, tag, listener, editor, rowHeight, cellInset, list, font, rowNumber), list(list)
{
    // The base constructor built the cells without this class's part.
    showScale();
    updateChangedMark();
    // The text colour follows the active scale (list->getCurrentRow()), not the selection.
    setRowColours(getRowNumber() == list->getCurrentRow());
}

void ScaleListRow::setSelected(bool state)
{
    // The list colours its text by the active scale, not by the selection.
    if (selected != state) setDirty(true);
    selected = state;
}

void ScaleListRow::setRowColours(bool current)
{
    const auto& columns = list->getColumns();
    // The loop stops at the shorter of the cells and the column descriptions, so a row with fewer
    // cells is never indexed past its end.
    for (size_t i = 0; i < getCellCount() && i < columns.size(); ++i) {
        const uint32_t colour = current ? kActiveRowText : columns[i].colour;
        if (auto* field = dynamic_cast<CTTText*>(getCell(i))) {
            field->setValueColour(colour);
            // Read-only fields are drawn disabled, so their disabled colour is set too; otherwise
            // the active row's grey would not show in them.
            if (columns[i].readOnly) field->setDisabledColour(colour);
        } else if (auto* label = dynamic_cast<nCellLabel*>(getCell(i))) {
            label->setColour(colour);
        }
    }
}

void ScaleListRow::showScale()
{
    // The STEPS and MORPH cells carry the tags their help texts are under.
    if (auto* morph = dynamic_cast<CControl*>(getCell(kMorphColumn))) morph->setTag(kGUIScaleListMorph);
    auto* steps = dynamic_cast<VaneTextLabel*>(getCell(kStepsColumn));
    if (!steps) return;
    steps->setTag(kGUIScaleListSteps);
    const int row = getRowNumber();
    Plug& plug = list->getPlug();
    // Tags are set even on a row with no scale behind it; only the step text needs a scale.
    if (row >= plug.scaleCount()) return;
    ScaleHandle& scale = plug.scaleAt(row);
    std::lock_guard<Scale> lock(*scale);
    // The step count is definition.octsize, read under the scale's lock.
    steps->setText(std::to_string(scale->definition.octsize).c_str());
}

void ScaleListRow::updateChangedMark()
{
    auto* name = dynamic_cast<CNameTTText*>(getCell(kNameColumn));
    const int row = getRowNumber();
    Plug& plug = list->getPlug();
    if (!name || row >= plug.scaleCount()) return;
    bool changed;
    {
        ScaleHandle& scale = plug.scaleAt(row);
        std::lock_guard<Scale> lock(*scale);
        // A scale with a scaleCache never shows the mark; otherwise the mark shows when the steps
        // or the mapping are modified.
        changed = !scale->scaleCache && (scale->stepsModified || scale->mappingModified);
    }
    // An unchanged mark causes no redraw, so the idle pass that calls this for every row stays
    // cheap.
    if (name->showModifiedMark == changed) return;
    name->showModifiedMark = changed;
    name->invalid();
}

void ScaleListRow::buildCells(long newTag)
{
    // The base class rebuilds the cells without this class's tags, text and colours, so each is
    // applied again after it.
    nTableRow::buildCells(newTag);
    showScale();
    updateChangedMark();
    setRowColours(getRowNumber() == list->getCurrentRow());
}

void ScaleListRow::updateCells(long newTag)
{
    // Like buildCells: the base refresh is followed by this class's step text, mark and colours.
    nTableRow::updateCells(newTag);
    showScale();
    updateChangedMark();
    setRowColours(getRowNumber() == list->getCurrentRow());
}

CMouseEventResult ScaleListRow::onMouseDown(CPoint& where, int32_t buttons)
{
    pressedAt = where;
    pressed = (buttons & kLButton) != 0;
    const CMouseEventResult result = nTableRow::onMouseDown(where, buttons);
    // The press is claimed even when the base ignores it, so the later moves that may start a drag
    // come to this row.
    return result == kMouseEventNotHandled ? kMouseEventHandled : result;
}

CMouseEventResult ScaleListRow::onMouseMoved(CPoint& where, int32_t buttons)
{
    // A drag starts once the pointer moves more than 3 points on either axis with the left button
    // held.
    if (pressed && (buttons & kLButton) &&
        (std::abs(where.x - pressedAt.x) > 3 || std::abs(where.y - pressedAt.y) > 3)) {
        // Clearing pressed makes one press start at most one drag.
        pressed = false;
        list->startDrag(this);
        return kMouseEventHandled;
    }
    return nTableRow::onMouseMoved(where, buttons);
}

void ScaleListRow::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // The drawing scale is recorded for dragBitmap; a context without DrawingHooks leaves the last
    // value.
    if (auto* scaled = dynamic_cast<DrawingHooks*>(context)) shownScale = scaled->getScale();
    nTableRow::drawRect(context, updateRect);
    CView* morph = getCell(kMorphColumn);
    if (!morph || getRowNumber() != list->getPlug().morphIndex.load()) return;
    const CRect& cell = morph->getViewSize();
    // Cell rectangles are relative to the row, so the row's own top-left is added to get the
    // centre; the dot is 6 points across.
    const CCoord x = size.left + (cell.left + cell.right) / 2, y = size.top + (cell.top + cell.bottom) / 2;
    context->setFillColor(colorFromWord(kMorphMarkerColour));
    context->setFrameColor(colorFromWord(kMorphMarkerColour));
    context->drawEllipse(CRect(x - 3, y - 3, x + 3, y + 3), kDrawFilledAndStroked);
}

void ScaleListRow::beginRename()
{
    CView* name = getCell(2);
    if (!name) return;
    CPoint centre((name->getViewSize().left + name->getViewSize().right) / 2,
                  (name->getViewSize().top + name->getViewSize().bottom) / 2);
    // A double click at the centre of the name cell opens its text editing, as a user's double
    // click would.
    name->onMouseDown(centre, kDoubleClick);
}

ScaleList::ScaleList(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                     const stbtt_fontinfo* font, Plug& plug)
    : nTable(rect, frame, tag, listener, editor, 24, 2, font, kMaxRows, true, 3, kDropIndicatorColour, 0xff134816,
             0xff261c10),
      plug(plug), dragData(plug), entry(std::make_unique<ScaleListEDLEntry>()),
      rowMenuView(new COptionMenu(CRect(), this, kRowMenu)),
      endMenu(new CPresetSubMenu(CRect(), this, kInsertAtEndMenu)),
      fileMenu(new COptionMenu(CRect(), this, kScaleListFileMenu)),
      creatorMenu(new COptionMenu(CRect(), this, kCreatorMenu)),
      mappingModeMenu(new COptionMenu(CRect(), this, kMappingModeMenu))
{
    // The menus above are created with the list as their listener, so their choices arrive in
    // valueChanged.
    buildMappingModeMenu();
    fillCreatorMenu(creatorMenu);
    // The add marker carries the tag its help text is under.
    if (nTableInsert* marker = getInsertMarker()) marker->setTag(kGUIScaleListInsert);
    setMargins(8, 2, 8, 2);
    // Scrolled by whole rows: no half row under the heading, and a saved
    // position comes back where it was.
    setScrollStepY(rowHeight);
    // Keys reach the table so that Up, Down, Home and End move the selection (see onKeyDown).
    setKeyboardEnabled(true);
    setRowMenu(rowMenuView);
    setAddRowMenu(endMenu);
    fileMenu->addEntry("Load folder...");
    fileMenu->addEntry("Save all...");
    auto* exportAll = new COptionMenu(CRect(), this, kScaleListMenuExport);
    for (const char* item : {"Tun...", "Scl...", "Scl+Kbm..."}) exportAll->addEntry(item);
    fileMenu->addEntry(exportAll, "Export all");
    // The file menu keeps the submenu it was given; this drops the reference that new created.
    exportAll->forget();
    fileMenu->addEntry("Bulk export all");
    const int active = plug.activeIndex.load();
    // The starting active scale is also the only selected row.
    follow(plug.scaleCount(), active, {active});
}

ScaleList::~ScaleList()
{
    // Releases the three menus created in the constructor that were not handed to setRowMenu or
    // setAddRowMenu.
    fileMenu->forget();
    creatorMenu->forget();
    mappingModeMenu->forget();
}

void ScaleList::send(int32_t tag, float value)
{
    // Without a listener nothing is sent.
    if (!listener) return;
    // A temporary control carrying the tag and value stands in as the sender, so the listener
    // reads both as from any control.
    CTagUpdate update(CRect(), nullptr, tag);
    update.setValue(value);
    listener->valueChanged(&update);
}

void ScaleList::sendEntry(std::unique_ptr<ScaleListEDLEntry> prepared)
{
    if (!prepared) return;
    // The record is stored before the notice, so a listener that calls takeEntry on
    // kGUIScaleListEDL finds it; a null record sends nothing.
    entry = std::move(prepared);
    send(kGUIScaleListEDL, 0);
}

std::unique_ptr<ScaleListEDLEntry> ScaleList::takeEntry()
{
    auto taken = std::move(entry);
    // An empty record replaces the one taken, so entry is never null and a second take gets an
    // empty one.
    entry = std::make_unique<ScaleListEDLEntry>();
    return taken;
}

void ScaleList::follow(int count, int active, std::vector<int32_t> selectRows, bool reveal)
{
    // Count 3 with active 7 gives 2; count 0 gives 0 for any active value.
    activeRow = std::clamp(active, 0, std::max(0, count - 1));
    // The request is OR-ed in, so a later follow without reveal before the refresh does not cancel
    // an earlier one.
    revealActiveRow = revealActiveRow || reveal;
    // Without rows to select the selection stays as it is (a multiple one
    // made for an export or a removal too); the rows re-read their cells
    // and the active row's mark.
    pendingSelection = std::move(selectRows);
    setRowCount(count);
    // The list stays where it was scrolled (a click on a row, an added
    // scale): it does not jump back to its top.
    rebuild(true, false);
}

void ScaleList::refreshRows(bool rebuildCells)
{
    nTable::refreshRows(rebuildCells);
    // The scroll to the active row happens after the base refresh, once the row views exist for
    // the new count.
    if (revealActiveRow && !isRowVisible(activeRow))
        if (nTableRow* view = viewOfRow(activeRow)) scrollToViewY(view);
    revealActiveRow = false;
    if (pendingSelection.empty() || rowCount == 0) return;
    // The refresh runs under the table mutex: the selection is set directly.
    std::sort(pendingSelection.begin(), pendingSelection.end());
    selectionOrder.clear();
    for (int r = 0; r < rowCount; ++r) {
        const bool on = std::binary_search(pendingSelection.begin(), pendingSelection.end(), r);
        setBit(r, on);
        if (nTableRow* view = viewOfRow(r)) view->setSelected(on);
        if (on) {
            selectionOrder.push_back(r);
            currentRow = r;
        }
    }
    pendingSelection.clear();
}

nTableRow* ScaleList::createRow(const CRect& rect, long tag, int row)
{
    // Every row view the table makes is a ScaleListRow, which the casts in this file depend on.
    return new ScaleListRow(rect, frame, tag, this, editor, rowHeight, cellInset, this, font, row);
}

bool ScaleList::updateChangedMarks()
{
    // tryLock makes the idle pass skip a busy table instead of waiting for the mutex.
    if (!tryLock()) return false;
    for (nTableRow* row : rowViews)
        if (auto* scaleRow = dynamic_cast<ScaleListRow*>(row)) scaleRow->updateChangedMark();
    unlock();
    return true;
}

std::vector<int32_t> ScaleList::selectedRows() const
{
    std::vector<int32_t> rows;
    for (int r = 0; r < rowCount; ++r)
        if (isRowSelected(r)) rows.push_back(r);
    return rows;
}

std::vector<Scale*> ScaleList::scalesOfRows(const std::vector<int32_t>& rows) const
{
    std::vector<Scale*> scales;
    for (int32_t r : rows)
        if (r >= 0 && r < plug.scaleCount()) scales.push_back(plug.scaleAt(r).get());
    return scales;
}

void ScaleList::keepDoubleClickOnItsRow(CPoint& where, int32_t buttons)
{
    const CPoint local = toChild(where);
    const bool onRows = barAt(where) == Bar::none;
    nTableRow* under = onRows ? rowAt(local) : nullptr;
    if (!(buttons & kDoubleClick)) {
        // A single press records its row (-1 off the rows) and its height within that row for a
        // following double click.
        firstPressRow = under ? under->getRowNumber() : -1;
        firstPressInRow = under ? local.y - under->getViewSize().top : 0;
        return;
    }
    // The first press made a partly shown row active, which scrolled it
    // into view: the second press goes where that row is now.
    const int first = std::exchange(firstPressRow, -1);
    const bool moved = onRows && first >= 0 && (!under || under->getRowNumber() != first);
    if (nTableRow* row = moved ? viewOfRow(first) : nullptr)
        where.y += row->getViewSize().top + firstPressInRow - local.y;
}

CMouseEventResult ScaleList::onMouseDown(CPoint& where, int32_t buttons)
{
    keepDoubleClickOnItsRow(where, buttons);
    // Alt on a scroll bar brings the active scale's row into view.
    if ((buttons & kAlt) && barAt(where) != Bar::none && !refreshing.isSet()) {
        makeRowVisible(activeRow);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Only the context click and the table's own toggle and range modifiers
    // make a press other than plain: Alt (unless the preference made it the
    // toggle) picks and activates like a bare click.
    const bool plain = (buttons & kLButton) && !(buttons & (kRButton | kApple | resetModifier | fineModifier));
    // Only a plain press on the rows is handled as a row click; presses on the scroll bars and
    // presses with other modifiers go straight to the table.
    nTableRow* row = plain && barAt(where) == Bar::none ? rowAt(toChild(where)) : nullptr;
    // A selected row waits for the release (it may start a drag).
    const bool wasSelected = row && isRowSelected(row->getRowNumber());
    if (row) {
        const CPoint local = toChild(where);
        const CPoint inRow(local.x - row->getViewSize().left, local.y - row->getViewSize().top);
        // A press in the TYPE cell opens the creator menu and never reaches the table's selection
        // handling.
        if (CView* type = row->getCell(kTypeColumn); type && type->getViewSize().pointInside(inRow)) {
            openCreatorMenu(row->getRowNumber(), where);
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if (CView* morph = row->getCell(kMorphColumn); morph && morph->getViewSize().pointInside(inRow)) {
            if (auto* vane = dynamic_cast<VaneEd*>(getEditor()))
                vane->setPlainValueGrouped(kParamMorphScale, float(row->getRowNumber()));
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    const CMouseEventResult result = nTable::onMouseDown(where, buttons);
    // An unselected row becomes active at once; a selected one waits for pendingClickSelected on
    // release, so a drag of the selection does not change the active scale.
    if (!row || wasSelected) return result;
    chooseRow(row->getRowNumber());
    return result;
}

void ScaleList::chooseRow(int row)
{
    if (row != activeRow) {
        activeRow = row;
        // The list tag carries the row number as its value.
        send(int32_t(tag), float(row));
        return;
    }
    auto select = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kSelect);
    // A click on the already active row asks the engine to select that scale again, as a select
    // record.
    select->indices = {row};
    sendEntry(std::move(select));
}

void ScaleList::pendingClickSelected(int row)
{
    // Unlike chooseRow, the already active row sends nothing.
    if (row == activeRow) return;
    activeRow = row;
    send(int32_t(tag), float(row));
}

int32_t ScaleList::onKeyDown(VstKeyCode& key)
{
    const int32_t handled = nTable::onKeyDown(key);
    const bool moves = key.virt == VKEY_UP || key.virt == VKEY_DOWN || key.virt == VKEY_HOME || key.virt == VKEY_END;
    // Only a move that the table handled and that did not use Shift (which extends the selection)
    // changes the active scale.
    if (handled != 1 || !moves || key.modifier == MODIFIER_SHIFT) return handled;
    const std::vector<int32_t> rows = selectedRows();
    // The first selected row becomes the active scale.
    if (!rows.empty()) chooseRow(rows.front());
    return handled;
}

void ScaleList::openCreatorMenu(int row, const CPoint& where)
{
    if (row != activeRow) {
        activeRow = row;
        // A change of active row is sent before the menu opens, so the engine already has that
        // scale active.
        send(int32_t(tag), float(row));
    }
    selectOnly(row);
    // menuRow tells creatorAction which row the menu was opened for.
    menuRow = row;
    popupMenu(creatorMenu, where);
}

void ScaleList::openFileMenu(const CPoint& inFrame)
{
    // The point is converted from frame to list coordinates; without a frame no menu opens.
    if (frame) popupMenu(fileMenu, frameToLocal(inFrame));
}

}  // namespace rareri
