/*
 * Copies stored preference numbers into the editor's own tree, walking it two levels deep, group
 * then item, and writing into an item's "value" only when the editor's tree and the stored tree
 * both hold a number there under the same names. The stored tree is only read, and the editor's
 * tree keeps its shape.
 */
#include "client/editor/UiPreferences.h"

namespace midiclient {

void mergeUiPreferences(cJSON* editorPreferences, const cJSON* stored)
{
    if (!cJSON_IsObject(editorPreferences) || !cJSON_IsObject(stored)) return;
    cJSON* group = nullptr;
    // Lookups start from the editor's key names and match case exactly, so stored groups or items
    // the editor lacks are never visited.
    cJSON_ArrayForEach(group, editorPreferences)
    {
        const cJSON* storedGroup = cJSON_GetObjectItemCaseSensitive(stored, group->string);
        if (!cJSON_IsObject(group) || !cJSON_IsObject(storedGroup)) continue;
        cJSON* item = nullptr;
        cJSON_ArrayForEach(item, group)
        {
            const cJSON* storedItem = cJSON_GetObjectItemCaseSensitive(storedGroup, item->string);
            cJSON* value = cJSON_GetObjectItemCaseSensitive(item, "value");
            const cJSON* storedValue =
                cJSON_IsObject(storedItem) ? cJSON_GetObjectItemCaseSensitive(storedItem, "value") : nullptr;
            if (cJSON_IsNumber(value) && cJSON_IsNumber(storedValue))
                cJSON_SetNumberValue(value, storedValue->valuedouble);
        }
    }
}

}  // namespace midiclient
