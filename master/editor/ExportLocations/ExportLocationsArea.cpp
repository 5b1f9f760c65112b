// The export-location commands.
#include "master/editor/ExportLocations/ExportLocationsArea.h"

#include "Libraries/UI/Statics/EditorDialogs.h"
#include "master/editor/ExportLocations/ExportLocations.h"
#include "master/editor/PlugEd.h"
#include "master/engine/RareriPreferences.h"

#include <cmath>

namespace rareri {

ExportLocationsArea::ExportLocationsArea(PlugEd& editor) : EditorArea(editor) {}

bool ExportLocationsArea::controlChanged(int tag, float value)
{
    switch (tag) {
        case kAddExportLocation: {
            char chosen[2048] = {};
            if (!selectFolderDialog(editor.getFrame(), "Select folder to add", exportLocationFolder.c_str(), chosen,
                                    sizeof chosen))
                return true;
            exportLocationFolder = chosen;
            addExportLocation(rareriPreferences(), chosen);
            markDirty();
            return true;
        }
        case kExportTableRemove:
            if (removeExportLocation(rareriPreferences(), int(std::lround(value)))) markDirty();
            return true;
        default:
            if (tag < kExportTableFormat || tag >= kExportTableFormat + kMaxExportLocations) return false;
            if (setExportLocationFormat(rareriPreferences(), tag - kExportTableFormat, int(std::lround(value))))
                markDirty();
            return true;
    }
}

void ExportLocationsArea::markDirty()
{
    int clean = 0;
    exportLocationsDirty.compare_exchange_strong(clean, 1);
}

}  // namespace rareri
