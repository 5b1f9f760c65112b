// The setup page's commands and preference reactions.
#include "master/editor/ExportLocations/ExportLocationsArea.h"

#include "master/editor/MasterFiles.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "master/editor/ExportLocations/ExportLocationTable.h"
#include "master/editor/ExportLocations/ExportLocations.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PopupMenus.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriPreferences.h"

#include <cmath>

namespace rareri {

ExportLocationsArea::ExportLocationsArea(PlugEd& editor) : EditorArea(editor) {}

void ExportLocationsArea::registerWidgets(WidgetRegistry& registry)
{
    // Builds the table with the stored count as its rows and files it under
    // TableBox::exportLocations, where refreshTable looks it up.
    registry.add("ExportLocationTable", [this](const LayoutElement& e) -> CView* {
        auto* table = new ExportLocationTable(e.rect, e.frame, e.tag, e.listener, &editor,
                                              getTTFont("Montserrat-Bold"), rareriPreferences());
        table->setRowCount(exportLocationCount(rareriPreferences()));
        putTableInto(editor.views, TableBox::exportLocations, table);
        return table;
    });
}

bool ExportLocationsArea::controlChanged(int tag, float value)
{
    switch (tag) {
        case kAddExportLocation:
            // The dialog answers through the callback. The chosen folder is remembered even when
            // the list is full and the add is refused.
            selectFolderDialog(editor.getFrame(), "Select folder to add", rememberedFolder(RememberedFolder::exportLocation).c_str(),
                               [this](const std::string& chosen) {
                                   rememberFolder(RememberedFolder::exportLocation, chosen);
                                   // A full list posts the alert and leaves the dirty flag alone,
                                   // so the table is not rebuilt.
                                   if (!addExportLocation(rareriPreferences(), chosen)) {
                                       Alerts::post("Orvix Rareri", kExportLocationsFullAlert);
                                       return;
                                   }
                                   markDirty();
                               });
            // Handled at once; the location itself is added later, in the callback.
            return true;
        case kExportTableRemove:
            // The value is the row sent by ExportLocationTable. lround turns 3.0 or 2.9999 into
            // row 3, and the table is marked only when a row was really removed.
            if (removeExportLocation(rareriPreferences(), int(std::lround(value)))) markDirty();
            return true;
        default:
            // Format menus carry tags 80100 to 80199, one per row. Any other tag returns false so
            // that other handlers see it.
            if (tag < kExportTableFormat || tag >= kExportTableFormat + kMaxExportLocations) return false;
            // Tag 80105 with value 2.0 sets row 5 to format 2. A format outside 0 to 2 is refused
            // and leaves the table unmarked.
            if (setExportLocationFormat(rareriPreferences(), tag - kExportTableFormat, int(std::lround(value))))
                markDirty();
            return true;
    }
}

void ExportLocationsArea::idle()
{
    // The area's own changes and a re-read of the preferences both rebuild.
    const bool own = exportLocationsDirty.exchange(0) != 0;
    // own is read and cleared before this test. If the exchange sat after take() in the condition,
    // a true take() would skip it and leave the flag set for a second rebuild.
    if (editor.exportLocationsDirty.take() || own) refreshTable();
}

void ExportLocationsArea::refreshTable()
{
    // Nothing happens until the layout has built the table.
    nTable* table = editor.views.table(TableBox::exportLocations);
    if (!table) return;
    // The row count comes from the preference before the rebuild, so the base refresh makes one
    // row per stored entry.
    table->setRowCount(exportLocationCount(rareriPreferences()));
    table->rebuild(true, false);
    table->invalid();
}

std::optional<bool> ExportLocationsArea::preferenceChanged(int entry, const std::string& name, float v)
{
    // A new context is built on each call, so SetupReactions reaches the editor only through these
    // callbacks.
    SetupContext context;
    context.preferences = &rareriPreferences();
    context.entry = entry;
    context.restoringPorts = editor.portSelectionQuiet;
    context.postControllerSetup = [this](int action, int index, const std::string& port) {
        editor.postToEngine(std::make_unique<ControllerSetupEDLEntry>(action, index, port));
    };
    context.portMenuTitle = [this](int menu) -> std::optional<std::string> {
        // menu is 0 to 2 from SetupReactions. A null entry in gridPortMenus yields no title.
        const MidiPortSelectMenu* ports = editor.gridPortMenus[size_t(menu)];
        if (!ports) return std::nullopt;
        const char* title = ports->getCurrentText();
        // A menu with no current text still counts as present, with an empty title.
        return std::string(title ? title : "");
    };
    context.portMenuIndex = [this](int menu) {
        const MidiPortSelectMenu* ports = editor.gridPortMenus[size_t(menu)];
        // -1 means the menu does not exist.
        return ports ? ports->getCurrent() : -1;
    };
    context.setSetupPrimeRows = [this](int rows) {
        if (nTable* primes = editor.views.table(TableBox::setupPrimeTable)) {
            // A prime limit below 1 asks for a negative count, which is clamped to 0 rows.
            primes->setRowCount(std::max(rows, 0));
            primes->rebuild(false, false);
        }
    };
    context.showCommaRatioMenu = [this] {
        editor.setCustomCommaEntry(false);
        editor.popUpMenuAtPointer(editor.popupMenu(kCommaRatioMenu));
    };
    return reactions.react(name, v, context);
}

void ExportLocationsArea::markDirty()
{
    // Only raises 0 to 1, so repeated changes leave one pending rebuild until idle clears the
    // flag.
    int clean = 0;
    exportLocationsDirty.compare_exchange_strong(clean, 1);
}

}  // namespace rareri
