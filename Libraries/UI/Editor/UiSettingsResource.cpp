/*
 * Reads the bundle's "uisettings" JSON, frees the raw text, and returns the tree only when its top
 * level is an object.
 */
#include "Libraries/UI/Editor/UiSettingsResource.h"

#include "Platform/os/BundleResources.h"

#include <cstdlib>

cJSON* readUiSettingsResource()
{
    char* text = nullptr;
    long size = 0;
    cJSON* tree = nullptr;
    // A failed read leaves tree null; cJSON_IsObject rejects null and cJSON_Delete ignores it, so
    // one path handles both failures.
    if (readBundleResource("uisettings", "json", &text, &size)) tree = cJSON_ParseWithLength(text, size_t(size));
    // The parser does not keep the text, so the buffer can be freed once parsing is done.
    std::free(text);
    if (cJSON_IsObject(tree)) return tree;
    cJSON_Delete(tree);
    return nullptr;
}
