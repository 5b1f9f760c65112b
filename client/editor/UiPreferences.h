#pragma once
// The editor's UI preferences: groups of items, each item an object with a
// number "value" (the bundle resource "uisettings"), kept in the state under
// "uiprefs".

#include <cJSON.h>

namespace midiclient {

// Takes from stored every "value" number of a group and item that the
// editor's object has too; anything else of stored is ignored and nothing is
// added, so a state cannot reshape the editor's preferences.
void mergeUiPreferences(cJSON* editorPreferences, const cJSON* stored);

}  // namespace midiclient
