/*
 * Carries macro presets between the editor and files. takeMacroPreset snapshots a page's list and
 * its host parameter values, and saveMacroPreset writes such a snapshot. loadMacroPreset reads a
 * file and posts one group record: it removes the target list's current macros, then builds the
 * preset's. A failed read or write posts an alert, returns false and posts nothing.
 */
#include "master/editor/Macros/MacroPresetFiles.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/Alerts.h"
#include "master/engine/Plug.h"
#include "master/macros/MacroPresets.h"
#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

namespace {

// Title for alerts about content the editor refuses, as opposed to file-access failures.
constexpr const char* kAlertTitle = "Orvix Rareri";

// A file that could not be opened, read or written takes the framework's
// file-access alert; a refused content the editor's own.
bool refuse(const PresetFileError& error)
{
    Alerts::post(error.fileAccess ? kFileAccessErrorTitle : kAlertTitle, error.message.c_str());
    return false;
}

// The count of the scale's list (-1: the global list), read under its locks.
int macroCount(Plug& plug, int scale)
{
    if (scale < 0) {
        std::lock_guard<std::mutex> lock(plug.macros.mutex);
        return plug.macros.count();
    }
    // An out-of-range scale counts as empty, so a load into it posts no removal.
    if (scale >= plug.scaleCount()) return 0;
    ScaleHandle& handle = plug.scaleAt(scale);
    // The scale is locked before its list's mutex, in the same order as MacroPageAccess::withList.
    std::lock_guard<Scale> scaleLock(*handle);
    std::lock_guard<std::mutex> lock(handle->macros.mutex);
    return handle->macros.count();
}

}  // namespace

std::shared_ptr<const MacroPresetContent> takeMacroPreset(const MacroPageAccess& page)
{
    auto content = std::make_shared<MacroPresetContent>();
    {
        Macros* list = &page.plug.macros;
        ScaleHandle& active = page.plug.activeScale();
        // The lock stays empty for the global page. On a scale page it is held to the end of the
        // block, so the list is copied under it.
        std::unique_lock<Scale> scaleLock;
        if (page.scalePage) {
            if (!active) return nullptr;
            scaleLock = std::unique_lock<Scale>(*active);
            list = &active->macros;
        }
        // The copy takes the list's mutex, and the random amounts heard.
        content->list = std::make_unique<Macros>(*list);
    }
    // Values are taken one per macro in list order, from parameter(i), and capped at kNumMacros.
    for (int i = 0; i < content->list->count() && i < kNumMacros; ++i)
        content->values.push_back(page.plug.getParameter(page.parameter(i)));
    return content;
}

bool saveMacroPreset(const MacroPresetContent& content, const std::string& path)
{
    PresetFileError error;
    if (!writeMacroPresetFile(path, *content.list, content.values, &error)) return refuse(error);
    return true;
}

bool loadMacroPreset(Plug& plug, int scale, MacroPoster& poster, const std::string& path)
{
    MacroPreset preset;
    PresetFileError error;
    if (!readMacroPresetFile(path, preset, &error)) return refuse(error);
    auto group = std::make_unique<EDLGroupEntry>();
    const int count = macroCount(plug, scale);
    if (count >= 1) {
        auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, scale, -1);
        // Every current index is removed. For example, a count of 3 gives indices 0, 1 and 2; with
        // no macros, the group holds only the preset record.
        for (int i = 0; i < count; ++i) remove->indices.push_back(i);
        group->children.push_back(std::move(remove));
    }
    cJSON* tree = preset.tree;
    // The tree is handed to the record, and the preset's pointer is cleared so the record is its
    // only holder.
    preset.tree = nullptr;
    group->children.push_back(makeSubPresetEntry(2, scale, path.c_str(), tree));
    // Removal and build are posted as one group, so they undo as one step.
    poster.post(std::move(group));
    return true;
}

}  // namespace rareri
