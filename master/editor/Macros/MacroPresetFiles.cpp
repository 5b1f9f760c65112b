#include "master/editor/Macros/MacroPresetFiles.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/Alerts.h"
#include "master/engine/Plug.h"
#include "master/macros/MacroPresets.h"

#include <mutex>

namespace rareri {

namespace {

constexpr const char* kAlertTitle = "Orvix Rareri";

// A file that could not be opened, read or written takes the framework's
// file-access alert; a refused content the editor's own.
bool refuse(const PresetFileError& error)
{
    Alerts::post(error.fileAccess ? kFileAccessErrorTitle : kAlertTitle, error.message.c_str());
    return false;
}

}  // namespace

bool saveMacroPreset(const MacroPageAccess& page, const std::string& path)
{
    std::vector<double> values;
    std::unique_ptr<Macros> copy;
    {
        Macros* list = &page.plug.macros;
        ScaleHandle& active = page.plug.activeScale();
        std::unique_lock<Scale> scaleLock;
        if (page.scalePage) {
            if (!active) return false;
            scaleLock = std::unique_lock<Scale>(*active);
            list = &active->macros;
        }
        // The copy takes the list's mutex, and the random amounts heard.
        copy = std::make_unique<Macros>(*list);
    }
    for (int i = 0; i < copy->count() && i < kNumMacros; ++i)
        values.push_back(page.plug.getParameter(page.parameter(i)));
    PresetFileError error;
    if (!writeMacroPresetFile(path, *copy, values, &error)) return refuse(error);
    return true;
}

bool loadMacroPreset(const MacroPageAccess& page, MacroPoster& poster, const std::string& path)
{
    MacroPreset preset;
    PresetFileError error;
    if (!readMacroPresetFile(path, preset, &error)) return refuse(error);
    const int scale = page.recordScale();
    auto group = std::make_unique<EDLGroupEntry>();
    const int count = page.count();
    if (count >= 1) {
        auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, scale, -1);
        for (int i = 0; i < count; ++i) remove->indices.push_back(i);
        group->children.push_back(std::move(remove));
    }
    cJSON* tree = preset.tree;
    preset.tree = nullptr;
    group->children.push_back(makeSubPresetEntry(2, scale, path.c_str(), tree));
    poster.post(std::move(group));
    return true;
}

}  // namespace rareri
