#pragma once
// The editor's UI settings: the bundle resource "uisettings" of type "json",
// an object of groups of items.

#include <cJSON.h>

// The parsed object (the caller deletes it); null when the bundle has no
// such resource or it is not a JSON object.
cJSON* readUiSettingsResource();
