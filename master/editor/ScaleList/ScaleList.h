#pragma once
// The scale list: one row per scale of the engine (at most 128) with its
// number, type, name and step count. A click makes a scale the active one;
// the row menu and the insert menus add, copy, delete, load, save and export
// scales; rows drag out as scale files (and as "scalelist" data that only
// this list takes back, to move or, with Alt, copy them), and scale files
// drop in. The list never changes the engine's list itself: it prepares a
// scale-list record and hands it to its listener (the editor) with the tag
// kGUIScaleListEDL, or sends the editor one of its command tags.
//
// Threads: events on the UI thread; drawing where the frame draws. The
// table mutex guards the rows during refreshes, drags and drops.

#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "master/editor/ScaleList/ScaleListDragData.h"
#include "master/engine/MasterEDLEntries.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDIB;
class CPresetSubMenu;

namespace rareri {

class Plug;

// Menu tags owned by the list.
enum ScaleListMenuTag : int32_t {
    kInsertAtEndMenu = 91000,
    kInsertAtEndPresets = 91001,
    kRowMenu = 91002,
    kInsertHolderMenu = 91003,
    kInsertAboveMenu = 91004,
    kInsertAbovePresets = 91005,
    kInsertBelowMenu = 91006,
    kInsertBelowPresets = 91007,
    kExportOneMenu = 91008,
    kExportSeveralMenu = 91009,
    kCreatorMenu = 91010,
    kNewAtEndMenu = 91011,
    kNewAboveMenu = 91012,
    kNewBelowMenu = 91013,
    kCopyAtEndMenu = 91014,
    kCopyAboveMenu = 91015,
    kCopyBelowMenu = 91016,
    kApplyMappingMenu = 91017,
    kMappingPresetFolders = 91018,
    kMappingModeMenu = 91019,
    kMapChromaticMenu = 91020,
    kMapWhiteMenu = 91024,
    kMapBlackMenu = 91028,
    kLastMappingModeTag = 91031,
};

class ScaleList;

// What a drag of rows shows: the scale's name, and for several rows
// "name ... + 2 more".
std::string dragLabel(const std::string& name, int selected);

class ScaleListRow : public nTableRow {
public:
    ScaleListRow(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                 float rowHeight, float cellInset, ScaleList* list, const stbtt_fontinfo* font, int rowNumber);
    void buildCells(long tag) override;
    void updateCells(long tag) override;
    // Keeps the flag only: the text follows the active scale (setRowColours).
    void setSelected(bool state) override;
    // The row of the active scale (current) reads in light grey, the others
    // in their columns' colours.
    void setRowColours(bool current);
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    std::vector<int32_t> getAcceptedDragTypes() override { return {kDragFile, kDragPrivate}; }
    // The row, and a dot in the MORPH cell of the morph scale's row.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void beginRename();
    // The "*" after the name while the scale's steps or mapping differ from
    // what was last loaded or saved; never for a scale the creator builds.
    void updateChangedMark();
    // The drag's picture (null when the text renders to nothing): the
    // row's label for a drag of `selected` rows, light blue on dark grey, at
    // the table cells' text size times the row's drawing scale.
    CDIB* dragBitmap(int selected) const;

private:
    void showScale();
    ScaleList* list;
    // Device pixels per point where the row was last drawn (1 until it is
    // drawn on a context that scales).
    float shownScale = 1.0f;
    CPoint pressedAt;
    bool pressed = false;
};

class ScaleList : public nTable {
public:
    static constexpr int kMaxRows = 128;

    ScaleList(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
              const stbtt_fontinfo* font, Plug& plug);
    ~ScaleList() override;

    // The editor after an engine change: row count, active row, and the rows
    // to select once the rows are rebuilt (none: the selection is kept);
    // reveal scrolls the active row into view when it is out of sight.
    void follow(int count, int active, std::vector<int32_t> selectRows = {}, bool reveal = false);
    int getCurrentRow() const { return activeRow; }
    // The prepared record, handed out once.
    std::unique_ptr<ScaleListEDLEntry> takeEntry();
    std::vector<int32_t> selectedRows() const;
    // The scales of the rows that are still in the list.
    std::vector<Scale*> scalesOfRows(const std::vector<int32_t>& rows) const;
    // Every row's changed mark, under the row mutex; false, and nothing
    // read, while the mutex is busy (the next idle pass tries again).
    bool updateChangedMarks();

    // The file menu of the whole list (tag 533), opened at a point of the
    // frame's coordinates (the pointer on the FILE button).
    void openFileMenu(const CPoint& inFrame);

