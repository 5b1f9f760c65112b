#pragma once
// The setup page's export-location commands: add a folder chosen in a
// dialog, remove a row.

#include "master/editor/EditorArea.h"

#include <atomic>
#include <string>

namespace rareri {

enum ExportLocationTag { kAddExportLocation = 774, kExportTableRemove = 775 };
// Row r's cells: its location and its format menu.
inline constexpr int kExportTableLocation = 80000;
inline constexpr int kExportTableFormat = 80100;
inline constexpr int kMaxExportLocations = 100;

class ExportLocationsArea : public EditorArea {
public:
    explicit ExportLocationsArea(PlugEd& editor);

    bool controlChanged(int tag, float value) override;

    // Raised by a change, taken by the table when it rebuilds its rows.
    std::atomic<int> exportLocationsDirty{0};

private:
    void markDirty();
    std::string exportLocationFolder = "~/Documents/";
};

}  // namespace rareri
