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

void KeyboardArea::tuningChanged(const TuningRefresh& changed)
{
    if (keyboard && (changed.values || changed.rows || changed.reset || changed.derived)) keyboard->refresh();
}

void KeyboardArea::recordApplied(const EDLEntry& entry)
{
    if (!keyboard) return;
    switch (entry.kind) {
        case kEDLKeyboard: {
            const auto& k = static_cast<const KeyboardEDLEntry&>(entry);
            if (k.action == KeyboardEDLEntry::kNoteOn || k.action == KeyboardEDLEntry::kNoteOff)
                keyboard->setKeyLit(k.noteNum, k.action == KeyboardEDLEntry::kNoteOn);
            else
                keyboard->refresh();
            break;
        }
        case kEDLScale:
        case kEDLSteps:
        case kEDLMap:
        case kEDLRefKey:
        case kEDLKeyboardMenu:
        case kEDLKeyboardDrop:
        case kEDLTuningTable:
        case kEDLReset:
        case kEDLMacro:
        case kEDLUndo:
        case kEDLRedo:
        case kEDLGroup:
        case kEDLGroupUndo: keyboard->refresh(); break;
        default: break;
    }
}

void KeyboardArea::viewsOpened()
{
    if (!keyboard) return;
    // Keys already held when the editor opens are lit as they sound.
    Plug& plug = editorPlug(editor);
    for (int key = 0; key < kNumKeys; ++key)
        if (plug.isKeyHeld(key)) keyboard->setKeyLit(key, true);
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
