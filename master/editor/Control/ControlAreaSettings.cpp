// The control layer's part of the saved state: the editor's display settings,
// its UI preference groups and the views' state container.
#include "master/editor/Control/ControlArea.h"

#include "master/editor/Control/ViewSettings.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"

namespace rareri {

void ControlArea::readSettings(const cJSON* state)
{
    const cJSON* settings = cJSON_GetObjectItem(state, "settings");
    if (!cJSON_IsObject(settings)) return;
    mergeUiPreferences(cJSON_GetObjectItem(settings, "uiprefs"));
    readViewSettings(settings, editor, plug.scaleCount());
    if (const cJSON* views = savedViewStates(state)) {
        // The views read their parts from the kept copy when they are built.
        cJSON_Delete(editor.uiState);
        editor.uiState = cJSON_Duplicate(views, true);
    }
    // The views refresh what depends on the settings on the next idle.
    plug.editorQueue.enqueue(makePlainEntry(kEDLEditorStateNotice));
}

void ControlArea::mergeUiPreferences(const cJSON* stored)
{
    // Only items both sides have, and only their "value": a stored state adds
    // nothing to the editor's groups.
    cJSON* group = nullptr;
    cJSON_ArrayForEach(group, editor.uiPrefs)
    {
        const cJSON* storedGroup = cJSON_GetObjectItem(stored, group->string);
        cJSON* item = nullptr;
        cJSON_ArrayForEach(item, group)
        {
            const cJSON* storedValue = cJSON_GetObjectItem(cJSON_GetObjectItem(storedGroup, item->string), "value");
            cJSON* value = cJSON_GetObjectItem(item, "value");
            if (cJSON_IsNumber(storedValue) && cJSON_IsNumber(value)) cJSON_SetNumberValue(value, storedValue->valuedouble);
        }
    }
}

void ControlArea::writeSettings(cJSON* state)
{
    cJSON* settings = cJSON_GetObjectItem(state, "settings");
    if (!settings) settings = cJSON_AddObjectToObject(state, "settings");
    if (editor.uiPrefs) cJSON_AddItemReferenceToObject(settings, "uiprefs", editor.uiPrefs);
    writeViewSettings(editor, settings);
    // A copy: the views' areas replace their parts of the written object,
    // which must not reach into the editor's own.
    if (editor.uiState) cJSON_AddItemToObject(settings, "uiState", cJSON_Duplicate(editor.uiState, true));
}


}  // namespace rareri
