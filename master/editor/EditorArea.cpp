#include "master/editor/EditorArea.h"

namespace rareri {

// Keys are matched in their exact case: the state's engine keys differ from
// some view names only in case ("scaleList").
const cJSON* savedViewState(const cJSON* state, const char* name)
{
    return cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(state, "uiState"), name);
}

cJSON* freshViewState(cJSON* state, const char* name)
{
    if (!state) return nullptr;
    cJSON* uiState = cJSON_GetObjectItemCaseSensitive(state, "uiState");
    if (!cJSON_IsObject(uiState)) {
        cJSON_DeleteItemFromObjectCaseSensitive(state, "uiState");
        uiState = cJSON_AddObjectToObject(state, "uiState");
    }
    cJSON_DeleteItemFromObjectCaseSensitive(uiState, name);
    return cJSON_AddObjectToObject(uiState, name);
}

}  // namespace rareri
