// The scale list's menus: the row menu, the insert menus with their preset
// lists, the file menu, and what each choice does.
#include "master/editor/ScaleList/ScaleList.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/Folders.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/editor/ScaleList/ScaleListRecords.h"
#include "master/editor/ScaleList/ScaleMenus.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"

#include <mutex>

namespace rareri {

namespace {

constexpr const char* kAlertTitle = "Orvix Rareri";
// The extensions whose files the insert menus list as presets.
const std::vector<std::string> kPresetExtensions = {"VaveviDudir", "scl", "tun"};

// rfind starting at position 0 matches only at the start of text. Because "Save files..." also
// starts with "Save file", rowMenuAction tests the longer prefix first.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// A single folder shared by every ScaleList in the process. It stays empty until the first
// successful file load sets it.
std::string& ScaleList::importFolder()
{
    static std::string folder;
    return folder;
}

COptionMenu* ScaleList::getInsertAtEndMenu() const { return endMenu; }

// Entry 0 is "Free", entry 1 is the separator, and creator c sits at entry c + 2. creatorAction
// and insertAction rely on this layout.
void ScaleList::fillCreatorMenu(COptionMenu* menu)
{
    menu->addEntry("Free");
    menu->addSeparator();
    ScaleCreators& creators = plug.scaleCreators();
    for (int c = 0; c < creators.creatorCount(); ++c) menu->addEntry(creators.creatorName(c).c_str());
}

void ScaleList::creatorAction(int item)
{
    // Item 1 is the separator, so choosing it does nothing.
    if (menuRow < 0 || menuRow >= plug.scaleCount() || item == 1) return;
    bool creatorMode = false;
    int creator = -1;
    {
        ScaleHandle& scale = plug.scaleAt(menuRow);
        std::lock_guard<Scale> lock(*scale);
        creatorMode = scale->scaleCache != nullptr;
        creator = scale->creatorIndex;
    }
    // "Free" leaves creator mode only if the scale is in it.
    if (item == 0) {
        if (!creatorMode) return;
        auto leave = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kExitScaleCreatorOk, menuRow, -1);
        leave->update = true;
        plug.postEntry(std::move(leave));
        return;
    }
    // Choosing the creator already in use does nothing. Otherwise, a scale outside creator mode
    // first gets an adjuster update request, then one group that enters creator mode and selects
    // the creator.
    const int chosen = item - 2;
    if (creatorMode && creator == chosen) return;
    auto group = std::make_unique<EDLGroupEntry>();
    if (!creatorMode) {
        plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
        auto enter = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, menuRow, -1);
        enter->update = true;
        group->children.push_back(std::move(enter));
    }
    auto select = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, menuRow, chosen);
    select->update = true;
    group->children.push_back(std::move(select));
    plug.postEntry(std::move(group));
}

// The layout is fixed: 0 "New", 1 "Load files...", 2 "Copy of", 3 the separator, then the presets.
// Each preset's path is stored under its (menu, index) key. When no preset is added, the separator
// at 3 is removed.
void ScaleList::buildInsertMenu(COptionMenu* menu, int32_t presetTag, int32_t newTag, int32_t copyTag,
                                PresetFiles& files)
{
    menu->removeAllEntry();
    auto* fresh = new COptionMenu(CRect(), this, newTag);
    fillCreatorMenu(fresh);
    menu->addEntry(fresh, "New");
    fresh->forget();
    menu->addEntry("Load files...");
    auto* copies = new COptionMenu(CRect(), this, copyTag);
    // Entries are numbered from 1 for display, but entry i is scale i, which insertAction passes
    // on as the scale to copy.
    for (int i = 0; i < plug.scaleCount(); ++i) {
        ScaleHandle& scale = plug.scaleAt(i);
        std::lock_guard<Scale> lock(*scale);
        copies->addEntry((std::to_string(i + 1) + " : " + scale->definition.name).c_str());
    }
    menu->addEntry(copies, "Copy of");
    copies->forget();
    menu->addSeparator();
    const int before = menu->getNbEntries();
    if (auto* owner = dynamic_cast<VaneEd*>(editor))
        owner->fillPresetMenu(menu, presetTag, kPresetExtensions, "Scales", this, true,
                              [&files](COptionMenu* into, int32_t index, const std::string& path) {
                                  files[{into, index}] = path;
                              });
    if (menu->getNbEntries() == before) menu->removeEntry(3);
}

void ScaleList::prepareAddRowMenu()
{
    // Setting menuRow to the row count makes every insert from this menu append at the end.
    menuRow = rowCount;
    endPresetFiles.clear();
    buildInsertMenu(endMenu, kInsertAtEndPresets, kNewAtEndMenu, kCopyAtEndMenu, endPresetFiles);
}

