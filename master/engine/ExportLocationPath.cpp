/*
 * Looks up one element of the stored "ExportLocations" array and returns its "path" string, or
 * nothing when the preference, the element or a string path is missing.
 */
#include "master/engine/ExportLocationPath.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"

#include <cJSON.h>

namespace rareri {

std::optional<std::string> exportLocationPath(VaneGlobalPreferences& preferences, int row)
{
    JsonPtr stored = preferences.findValue("ExportLocations");
    const cJSON* location = stored && cJSON_IsArray(stored.get()) ? cJSON_GetArrayItem(stored.get(), row) : nullptr;
    const char* path = cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(location, "path"));
    if (!path) return std::nullopt;
    return std::string(path);
}

}  // namespace rareri
