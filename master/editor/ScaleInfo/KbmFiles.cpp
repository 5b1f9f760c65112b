/*
 * Handles keyboard-map files for the scale information panel: the file menu, the import and export
 * dialogs, and the records an import becomes. fillMenu rebuilds the menu and records each preset's
 * path, keyed by its menu and entry index. choose routes a picked entry either to a dialog or to
 * import with that path. import reads the file against the target scale's step count. It then
 * posts an adjuster update request, followed by one group that holds any clearing of an automatic
 * mapping, any unlink, and the map itself. One folder, shared by every instance in the process,
 * remembers where the last map was chosen.
 */
#include "master/editor/ScaleInfo/KbmFiles.h"

#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Platform/os/FileNames.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "libTun/KbmMapping.h"
#include "master/editor/ScaleInfo/MapRecords.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"

#include <mutex>
#include <string>

namespace rareri {

namespace {

// Positions of the fixed entries. The separator sits at index 3, which is the index the
// empty-preset check in fillMenu looks at.
constexpr int kImportItem = 0;
constexpr int kExportItem = 1;
constexpr int kExportLinearItem = 2;
constexpr int kFirstPresetItem = 3;
constexpr const char* kTitle = "Orvix Rareri";

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void alert(const std::string& message) { Alerts::post(kTitle, message.c_str()); }

// The folder of the last keyboard map chosen in any editor (UI thread).
std::string& lastFolder()
{
    // Empty until a map is first chosen.
    static std::string folder;
    return folder;
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

bool addKbmImport(EDLGroupEntry& group, int index, bool clearAutoMap, bool linked, std::unique_ptr<KbmMapping> map)
{
    // A null map adds nothing and reports no unlink.
    if (!map) return false;
    if (clearAutoMap) group.children.push_back(autoMapClearingRecord(index));
    // A reference note linked to the map start would take the file's
    // frequency to the map start: the file's own reference note keeps it.
    const bool unlink = linked && map->referenceNote != map->middleNote;
    // Reported back so the caller can tell the user after posting.
    if (unlink) group.children.push_back(std::make_unique<TonicLinkEDLEntry>(index, false));
    auto record = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kKbmMap, index);
    record->presetTag = kNoPresetTag;
    record->octaves = -1;
    record->kbmMapping = std::move(map);
    group.children.push_back(std::move(record));
    return unlink;
}

void tellKbmUnlinked(const std::string& path)
{
    alert(baseName(path) +
          " : its reference note is not its map start, so REF NOTE is no longer linked to MAP START; the "
          "reference note and frequency are the file's.");
}

std::string mappingsDialogFolder(const std::string& mappingsFolder)
{
    // The remembered folder wins once it is set. Until then the mappings folder is used, with a
    // trailing slash added.
    return lastFolder().empty() ? withSlash(mappingsFolder) : lastFolder();
}

void rememberMappingsFolder(const std::string& chosenPath)
{
    const size_t slash = chosenPath.rfind('/');
    // Keeps everything up to and including the last slash, so /maps/x.kbm leaves /maps/. A path
    // with no slash changes nothing.
    if (slash != std::string::npos) lastFolder() = chosenPath.substr(0, slash + 1);
}

KbmFiles::KbmFiles(Plug& plug, std::function<std::string()> mappingsFolder, std::function<std::string()> presetsFolder)
    : plug(plug), mappingsFolder(std::move(mappingsFolder)), presetsFolder(std::move(presetsFolder))
{}

std::string KbmFiles::rememberedFolder() { return mappingsDialogFolder(mappingsFolder()); }

void KbmFiles::fillMenu(COptionMenu* menu, CControlListener* listener)
{
    if (!menu) return;
    menu->removeAllEntry();
    // The paths are cleared with the entries, so no stale menu and index still maps to a file.
    presetPaths.clear();
    menu->addEntry("Import kbm...");
    menu->addEntry("Export kbm...");
    menu->addEntry("Export linear kbm...");
    menu->addSeparator();
    // Listed as the other preset menus list theirs; each entry loads the
    // file it was listed from.
    fillMenuFromFolder(menu, listener, withSlash(presetsFolder()), kKeyboardFileMenuSub, {"kbm"}, false,
                       [this](COptionMenu* into, int32_t index, const std::string& path) {
                           // Keyed by the submenu and index the preset landed at, which is what
                           // choose receives.
                           presetPaths[{into, index}] = path;
                       });
    // Without presets the separator would end the menu.
    if (menu->getNbEntries() == kFirstPresetItem + 1) menu->removeEntry(kFirstPresetItem);
}

bool KbmFiles::choose(int tag, COptionMenu* menu, int index, CFrame* frame)
{
    if (tag != kKeyboardFileMenu && tag != kKeyboardFileMenuSub) return false;
    if (tag == kKeyboardFileMenu && index == kImportItem) {
        importWithDialog(frame);
        return true;
    }
    if (tag == kKeyboardFileMenu && (index == kExportItem || index == kExportLinearItem)) {
        exportWithDialog(frame, index == kExportLinearItem);
        return true;
    }
    // A preset loads from the file it was listed from.
    const auto found = presetPaths.find({menu, index});
    // An index with no listed preset is still consumed and does nothing.
    if (found != presetPaths.end()) import(found->second);
    return true;
}

void KbmFiles::importWithDialog(CFrame* frame)
{
    // The map goes to the scale active when the dialog opened, wherever the
    // list has moved it meanwhile.
    const int active = plug.activeIndex.load();
    // Without a valid active scale, no dialog opens.
    if (active < 0 || active >= plug.scaleCount()) return;
    // The identity is captured rather than the index, so the callback can find the scale again.
    const uint64_t identity = plug.scaleAt(active)->identity;
    openFileDialog(frame, "Select file to import", rememberedFolder().c_str(), "kbm",
                   [this, identity](const std::string& path) {
                       if (!hasFileExtension(path.c_str(), "kbm")) {
                           alert("File type not recognised.");
                           return;
                       }
                       // The identity is resolved only when a file is chosen; a removed scale
                       // gives -1 and an alert.
                       const int index = plug.indexOfScale(identity);
                       if (index < 0) {
                           alert("The keyboard map was not applied: its scale was removed while the dialog was open.");
                           return;
                       }
                       import(path, index);
                       // The folder is remembered even when reading the file fails.
                       rememberMappingsFolder(path);
                   });
}

bool KbmFiles::import(const std::string& path, int index)
{
    // A negative index targets the scale active now.
    if (index < 0) index = plug.activeIndex.load();
    if (index >= plug.scaleCount()) return false;
    auto map = std::make_unique<KbmMapping>();
    bool clearAutoMap = false;
    bool linked = false;
    int steps = 1;
    {
        ScaleHandle& handle = plug.scaleAt(index);
        std::lock_guard<Scale> lock(*handle);
        // The step count, automatic-mapping state and link state are copied under the lock, which
        // is released before the file is read.
        steps = handle->definition.octsize;
        clearAutoMap = holdsAutoMapping(*handle);
        linked = handle->tonicLinked;
    }
    // A read failure alerts and posts nothing.
    if (!readKbmFile(path, *map, steps)) {
        alert("Error reading kbm file.");
        return false;
    }
    auto group = std::make_unique<EDLGroupEntry>();
    const bool unlinked = addKbmImport(*group, index, clearAutoMap, linked, std::move(map));
    // Pending adjuster ratios become their own undo step first.
    plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
    plug.postEntry(std::move(group));
    // The user is told only after the records are posted.
    if (unlinked) tellKbmUnlinked(path);
    return true;
}

void KbmFiles::exportWithDialog(CFrame* frame, bool linear)
{
    ScaleDefinition definition;
    std::string name;
    {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        // A copy, so the callback writes from it without locking the scale again.
        definition = handle->definition;
        name = handle->fileSafeName();
    }
    const std::string suggested = rememberedFolder() + name + ".kbm";
    // The map as it was when the dialog opened is the one written.
    saveFileDialog(frame, "Choose destination filename", suggested.c_str(), "kbm",
                   [this, definition, linear](const std::string& path) {
                       const bool written = linear ? definition.exportLinearKbm(path) : definition.exportKbm(path);
                       // A write that failed says so instead of passing for done.
                       if (!written) alert(baseName(path) + " : File Access Error");
                       // The folder is remembered even when the write failed.
                       rememberMappingsFolder(path);
                   });
}

}  // namespace rareri
