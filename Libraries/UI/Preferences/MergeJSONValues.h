#pragma once
// Setting trees: an object of categories by name, each an object of items by
// name, each item an object with a number "value". The master's and the
// client's editors and the UI preference panels keep their settings so.

struct cJSON;

// Copies "value" numbers from source into target for every category and
// item that both trees have (names matched without case); nothing is added
// or removed, so a stored tree cannot reshape the target. Null trees:
// nothing.
void mergeJSONValues(const cJSON* source, cJSON* target);
