// The export locations in the preferences.
#include "master/editor/ExportLocations/ExportLocations.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"

#include <cJSON.h>

namespace rareri {

namespace {
// Every function reads and rewrites the whole array under this single preference name.
constexpr const char* kExportLocations = "ExportLocations";
}

bool addExportLocation(VaneGlobalPreferences& preferences, const std::string& folder)
{
    JsonPtr stored = preferences.findValue(kExportLocations);
    const bool kept = stored && cJSON_IsArray(stored.get());
    // A full list is refused before anything changes. A non-array preference is not counted and is
    // replaced by a new array holding only the new entry.
    if (kept && cJSON_GetArraySize(stored.get()) >= kMaxExportLocations) return false;
    // The stored value is deep-copied, and the copy is edited and handed to setJSON. The stored
    // JsonPtr itself is never edited.
    cJSON* list = kept ? cJSON_Duplicate(stored.get(), true) : cJSON_CreateArray();
    cJSON* location = cJSON_CreateObject();
    cJSON_AddStringToObject(location, "path", folder.c_str());
    cJSON_AddNumberToObject(location, "format", 0);
    cJSON_AddItemToArray(list, location);
    preferences.setJSON(kExportLocations, list);
    return true;
}

bool removeExportLocation(VaneGlobalPreferences& preferences, int row)
{
    JsonPtr stored = preferences.findValue(kExportLocations);
    // The row must index an existing element: with 3 entries, rows 0 to 2 pass while -1 and 3
    // return false.
    if (!stored || !cJSON_IsArray(stored.get()) || row < 0 || row >= cJSON_GetArraySize(stored.get())) return false;
    cJSON* list = cJSON_Duplicate(stored.get(), true);
    cJSON_DeleteItemFromArray(list, row);
    preferences.setJSON(kExportLocations, list);
    return true;
}

bool setExportLocationFormat(VaneGlobalPreferences& preferences, int row, int format)
{
    JsonPtr stored = preferences.findValue(kExportLocations);
    if (!stored || !cJSON_IsArray(stored.get()) || row < 0 || row >= cJSON_GetArraySize(stored.get()) || format < 0 ||
        format > 2)
        return false;
    cJSON* list = cJSON_Duplicate(stored.get(), true);
    cJSON* location = cJSON_GetArrayItem(list, row);
    // A non-object element frees the copy here, since it will never reach setJSON.
    if (!cJSON_IsObject(location)) {
        cJSON_Delete(list);
        return false;
    }
    // Deleting before adding keeps a single "format" key; cJSON_AddNumberToObject alone would
    // append a duplicate.
    cJSON_DeleteItemFromObjectCaseSensitive(location, "format");
    cJSON_AddNumberToObject(location, "format", format);
    preferences.setJSON(kExportLocations, list);
    return true;
}

}  // namespace rareri
