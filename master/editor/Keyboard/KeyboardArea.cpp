#include "master/editor/Keyboard/KeyboardArea.h"

#include "master/editor/Graphs/ViewState.h"
#include "master/editor/Graphs/EditorPlug.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/Keyboard/Keyboard.h"
#include "master/engine/Plug.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"

namespace rareri {

KeyboardArea::~KeyboardArea() { cJSON_Delete(savedState); }

void KeyboardArea::registerWidgets(WidgetRegistry& registry)
{
    registry.add("Keyboard", [this](const LayoutElement& e) -> CView* {
        keyboard = new Keyboard(e.rect, e.frame, e.listener, getTTFont("Montserrat-Bold"), editorPlug(editor));
        keyboard->readViewState(savedState);
        return keyboard;
    });
}

void KeyboardArea::refreshViews(Views stale)
{
    if (!keyboard) return;
    if (stale.has(View::keyboard)) keyboard->refresh();
    // The keys the engine holds are lit.
    if (stale.has(View::sounding)) lightHeldKeys();
}

void KeyboardArea::lightHeldKeys()
{
    Plug& plug = editorPlug(editor);
    for (int key = 0; key < kNumKeys; ++key) keyboard->setKeyLit(key, plug.isKeyHeld(key));
}

void KeyboardArea::viewsOpened()
{
    if (!keyboard) return;
    // Keys already held when the editor opens are lit as they sound.
    lightHeldKeys();
    keyboard->refresh();
}

void KeyboardArea::viewsClosing()
{
    if (!keyboard) return;
    // Latched and held notes would sound on with nothing left to stop them.
    keyboard->releaseNotes();
    keepState();
    keyboard = nullptr;
}

void KeyboardArea::keepState()
{
    cJSON_Delete(savedState);
    savedState = cJSON_CreateObject();
    keyboard->writeViewState(savedState);
}

void KeyboardArea::readSettings(const cJSON* state)
{
    // Settings without a view container leave the keyboard and its kept
    // state as they are.
    if (!savedViewStates(state)) return;
    cJSON_Delete(savedState);
    savedState = cJSON_CreateObject();
    putViewState(savedState, "Keyboard", viewStateObject(state, "Keyboard"));
    if (keyboard) keyboard->readViewState(state);
}

void KeyboardArea::writeSettings(cJSON* state)
{
    if (keyboard)
        keyboard->writeViewState(state);
    else
        putViewState(state, "Keyboard", viewStateObject(savedState, "Keyboard"));
}

}  // namespace rareri
