#pragma once
// The setup page's own commands: the export locations (add a folder chosen
// in a dialog, remove a row, change a row's format) and the reactions to
// the preferences whose change needs more than a stored value.

#include "master/editor/EditorArea.h"
#include "master/editor/ExportLocations/ExportLocations.h"
#include "master/editor/ExportLocations/SetupReactions.h"

#include <atomic>
#include <optional>
#include <string>

namespace rareri {

enum ExportLocationTag { kAddExportLocation = 774, kExportTableRemove = 775 };
// Row r's cells: its location and its format menu.
inline constexpr int kExportTableLocation = 80000;
inline constexpr int kExportTableFormat = 80100;

class ExportLocationsArea : public EditorArea {
public:
    explicit ExportLocationsArea(PlugEd& editor);

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    void idle() override;

    // The preference page's control of entry changed to v: the reaction of
    // its preference, answering whether v is to be recorded as shown; none
    // when the framework's handling applies.
    std::optional<bool> preferenceChanged(int entry, const std::string& name, float v);

    // Raised by a change, taken by the table when it rebuilds its rows.
    std::atomic<int> exportLocationsDirty{0};

private:
    void markDirty();
    void refreshTable();
    SetupReactions reactions;
};

}  // namespace rareri
