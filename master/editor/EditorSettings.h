#pragma once
// The master editor's own keys in the "settings" object of the effect's
// state: its display choices, selections and view state. Numbers out of a
// key's range are clamped into it; a key of the wrong JSON kind, or a
// harmonics text with other characters, is ignored and leaves the value as
// it was, so a damaged state never puts the editor into a state it cannot
// show. Flags read false only from JSON false.

#include <cJSON.h>

namespace rareri {

class PlugEd;

// Adds the keys to settings (the framework's object of the state).
void writeEditorSettings(PlugEd& editor, cJSON* settings);
// Reads the keys present in settings.
void readEditorSettings(PlugEd& editor, const cJSON* settings);

}  // namespace rareri
