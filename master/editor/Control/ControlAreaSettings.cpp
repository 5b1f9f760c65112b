// The control layer's part of the saved state: the editor's display settings,
// its UI preference groups and the views' state container.
#include "master/editor/Control/ControlArea.h"

#include "Libraries/UI/Preferences/MergeJSONValues.h"
#include "master/editor/Control/ViewSettings.h"
#include "master/editor/DisplayTexts.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"

namespace rareri {

void ControlArea::readSettings(const cJSON* state)
{
    const cJSON* settings = cJSON_GetObjectItem(state, "settings");
    if (!cJSON_IsObject(settings)) return;
    mergeJSONValues(cJSON_GetObjectItem(settings, "uiprefs"), editor.uiPrefs);
    readViewSettings(settings, editor, plug.scaleCount());
    // The MIDI files' picks go through the convert-scale selection (off the
    // active scale); the pickers show them at the next idle step.
    for (int* pick : {&editor.midiConvertSrcScale, &editor.midiConvertDestScale})
        *pick = midiConvertScaleChoice(*pick, plug.scaleCount(), plug.activeIndex.load());
    settingsToldToHost = editor;  // the state's own settings: no change of the user's
    plug.showPrimeGenerators.store(editor.showPrimeGenerators);
    if (const cJSON* views = savedViewStates(state)) {
        // The views read their parts from the kept copy when they are built.
        cJSON_Delete(editor.uiState);
        editor.uiState = cJSON_Duplicate(views, true);
    }
    // The views refresh what depends on the settings on the next idle.
    plug.editorQueue.enqueue(makePlainEntry(kEDLEditorStateNotice));
}

void ControlArea::writeSettings(cJSON* state)
{
    cJSON* settings = cJSON_GetObjectItem(state, "settings");
    if (!settings) settings = cJSON_AddObjectToObject(state, "settings");
    if (editor.uiPrefs) cJSON_AddItemReferenceToObject(settings, "uiprefs", editor.uiPrefs);
    writeViewSettings(editor, settings);
    // A copy: the views' areas replace their parts of the written object,
    // which must not reach into the editor's own.
    if (editor.uiState) replaceMember(settings, "uiState", cJSON_Duplicate(editor.uiState, true));
}


}  // namespace rareri
