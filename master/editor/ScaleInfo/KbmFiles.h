#pragma once
// Scala keyboard maps (.kbm) of the active scale: the keyboard file menu
// (import, export, linear export and the mapping presets of the preset
// folder's "Mappings" sub-folder) and the import itself. A .kbm file is
// outside input: it is read only when it is a regular file of at most
// kMaxKbmFileBytes (readKbmFile), and one that cannot be read changes nothing and names itself
// in the alert.
//
// Threads: UI thread.

#include "Libraries/PlugBase/EDLEntry.h"
#include "libTun/KbmMapping.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <utility>

class CControlListener;
class COptionMenu;
class CFrame;

namespace rareri {

class Plug;

// The folder every keyboard-map dialog of the editors starts in (ends with
// '/'): mappingsFolder until a .kbm file was chosen in one of them, then that
// file's folder, for the process.
std::string mappingsDialogFolder(const std::string& mappingsFolder);

// Every import of a .kbm file (the keyboard file menu, the scale list's
// "Apply mapping", a drop on the keyboard) makes map, read from the file,
// scale index's keyboard map with these records, appended to group: the
// scale's automatic mapping off first when it keeps one (clearAutoMap);
// then, when REF NOTE follows MAP START (linked) and the file's reference
// note is not its map start, the link removed, since it would move the
// file's reference frequency onto the map start; then the map. True when the
// link goes: the importer then tells the user (tellKbmUnlinked, naming the
// file at path).
bool addKbmImport(EDLGroupEntry& group, int index, bool clearAutoMap, bool linked, std::unique_ptr<KbmMapping> map);
void tellKbmUnlinked(const std::string& path);
void rememberMappingsFolder(const std::string& chosenPath);

class KbmFiles {
public:
    // mappingsFolder: where the dialogs start, a "Mappings" folder the user
    // may write to; presetsFolder: the chosen preset folder's "Mappings"
    // sub-folder, whose maps the menu lists (the machine's when the user
    // chose it). Both asked anew each time (the preference may change).
    KbmFiles(Plug& plug, std::function<std::string()> mappingsFolder, std::function<std::string()> presetsFolder);

    // Fills menu 597: "Import kbm...", "Export kbm...", "Export linear
    // kbm...", a separator, then the presets, sub-folders as menus of tag
    // 598; without presets, no separator.
    void fillMenu(COptionMenu* menu, CControlListener* listener);
    // A choice in menu 597 (menu is it) or in one of its 598 sub-menus;
    // frame: the dialogs' owner. True when the tag is one of them.
    bool choose(int tag, COptionMenu* menu, int index, CFrame* frame);

    // Reads the file and posts it as the active scale's map (index -1) or
    // that of scale index; false (with an alert naming the file) when the
    // file is not a readable keyboard map.
    bool import(const std::string& path, int index = -1);

    // The folder the import and export dialogs start in:
    // mappingsDialogFolder of the "Mappings" folder.
    std::string rememberedFolder();

private:
    void importWithDialog(CFrame* frame);
    void exportWithDialog(CFrame* frame, bool linear);

    Plug& plug;
    std::function<std::string()> mappingsFolder;
    std::function<std::string()> presetsFolder;
    // The file each preset entry (menu, index) was listed from.
    std::map<std::pair<const COptionMenu*, int>, std::string> presetPaths;
};

}  // namespace rareri
