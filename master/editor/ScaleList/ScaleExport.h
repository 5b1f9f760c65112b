#pragma once
// Writing scales out as files: our own scale files, and exports as .tun,
// .scl or .scl with a .kbm. An export is planned first (every path built and
// checked, names made unique within the folder) and written afterwards, so
// that a path beyond the system's limits stops the whole command before any
// file is written. The files of a plan that fail give one file-access alert
// (naming the first few and how many more), and so does each location that
// cannot be written at all; the other files are written.
//
// Threads: UI thread; each scale is locked while it is read.

#include "master/engine/MasterEDLEntries.h"

#include <memory>
#include <string>
#include <vector>

class CFrame;

namespace rareri {

enum class ExportFormat { tun = 0, scl = 1, sclKbm = 2, scale = 3 };

// The scale's file-safe name ('/' and control characters as '_'; an empty
// name as "Untitled").
std::string scaleFileName(Scale& scale);
// The folder with one '/' at its end.
std::string folderWithSlash(std::string folder);
// The extensions of the files a scale is read from, which the import
// dialogs offer: "VaveviDudir", "tun" and "scl".
const std::vector<std::string>& scaleFileExtensions();
// Whether the path ends in ".VaveviDudir", ".tun" or ".scl", in any case.
bool isScaleFilePath(const std::string& path);
// The path with the text after its last '.' replaced (".ext" appended when
// the file name has no '.').
std::string withExtension(const std::string& path, const char* extension);

// Scales as they were when a dialog opened: its answer writes these,
// whatever the list became while the dialog was open (another scale made
// active, rows moved or removed). Each copy is taken under its scale's lock.
using ScaleSnapshots = std::vector<std::shared_ptr<Scale>>;
ScaleSnapshots snapshotsOf(const std::vector<Scale*>& scales);
std::vector<Scale*> scalesOf(const ScaleSnapshots& snapshots);

struct PlannedFile {
    std::string path;
    ExportFormat format;  // tun, scl or kbm files of one scale share a base
    bool keyboardMap;     // the .kbm of an .scl + .kbm pair
    Scale* scale;
};

struct ExportPlan {
    std::vector<PlannedFile> files;
    // Paths longer than the system allows, or file names longer than a
    // folder entry can be: nothing of the plan may be written.
    std::vector<std::string> overLimit;
};

// The files of the scales in folder: "name.ext", and "name (2).ext",
// "name (3).ext", ... for the second and later scales of one name.
ExportPlan planExport(const std::string& folder, const std::vector<Scale*>& scales, ExportFormat format);
// Checks one chosen path against the limits (empty when it is fine).
bool pathWithinLimits(const std::string& path);

// Writes the plan: nothing and one alert naming the paths when any is over
// the limits; else every file, and one alert for those that fail. True when
// every file was written.
bool writeExport(const ExportPlan& plan);
// Writes the plan once the user agreed to replace those of its files that
// exist: one question names them all (none there: written at once), and
// Cancel writes nothing. `asked` is the file a save dialog has already asked
// about. `scales` keeps the plan's scales until the answer. A plan over the
// limits asks nothing: writeExport refuses it at once.
void writeExportAsking(CFrame* frame, const ExportPlan& plan, ScaleSnapshots scales, const std::string& asked = {});
// Writes one file of a scale whole (a failed write keeps the file there
// was); false when it could not (no alert).
bool writeScaleFile(const PlannedFile& file);

// Writes every scale into each location of the "ExportLocations" preference
// (an array of {"path", "format"}); entries without a text path or a format
// are skipped. A location whose folder does not exist or cannot be written
// gives one alert and is skipped. True when every file was written.
bool bulkExport(const cJSON* locations, const std::vector<Scale*>& scales);

}  // namespace rareri
