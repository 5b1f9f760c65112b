/*
 * Sorts a drag over the keyboard into tuning-table rows, a single .kbm file, or nothing the
 * keyboard takes, and turns dropped .kbm files into mapping records. keyboardDragKind and
 * kbmDropRecords both walk the container's items through eachItem. kbmDropRecords passes each .kbm
 * path on to kbmFileRecords, which reads the map with the scale's step count and wraps the import
 * in one group record.
 */
#include "master/editor/Keyboard/KeyboardDrop.h"

#include "Platform/os/FileNames.h"
#include "libTun/KbmMapping.h"
#include "master/editor/ScaleInfo/KbmFiles.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/editor/TuningTable/TuningDragData.h"
#include "master/engine/Plug.h"
#include "Platform/kit/CDragContainer.h"
#include "Platform/os/Alerts.h"

#include <cJSON.h>

#include <memory>
#include <string>

namespace rareri {

namespace {

bool isKbmPath(const char* data, int32_t size)
{
    // A null or empty item is no path; the extension is tested on a copy that ends at size.
    return data && size > 0 && hasFileExtension(std::string(data, size_t(size)).c_str(), "kbm");
}

template <class Visit>
void eachItem(CDragContainer* drag, Visit visit)
{
    if (!drag) return;
    int32_t size = 0, kind = 0;
    // The container returns kError once its items run out, which ends the walk.
    for (void* data = drag->first(size, kind); kind != CDragContainer::kError; data = drag->next(size, kind))
        visit(static_cast<const char*>(data), size, kind);
}

}  // namespace

DragKind keyboardDragKind(CDragContainer* drag, Plug& plug)
{
    int kbmFiles = 0;
    bool rows = false;
    eachItem(drag, [&](const char* data, int32_t size, int32_t kind) {
        if (kind == CDragContainer::kFile && isKbmPath(data, size)) ++kbmFiles;
        // Private data is read as rows only while no .kbm file has come before it in the drag.
        if (kind == CDragContainer::kPrivate && kbmFiles == 0)
            rows = rows || readTuningTableDragData(plug, data, size).has_value();
    });
    // Rows win over files; otherwise exactly one .kbm file counts, so two give none.
    if (rows) return DragKind::tuningRows;
    return kbmFiles == 1 ? DragKind::kbmFile : DragKind::none;
}

EDLEntryList kbmFileRecords(const std::string& path, const KeyMenuScale& scale)
{
    auto map = std::make_unique<KbmMapping>();
    if (!readKbmFile(path, *map, scale.keys.steps)) {
        Alerts::post("Orvix Rareri", "Error reading kbm file.");
        return {};
    }
    auto group = std::make_unique<EDLGroupEntry>(true);
    const bool unlinked =
        addKbmImport(*group, scale.scaleIndex, scale.autoMappingTag != -1, scale.tonicLinked, std::move(map));
    // A map that addKbmImport reports as unlinked is named to the user by its path.
    if (unlinked) tellKbmUnlinked(path);
    EDLEntryList records;
    records.push_back(std::move(group));
    return records;
}

EDLEntryList kbmDropRecords(CDragContainer* drag, const KeyMenuScale& scale)
{
    EDLEntryList records;
    eachItem(drag, [&](const char* data, int32_t size, int32_t kind) {
        if (kind != CDragContainer::kFile || !isKbmPath(data, size)) return;
        for (EDLEntryPtr& r : kbmFileRecords(std::string(data, size_t(size)), scale)) records.push_back(std::move(r));
    });
    return records;
}

}  // namespace rareri
