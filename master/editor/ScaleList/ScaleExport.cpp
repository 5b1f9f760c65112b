/*
 * Turns scales into files on disk in two steps: planExport builds and checks every target path,
 * then writeExport or writeExportAsking writes them. A plan holds one file per scale, plus a .kbm
 * when the format is scl with kbm. Repeated names are numbered without regard to case. A path
 * beyond PATH_MAX or NAME_MAX is recorded in the plan, and then none of the plan is written.
 * writeScaleFile writes one file while its scale is locked, and a plan's write failures end in one
 * alert. bulkExport repeats planning and writing for each folder in a JSON array of export
 * locations.
 */
#include "master/editor/ScaleList/ScaleExport.h"

#include "Libraries/PlugBase/JsonText.h"
#include "master/editor/ExportLocations/ExportLocations.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/FileNames.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/WholeFiles.h"

#include <cJSON.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace rareri {

namespace {

constexpr const char* kAlertTitle = "Orvix Rareri";

// A keyboard map is always "kbm", whatever the format; scl and sclKbm both fall to the default
// "scl".
const char* extensionOf(ExportFormat format, bool keyboardMap)
{
    if (keyboardMap) return "kbm";
    switch (format) {
        case ExportFormat::tun: return "tun";
        case ExportFormat::scale: return "VaveviDudir";
        default: return "scl";
    }
}

// The last path component's length.
size_t fileNameLength(const std::string& path)
{
    // For "/a/bc" the slash is at 2, giving 5 - 2 - 1 = 2; a path with no '/' counts whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path.size() : path.size() - slash - 1;
}

bool writeable(const std::string& folder)
{
    // True only for an existing directory that this process may both add entries to (W_OK) and
    // enter (X_OK); a plain file or a missing path gives false.
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

void alertFileAccess(const std::string& path) { Alerts::post(kFileAccessErrorTitle, fileAccessErrorText(path.c_str(), true).c_str()); }

// One alert for all the files of a plan (one folder) that were not
// written: the first few by name and how many more, so that it fits the
// editor however many failed.
void alertFilesAccess(const std::vector<std::string>& paths)
{
    // An empty list posts nothing, and a single path gets the one-file alert; only two or more are
    // gathered into the list text.
    if (paths.size() < 2) {
        for (const std::string& path : paths) alertFileAccess(path);
        return;
    }
    const std::string text = "Failed to write to " + std::to_string(paths.size()) + " files:\n" + fileListText(paths) +
                             "\n\nThis is often due to permissions settings\nYour data has not been saved";
    Alerts::post(kFileAccessErrorTitle, text.c_str());
}

}  // namespace

std::string scaleFileName(Scale& scale)
{
    std::lock_guard<Scale> lock(scale);
    // fileSafeName is read under the scale's lock; control characters below 0x20 are then replaced
    // here, and an empty result becomes "Untitled".
    std::string safe = scale.fileSafeName();
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 0x20) c = '_';
    return safe.empty() ? "Untitled" : safe;
}

std::string folderWithSlash(std::string folder)
{
    appendSlash(folder);
    return folder;
}

const std::vector<std::string>& scaleFileExtensions()
{
    static const std::vector<std::string> extensions{"VaveviDudir", "tun", "scl"};
    return extensions;
}

bool isScaleFilePath(const std::string& path) { return hasAnyFileExtension(path.c_str(), scaleFileExtensions()); }

std::string withExtension(const std::string& path, const char* extension)
{
    // "a/b.scl" with "kbm" gives "a/b.kbm"; when fileExtensionDot finds no dot, "a/b" gives
    // "a/b.kbm".
    const size_t dot = fileExtensionDot(path);
    if (dot == std::string::npos) return path + "." + extension;
    return path.substr(0, dot + 1) + extension;
}

ScaleSnapshots snapshotsOf(const std::vector<Scale*>& scales)
{
    ScaleSnapshots copies;
    for (Scale* scale : scales) {
        // Null entries are skipped, so the result can be shorter than the input.
        if (!scale) continue;
        std::lock_guard<Scale> lock(*scale);
        // The copy is taken under the scale's lock, so it never holds a half-changed scale.
        copies.push_back(std::make_shared<Scale>(*scale));
    }
    return copies;
}

std::vector<Scale*> scalesOf(const ScaleSnapshots& snapshots)
{
    std::vector<Scale*> scales;
    // The pointers stay valid only while the snapshots that own them are alive.
    for (const auto& copy : snapshots) scales.push_back(copy.get());
    return scales;
}

bool pathWithinLimits(const std::string& path)
{
    // An empty path fails; the whole path must stay below PATH_MAX, and the last component may
    // reach NAME_MAX.
    return !path.empty() && path.size() < size_t(PATH_MAX) && fileNameLength(path) <= size_t(NAME_MAX);
}