void ScaleList::prepareRowMenu()
{
    // The entries depend on the number of selected rows. Insert, Load, single Save and Rename
    // appear only with exactly one selected row. Delete appears only while the list has at least
    // two rows.
    menuRow = contextRow;
    rowMenuView->removeAllEntry();
    rowPresetFiles.clear();
    const int n = countSelectedRows();
    if (n == 0) return;
    if (n == 1) {
        auto* insert = new COptionMenu(CRect(), this, kInsertHolderMenu);
        auto* above = new CPresetSubMenu(CRect(), this, kInsertAboveMenu);
        auto* below = new CPresetSubMenu(CRect(), this, kInsertBelowMenu);
        // Both sub-menus share one map; their different menu pointers keep the keys apart.
        buildInsertMenu(above, kInsertAbovePresets, kNewAboveMenu, kCopyAboveMenu, rowPresetFiles);
        buildInsertMenu(below, kInsertBelowPresets, kNewBelowMenu, kCopyBelowMenu, rowPresetFiles);
        insert->addEntry(above, "Above");
        insert->addEntry(below, "Below");
        above->forget();
        below->forget();
        rowMenuView->addEntry(insert, "Insert");
        insert->forget();
    }
    if (rowCount >= 2) rowMenuView->addEntry("Delete");
    if (n == 1) {
        rowMenuView->addEntry("Load file...");
        rowMenuView->addEntry("Save file...");
    } else {
        rowMenuView->addEntry("Save files...");
    }
    auto* exports = new COptionMenu(CRect(), this, n == 1 ? kExportOneMenu : kExportSeveralMenu);
    for (const char* item : {"Tun...", "Scl...", "Scl+Kbm..."}) exports->addEntry(item);
    rowMenuView->addEntry(exports, "Export");
    exports->forget();
    rowMenuView->addEntry("Bulk export");
    COptionMenu* mapping = buildApplyMappingMenu();
    rowMenuView->addEntry(mapping, "Apply mapping");
    mapping->forget();
    if (n == 1) rowMenuView->addEntry("Rename...");
}

// For example, with menuRow 2, "Above" inserts at 2 and "Below" at 3. The end menu's menuRow is
// the row count.
int ScaleList::targetOf(int32_t menuTag) const
{
    switch (menuTag) {
        case kInsertBelowMenu:
        case kInsertBelowPresets:
        case kNewBelowMenu:
        case kCopyBelowMenu: return menuRow + 1;
        default: return menuRow;
    }
}

void ScaleList::valueChanged(CControl* control)
{
    nTable::valueChanged(control);
    auto* top = dynamic_cast<COptionMenu*>(control);
    if (!top) return;
    // A refresh is running: the choice is dropped.
    if (!tryLock()) return;
    unlock();
    int index = -1;
    // The choice is dispatched by the tag of the sub-menu actually chosen, with index counted
    // within that sub-menu.
    COptionMenu* menu = top->getLastItemMenu(index);
    if (!menu || index < 0) return;
    const int32_t menuTag = menu->getTag();
    const COptionMenu::Entry* item = menu->getEntry(index);
    const std::string title = item ? item->title : std::string();
    switch (menuTag) {
        case kRowMenu: rowMenuAction(title); break;
        case kExportOneMenu: exportAction(false, index); break;
        case kExportSeveralMenu: exportAction(true, index); break;
        case kCreatorMenu: creatorAction(index); break;
        case kApplyMappingMenu:
        case kMappingPresetFolders: mappingAction(menuTag, menu, index); break;
        case kScaleListFileMenu:
        case kScaleListMenuExport: send(menuTag, float(index)); break;
        default:
            // Tags from kMapChromaticMenu through kLastMappingModeTag belong to the mapping-mode
            // menus.
            if (menuTag >= kMapChromaticMenu && menuTag <= kLastMappingModeTag)
                mappingAction(menuTag, menu, index);
            else
                insertAction(menuTag, menu, index);
            break;
    }
}

