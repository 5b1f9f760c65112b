#pragma once
// The scale list's part of the master's editor: the list view and its
// heading (layout name "ScaleListContainer"), the commands of the list and
// of its file menu (load a folder, save all, export all, bulk export, load
// one file into a scale, save scales), the active scale's own menu (load,
// save, export), the list's MIDI menu (how incoming MIDI selects the active
// and the morph scale), and the list following the engine's scales. Every
// change goes to the engine as records.
//
// Threads: UI thread.

#include "Platform/kit/CControlListener.h"
#include "master/editor/EditorArea.h"
#include "master/editor/ScaleInfo/ScaleSelectMenus.h"

class COptionMenu;
class nTableContainer;

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rareri {

class Plug;
class Scale;
class ScaleList;

class ScaleListEDLEntry;

// The rows a scale-list record selects: a select record its listed scales, a
// move the moved scales where they landed; none (the active row) for others.
std::vector<int32_t> rowsSelectedBy(const ScaleListEDLEntry& entry);

class ScaleListArea : public EditorArea, public CControlListener {
public:
    explicit ScaleListArea(PlugEd& editor);

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    void recordApplied(const EDLEntry& entry) override;
    Views shownViews() const override { return {View::scaleList}; }
    void refreshViews(Views stale) override;
    void idle() override;
    // The "#" and MORPH headings show the MIDI-learn marks of the header's
    // Scale and Morph Scale selectors.
    void markLearnHeadings();
    void viewsOpened() override;
    void viewsClosing() override;
    // "ScaleList": {"scroll": the vertical scroll fraction}.
    void readSettings(const cJSON* state) override;
    void writeSettings(cJSON* state) override;
    // Choices of the active scale's menu and of the MIDI menu.
    void valueChanged(CControl* control) override;

    ScaleList* view() const { return list; }

private:
    Plug& plug() const;
    void postListEntry();
    void fileMenuChoice(int item);
    void loadFolder();
    void saveAll();
    void exportAll(int item);
    void importInto(int scale);
    // The chosen file read into the scale at that index.
    void importFileInto(int scale, const std::string& path);
    void saveScaleAs(int scale);
    void saveSelected();
    std::vector<Scale*> allScales() const;
    COptionMenu* addMenu(int tag);
    void openScaleMenu();
    void openListMenu();
    void scaleMenuChoice(int item);
    void saveMenuChoice(int item);
    void saveOverActive();
    // Saves the scale over itself once the worker can be held with no record
    // waiting (one still queued would be missing from the save).
    void savePendingOverActive();

    ScaleSelectMenus select;
    ScaleList* list = nullptr;
    COptionMenu* scaleMenu = nullptr;  // the frame owns both menus
    COptionMenu* listMenu = nullptr;
    nTableContainer* container = nullptr;
    bool morphShown = false;
    int shownMorph = -1;
    bool dirty = true;
    // The changed marks are read again when records came in or a scale's
    // mark inputs were written since (the count then): reading them locks
    // every shown row's scale.
    bool marksStale = true;
    // The scale "Save to active scale" was chosen for, until it is saved.
    std::optional<uint64_t> pendingSave;
    uint64_t markWritesSeen = 0;
    // What the records since the last step ask of the list's next refresh:
    // the rows to select, or the active row alone (none of either: the
    // selection is kept), and whether the active row is scrolled into view.
    std::vector<int32_t> rowsToSelect;
    bool selectActive = false;
    bool revealActive = false;
    int shownCount = -1;
    int shownActive = -1;
    float scroll = 0.0f;
    bool scrollRead = false;    // apply the read scroll when the list exists
    bool scrollHanded = false;  // handed to the list, not drawn yet
};

}  // namespace rareri