ExportPlan planExport(const std::string& folder, const std::vector<Scale*>& scales, ExportFormat format)
{
    ExportPlan plan;
    const std::string base = folderWithSlash(folder);
    std::map<std::string, int> uses;
    for (Scale* scale : scales) {
        const std::string name = scaleFileName(*scale);
        // Names compare without case: "A" and "a" would collide on some file systems.
        std::string key = name;
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Scales "Bo", "bo", "Bo" in "/x" with scl give "/x/Bo.scl", "/x/bo (2).scl" and "/x/Bo
        // (3).scl": the count is per lowercased key, but each file keeps its own spelling.
        const int use = ++uses[key];
        const std::string stem = base + (use == 1 ? name : name + " (" + std::to_string(use) + ")");
        auto add = [&](bool keyboardMap) {
            std::string path = stem + "." + extensionOf(format, keyboardMap);
            // An over-limit path is still added to files; writeExport refuses the whole plan when
            // overLimit is not empty.
            if (!pathWithinLimits(path)) plan.overLimit.push_back(path);
            plan.files.push_back({std::move(path), format, keyboardMap, scale});
        };
        // The .kbm goes first and shares the stem of its .scl, so both carry the same number.
        if (format == ExportFormat::sclKbm) add(true);
        add(false);
    }
    return plan;
}

bool writeScaleFile(const PlannedFile& file)
{
    // The lock is held through the write, including the JSON path below.
    std::lock_guard<Scale> lock(*file.scale);
    const ScaleDefinition& definition = file.scale->definition;
    if (file.keyboardMap) return definition.exportKbm(file.path);
    switch (file.format) {
        case ExportFormat::tun: return definition.exportTun(file.path);
        case ExportFormat::scl:
        case ExportFormat::sclKbm: return definition.exportScl(file.path);
        case ExportFormat::scale: break;
    }
    // Only the scale format reaches this point; the node is freed before the printed text is
    // checked.
    cJSON* node = file.scale->toJSON();
    if (!node) return false;
    // Numbers as every stored file prints them; the text keeps its
    // terminating zero. Written whole, so a failed write keeps the old file.
    std::string text = printJSON(node, true);
    cJSON_Delete(node);
    if (text.empty()) return false;
    text.push_back('\0');
    return replaceFileWhole(file.path, text);
}

bool writeExport(const ExportPlan& plan)
{
    // Nothing is written when any path is over the limits, so a partial export never happens.
    if (!plan.overLimit.empty()) {
        std::string message = "The file name or path is too long, so nothing was written:";
        for (const std::string& path : plan.overLimit) message += "\n" + path;
        Alerts::post(kAlertTitle, message.c_str());
        return false;
    }
    std::vector<std::string> failed;
    // Every file is tried even after a failure, so one bad file does not block the others.
    for (const PlannedFile& file : plan.files)
        if (!writeScaleFile(file)) failed.push_back(file.path);
    alertFilesAccess(failed);
    return failed.empty();
}

void writeExportAsking(CFrame* frame, const ExportPlan& plan, ScaleSnapshots scales, const std::string& asked)
{
    // writeExport is called here only to post its over-limit alert and refuse; no question is
    // asked.
    if (!plan.overLimit.empty()) {
        writeExport(plan);
        return;
    }
    std::vector<std::string> paths;
    for (const PlannedFile& file : plan.files)
        if (file.path != asked) paths.push_back(file.path);
    // The lambda copies the plan and owns the snapshots, so the plan's raw Scale pointers stay
    // valid until the answer.
    askToReplace(frame, paths, [plan, scales = std::move(scales)] { writeExport(plan); });
}

bool bulkExport(const cJSON* locations, const std::vector<Scale*>& scales)
{
    // A missing or non-array list, or no scales, means there is nothing to do, and this is
    // reported as success.
    if (!cJSON_IsArray(locations) || scales.empty()) return true;
    bool all = true;
    // Only the locations the table shows (and can remove) are used.
    const int count = std::min(cJSON_GetArraySize(locations), kMaxExportLocations);
    for (int i = 0; i < count; ++i) {
        const cJSON* location = cJSON_GetArrayItem(locations, i);
        const cJSON* path = cJSON_GetObjectItem(location, "path");
        const cJSON* format = cJSON_GetObjectItem(location, "format");
        if (!cJSON_IsString(path) || !path->valuestring || !cJSON_IsNumber(format)) continue;
        // Only 0 to 2 (tun, scl, sclKbm) are accepted; the scale format (3) is not a bulk export
        // format.
        if (format->valueint < 0 || format->valueint > 2) continue;
        const std::string folder = folderWithSlash(path->valuestring);
        if (!writeable(folder)) {
            alertFileAccess(folder);
            all = false;
            continue;
        }
        // writeExport comes before "&& all", so an earlier failure does not short-circuit the
        // writes to later locations.
        all = writeExport(planExport(folder, scales, ExportFormat(format->valueint))) && all;
    }
    return all;
}

}  // namespace rareri