void ScaleList::insertAction(int32_t menuTag, COptionMenu* menu, int index)
{
    const int target = targetOf(menuTag);
    switch (menuTag) {
        case kInsertAtEndMenu:
        case kInsertAboveMenu:
        case kInsertBelowMenu:
            // Index 1 is "Load files..." and indices 3 and above are presets, following
            // buildInsertMenu's layout.
            if (index == 1) loadFilesAt(target);
            if (index >= 3) insertPreset(menu, index, target);
            return;
        case kInsertAtEndPresets:
        case kInsertAbovePresets:
        case kInsertBelowPresets: insertPreset(menu, index, target); return;
        case kNewAtEndMenu:
        case kNewAboveMenu:
        case kNewBelowMenu: {
            // Index 1 is the separator. Index 0 ("Free") inserts a default scale with a = -1, and
            // index i >= 2 inserts one built by creator i - 2.
            if (index == 1) return;
            auto fresh = std::make_unique<ScaleListEDLEntry>(index == 0 ? ScaleListEDLEntry::kInsertDefault
                                                                        : ScaleListEDLEntry::kInsertDefaultCreator);
            fresh->scale = target;
            fresh->a = index == 0 ? -1 : index - 2;
            sendEntry(std::move(fresh));
            return;
        }
        case kCopyAtEndMenu:
        case kCopyAboveMenu:
        case kCopyBelowMenu: sendEntry(makeCopiesRecord(plug, {index}, target)); return;
        default: return;
    }
}

// The preset's path comes from whichever map recorded the entry when the menu was built.
void ScaleList::insertPreset(COptionMenu* menu, int index, int target)
{
    // A preset is read from the file its entry was listed from.
    for (const PresetFiles* files : {&endPresetFiles, &rowPresetFiles}) {
        const auto found = files->find({menu, index});
        if (found == files->end()) continue;
        sendEntry(makeInsertFilesRecord(plug, {found->second}, target));
        return;
    }
}

void ScaleList::loadFilesAt(int target)
{
    std::string& start = importFolder();
    if (start.empty() && presetsFolder) start = folderWithSlash(presetsFolder());
    // The start folder is the remembered import folder, or else the presets folder with a trailing
    // slash.
    openFilesDialog(
        frame, "Select files to import", start.c_str(),
        [this, target](const std::vector<std::string>& paths) {
            // Every path is checked before anything is inserted, so one bad path drops the whole
            // batch after a single alert.
            for (const std::string& path : paths) {
                if (!pathWithinLimits(path)) {
                    Alerts::post(kAlertTitle, "Load error: a file name or path is too long to open.");
                    return;
                }
                if (!isScaleFilePath(path)) {
                    Alerts::post(kAlertTitle, "Load error: one or more file types not recognised.");
                    return;
                }
            }
            // The folder of the first path becomes the start for the next load.
            importFolder() = directoryOfPath(paths.front());
            sendEntry(makeInsertFilesRecord(plug, paths, target));
        },
        scaleFileExtensions());
}

void ScaleList::rowMenuAction(const std::string& title)
{
    const std::vector<int32_t> selected = selectedRows();
    const bool several = selected.size() >= 2;
    if (startsWith(title, "Delete")) {
        // With several rows selected, all of them are removed, but if every scale is selected the
        // first is spared, so the list never empties. For example, with 3 scales all selected,
        // rows 1 and 2 are removed.
        std::vector<int32_t> rows = several ? selected : std::vector<int32_t>{menuRow};
        if (several && int(rows.size()) == plug.scaleCount()) rows.erase(rows.begin());
        auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
        remove->indices = std::move(rows);
        sendEntry(std::move(remove));
    } else if (startsWith(title, "Load")) {
        send(kScaleListMenuImport, float(menuRow));
    } else if (startsWith(title, "Rename")) {
        if (auto* row = dynamic_cast<ScaleListRow*>(viewOfRow(menuRow))) row->beginRename();
    } else if (startsWith(title, "Save files")) {
        send(kSaveSelectedScales, 0);
    } else if (startsWith(title, "Save file")) {
        send(kSaveScale, float(menuRow));
    } else if (startsWith(title, "Bulk")) {
        // Bulk export runs only when the "ExportLocations" preference exists.
        if (auto locations = rareriPreferences().findValue("ExportLocations"))
            bulkExport(locations.get(), scalesOfRows(several ? selected : std::vector<int32_t>{menuRow}));
    }
}

void ScaleList::exportAction(bool several, int item)
{
    // Items 0, 1 and 2 are Tun, Scl and Scl+Kbm, passed on as ExportFormat(item).
    if (!frame || item < 0 || item > 2) return;
    if (several) {
        // Starts at the user's documents every time and leaves the remembered
        // export folders alone: a one-off batch does not move where the next
        // single export starts.
        selectFoldersDialog(frame, "Choose destination", folderWithSlash(documentsFolder()).c_str(),
                            [frame = frame, scales = snapshotsOf(scalesOfRows(selectedRows())),
                             item](const std::vector<std::string>& folders) {
                                writeExportAsking(
                                    frame, planExport(folders.front(), scalesOf(scales), ExportFormat(item)), scales);
                            });
        return;
    }
    if (menuRow >= 0 && menuRow < plug.scaleCount()) exportScaleWithDialog(frame, *plug.scaleAt(menuRow), item);
}

}  // namespace rareri
