/*
 * Refills the scale list's header menus before each opening and runs the one-scale export dialog.
 * fillScaleMenu reads, under the scale's lock, whether the scale came from a scale creator. If it
 * did not, the menu gets a Save submenu whose items saveChoicesOf enables. The Export submenu's
 * three positions are the items exportScaleWithDialog takes. That export snapshots the scale when
 * the dialog opens; on a chosen path it plans the files, writes them through writeExportAsking and
 * remembers the folder.
 */
#include "master/editor/ScaleList/ScaleMenus.h"

#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/MasterFiles.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/ScaleInfo/ScaleSelectMenus.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/engine/RareriEditorTags.h"

#include <climits>
#include <mutex>

namespace rareri {

namespace {

// The parent keeps its own reference to the sub-menu.
void addSubMenu(COptionMenu* parent, COptionMenu* sub, const char* title)
{
    parent->addEntry(sub, title);
    // forget drops the reference that new gave the caller, leaving the parent's as the only one.
    sub->forget();
}

COptionMenu* saveMenu(CControlListener* listener, const SaveChoices& can)
{
    auto* menu = new COptionMenu(CRect(), listener, kScaleMenuSave);
    const std::pair<const char*, bool> items[] = {
        {"Save to active scale", can.toActive},
        {"Save to new scale", true},
        {"Save to new scale and reset intervals", can.resetIntervals},
        {"Save to new scale and reset mapping", can.resetMapping},
        {"Save to new scale and reset intervals and mapping", can.resetBoth},
        {"Save file...", true},
    };
    // Items are added in SaveItem order, so each entry's position is its SaveItem value. "Save to
    // new scale" and "Save file..." are always enabled.
    for (const auto& [title, enabled] : items) menu->addEntry(title, -1, enabled ? 0 : COptionMenu::kMenuDisabled);
    return menu;
}

}  // namespace

SaveChoices saveChoicesOf(Scale& scale)
{
    std::lock_guard<Scale> lock(scale);
    const bool intervals = scale.stepsModified, mapping = scale.mappingModified;
    const bool stepCountChanged = scale.definition.octsize != scale.savedDefinition.octsize;
    // resetBoth needs changed intervals plus either a changed step count or a changed mapping.
    // Example: intervals changed with the same step count and an untouched mapping give true,
    // true, false, false.
    return {intervals || mapping, intervals, mapping, intervals && (stepCountChanged || mapping)};
}

void fillScaleMenu(COptionMenu* menu, CControlListener* listener, Scale& active)
{
    bool fromCreator = false;
    {
        std::lock_guard<Scale> lock(active);
        // Only the flag is read under this lock. saveChoicesOf takes the lock again on its own
        // while the menu is built.
        fromCreator = active.scaleCache != nullptr;
    }
    // The menu is emptied first because it is refilled on each opening.
    menu->removeAllEntry();
    menu->addEntry("Load file...");
    if (fromCreator)
        menu->addEntry("Save file...");
    else
        addSubMenu(menu, saveMenu(listener, saveChoicesOf(active)), "Save");
    auto* exports = new COptionMenu(CRect(), listener, kScaleMenuExport);
    for (const char* item : {"Tun...", "Scl...", "Scl+Kbm..."}) exports->addEntry(item);
    addSubMenu(menu, exports, "Export");
    menu->addEntry("Bulk export");
}

void fillScaleListMenu(COptionMenu* menu, CControlListener* listener, ScaleSelectMenus& select, int octaveOffset)
{
    menu->removeAllEntry();
    auto* midi = new COptionMenu(CRect(), listener, kScaleListMenuMidi);
    select.fillMenu(midi, listener, octaveOffset);
    addSubMenu(menu, midi, "MIDI");
}

void exportScaleWithDialog(CFrame* frame, Scale& scale, int item)
{
    // Only items 0 to 2 are accepted, and they double as ExportFormat values.
    if (!frame || item < 0 || item > 2) return;
    const ExportFormat format = ExportFormat(item);
    const RememberedFolder remembered = item == 0 ? RememberedFolder::tunExport : RememberedFolder::scalaExport;
    const char* extension = item == 0 ? "tun" : "scl";
    const std::string start = rememberedFolder(remembered) + scaleFileName(scale) + "." + extension;
    // Scl+Kbm writes two files: one question names every one it would
    // replace, so the save dialog does not ask about the .scl first.
    const bool pair = format == ExportFormat::sclKbm;
    saveFileDialog(
        frame, "Choose destination filename", start.c_str(), extension,
        [frame, chosen = snapshotsOf({&scale}), format, remembered, pair](const std::string& path) {
            ExportPlan plan;
            if (!pathWithinLimits(path)) plan.overLimit.push_back(path);
            // For Scl+Kbm the .kbm beside the chosen path enters the plan before the .scl. Paths
            // over the limits are listed in overLimit and still stay in files.
            if (format == ExportFormat::sclKbm) {
                const std::string map = withExtension(path, "kbm");
                if (!pathWithinLimits(map)) plan.overLimit.push_back(map);
                plan.files.push_back({map, format, true, chosen.front().get()});
            }
            plan.files.push_back({path, format, false, chosen.front().get()});
            writeExportAsking(frame, plan, chosen, pair ? std::string() : path);
            rememberFolder(remembered, directoryOfPath(path));
        },
        !pair);
}

}  // namespace rareri