    nTableRow* createRow(const CRect& rect, long tag, int row) override;
    void refreshRows(bool rebuildCells) override;
    void prepareRowMenu() override;
    void prepareAddRowMenu() override;
    void valueChanged(CControl* control) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    // Only a release that selected the pending row makes it the active one:
    // over a scroll bar or during a refresh the press selects nothing.
    void pendingClickSelected(int row) override;
    // Up, Down, Home and End move the selection as the table does, and the
    // selected scale becomes the active one.
    int32_t onKeyDown(VstKeyCode& key) override;

    // Drag and drop.
    void startDrag(ScaleListRow* row);
    std::vector<int32_t> getAcceptedDragTypes() override { return {kDragFile, kDragPrivate}; }
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    // The drag's rows of this list's "scalelist" data, none when it has none.
    std::optional<std::vector<int32_t>> draggedRows(CDragContainer* drag);

    Plug& getPlug() const { return plug; }
    const ScaleListDragData& getDragData() const { return dragData; }
    COptionMenu* getInsertAtEndMenu() const;
    COptionMenu* getFileMenu() const { return fileMenu; }
    COptionMenu* getCreatorMenu() const { return creatorMenu; }
    // The row menu, as prepareRowMenu() fills it.
    COptionMenu* getRowMenu() const { return rowMenuView; }
    // The creator menu of a row's TYPE cell, as a press on the cell opens it.
    void openCreatorMenu(int row, const CPoint& where);
    // The folder of the scale presets (no '/' at its end), asked at each
    // use: where "Load files..." starts. The insert menus list the scale
    // presets, and "Apply mapping" the keyboard maps, of the machine's and
    // the user's preset folders.
    std::function<std::string()> presetsFolder;
    // The keyboard map of a .kbm file onto each selected scale (rows: the
    // selection as it was when a dialog opened), as one undo step; a map
    // that cannot be read for one of them gives an alert and changes nothing.
    void loadKbmForSelection(const std::string& path, const std::vector<int32_t>& rows);
    void loadKbmForSelection(const std::string& path) { loadKbmForSelection(path, selectedRows()); }
    // A preset mapping (the keyboard-menu tags 601..612) for every selected
    // scale; octaves for the spread mappings.
    void applyPresetMapping(int presetTag, int octaves);
    // The folder the file dialogs start in, kept for the process.
    static std::string& importFolder();
    bool isTypeOf(std::string_view name) const override { return name == "ScaleList" || nTable::isTypeOf(name); }

private:
    void send(int32_t tag, float value);
    // Another row makes its scale active; the active row asks the engine to
    // select it again (a select record).
    void chooseRow(int row);
    void sendEntry(std::unique_ptr<ScaleListEDLEntry> entry);
    // "Free", a separator, then every scale creator.
    void fillCreatorMenu(COptionMenu* menu);
    // The file each preset entry was listed from, by menu and index: an
    // entry's title may stand for more than one file.
    using PresetFiles = std::map<std::pair<const COptionMenu*, int32_t>, std::string>;
    void buildInsertMenu(COptionMenu* menu, int32_t presetTag, int32_t newTag, int32_t copyTag, PresetFiles& files);
    void insertAction(int32_t menuTag, COptionMenu* menu, int index);
    void rowMenuAction(const std::string& title);
    void exportAction(bool several, int item);
    void creatorAction(int item);
    void buildMappingModeMenu();
    COptionMenu* buildApplyMappingMenu();
    void mappingAction(int32_t menuTag, COptionMenu* menu, int index);
    void loadFilesAt(int target);
    void insertPreset(COptionMenu* menu, int index, int target);
    int targetOf(int32_t menuTag) const;
    void markDrop(const CPoint& where, int result);
    // A drag near the top or bottom edge scrolls the list a little.
    void autoScrollNearEdge(const CPoint& where);
    int dropDestination() const;
    // A double click's second press moved onto the row its first press
    // took, where the first press left it.
    void keepDoubleClickOnItsRow(CPoint& where, int32_t buttons);

    Plug& plug;
    ScaleListDragData dragData;
    std::unique_ptr<ScaleListEDLEntry> entry;
    std::vector<int32_t> pendingSelection;
    bool revealActiveRow = false;
    COptionMenu* rowMenuView;
    CPresetSubMenu* endMenu;
    // The preset files of the insert-at-end menu and of the row menu's
    // insert menus, each emptied when its menu is rebuilt.
    PresetFiles endPresetFiles, rowPresetFiles;
    COptionMenu* fileMenu;
    COptionMenu* creatorMenu;
    COptionMenu* mappingModeMenu;
    int activeRow = 0;
    int menuRow = -1;
    // The row the last single press took and its height within the row: a
    // double click acts there, though that press scrolled the row away.
    int firstPressRow = -1;
    CCoord firstPressInRow = 0;
    int dragKind = -1;
    // The scroll position of the latest auto-scroll step of a drag.
    float autoScrollMark = -1;
};

}  // namespace rareri
