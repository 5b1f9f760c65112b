// The scale list's "Apply mapping" menu: keyboard maps and preset mappings
// for the selected scales, each applied as one group of records.
#include "master/editor/ScaleList/ScaleList.h"

#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Platform/os/FileNames.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "libTun/KbmMapping.h"
#include "master/editor/PlugEd.h"
#include "master/editor/ScaleInfo/KbmFiles.h"
#include "master/editor/ScaleInfo/MapRecords.h"
#include "master/editor/ScaleInfo/MappingMenus.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/engine/Plug.h"

#include <climits>
#include <cstdio>
#include <mutex>

namespace rareri {

namespace {

constexpr int32_t kFirstPresetMapTag = 601;  // the keyboard menu's "Continuous"
constexpr int32_t kPresetTagOffset = kMapChromaticMenu - kFirstPresetMapTag;

// Turns a creator-built scale's automatic mapping off before a manual one.
void addAutoMappingOff(EDLGroupEntry& group, Scale& scale, int row)
{
    if (!scale.scaleCache || scale.autoMappingTag == kNoAutoMapping) return;
    auto off = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kSetAutoMap, row);
    off->presetTag = uint64_t(-1);
    group.children.push_back(std::move(off));
}

}  // namespace

void ScaleList::buildMappingModeMenu()
{
    const std::pair<int32_t, const char*> groups[] = {
        {kMapChromaticMenu, "Map chromatically"}, {kMapWhiteMenu, "Map to white keys"}, {kMapBlackMenu, "Map to black keys"}};
    for (const auto& [tag, title] : groups) {
        auto* group = new COptionMenu(CRect(), this, tag);
        if (tag == kMapChromaticMenu) group->addEntry("Continuous");
        addOctaveSpreadMenus(group, this, tag + 1);
        mappingModeMenu->addEntry(group, title);
        group->forget();
    }
}

COptionMenu* ScaleList::buildApplyMappingMenu()
{
    // The keyboard maps of the main preset folder, then the other one's
    // under its own entry, as the insert menus list the scale presets.
    auto* menu = new CPresetSubMenu(CRect(), this, kApplyMappingMenu);
    menu->addEntry(mappingModeMenu, "Mapping preset");
    menu->addEntry("Import kbm...");
    menu->addSeparator();
    if (auto* owner = dynamic_cast<VaneEd*>(editor))
        owner->fillPresetMenu(menu, kMappingPresetFolders, {"kbm"}, "Mappings", this, false);
    if (menu->getNbEntries() == 3) menu->removeEntry(2);
    return menu;
}

void ScaleList::mappingAction(int32_t menuTag, COptionMenu* menu, int index)
{
    const COptionMenu::Entry* entry = menu->getEntry(index);
    if (!entry || entry->subMenu) return;
    if (menuTag == kApplyMappingMenu || menuTag == kMappingPresetFolders) {
        auto* presets = dynamic_cast<CPresetSubMenu*>(menu);
        if (menuTag == kApplyMappingMenu && index == 1) {
            // The editor's one mappings folder, which the keyboard file
            // menu's import and exports start in and remember too.
            auto* owner = dynamic_cast<PlugEd*>(editor);
            const std::string start =
                mappingsDialogFolder(owner ? owner->mappingsFolderName() : presets ? presets->getFolder() : "");
            // The map goes to the scales selected when the dialog opened,
            // wherever the list has moved them meanwhile.
            std::vector<uint64_t> identities;
            for (int32_t row : selectedRows())
                if (row < plug.scaleCount()) identities.push_back(plug.scaleAt(row)->identity);
            openFileDialog(frame, "Select file to import", start.c_str(), "kbm",
                           [this, identities](const std::string& path) {
                               if (!hasFileExtension(path.c_str(), "kbm")) return;
                               rememberMappingsFolder(path);
                               std::vector<int32_t> rows;
                               for (uint64_t identity : identities)
                                   if (const int now = plug.indexOfScale(identity); now >= 0) rows.push_back(now);
                               if (rows.empty() && !identities.empty()) {
                                   Alerts::post("Orvix Rareri", "The keyboard map was not applied: its scales were "
                                                                "removed while the dialog was open.");
                                   return;
                               }
                               loadKbmForSelection(path, rows);
                           });
        } else if (presets && (menuTag == kMappingPresetFolders || index >= 2)) {
            // Every entry of a sub-folder's menu is a map; the main menu's start after its separator.
            loadKbmForSelection(presets->getFolder() + entry->title + ".kbm");
        }
        return;
    }
    if (menuTag == kMapChromaticMenu) {
        if (index == 0) applyPresetMapping(kFirstPresetMapTag, -1);
        return;
    }
    applyPresetMapping(menuTag - kPresetTagOffset, index + 1);
}

void ScaleList::loadKbmForSelection(const std::string& path, const std::vector<int32_t>& rows)
{
    auto group = std::make_unique<EDLGroupEntry>();
    bool unlinked = false;
    for (int32_t row : rows) {
        if (row >= plug.scaleCount()) continue;
        ScaleHandle& scale = plug.scaleAt(row);
        std::lock_guard<Scale> lock(*scale);
        auto map = std::make_unique<KbmMapping>();
        if (!pathWithinLimits(path) || !readKbmFile(path, *map, scale->definition.octsize)) {
            Alerts::post("Orvix Rareri", "Error reading kbm file.");
            return;
        }
        unlinked = addKbmImport(*group, row, holdsAutoMapping(*scale), scale->tonicLinked, std::move(map)) || unlinked;
    }
    if (group->children.empty()) return;
    // Pending adjuster ratios become their own undo step first.
    plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
    plug.postEntry(std::move(group));
    if (unlinked) tellKbmUnlinked(path);
}

void ScaleList::applyPresetMapping(int presetTag, int octaves)
{
    auto group = std::make_unique<EDLGroupEntry>();
    for (int32_t row : selectedRows()) {
        if (row >= plug.scaleCount()) continue;
        ScaleHandle& scale = plug.scaleAt(row);
        std::lock_guard<Scale> lock(*scale);
        addAutoMappingOff(*group, *scale, row);
        auto apply = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kPresetMap, row);
        apply->presetTag = uint64_t(presetTag);
        apply->mapStart = scale->definition.tonickey;
        apply->refKey = scale->definition.refkey;
        apply->mapSize = presetTag == kFirstPresetMapTag ? scale->definition.octsize : -1;
        apply->octaves = octaves;
        group->children.push_back(std::move(apply));
    }
    if (group->children.empty()) return;
    plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
    plug.postEntry(std::move(group));
}

}  // namespace rareri
