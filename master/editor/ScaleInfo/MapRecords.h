#pragma once
// The keyboard-menu records that several mapping edits share.

#include "master/engine/MasterEDLEntries.h"

namespace rareri {

// Makes the definition's map start, size, reference and mapping those of
// scale index again (action "map").
std::unique_ptr<KeyboardMenuEDLEntry> mapRecord(const ScaleDefinition& definition, int index);

// Forgets the automatic-mapping choice of scale index, so that a manual map
// stays when a scale creator next rebuilds the scale.
std::unique_ptr<KeyboardMenuEDLEntry> autoMapClearingRecord(int index);

// A creator built the scale and it keeps an automatic-mapping choice.
bool holdsAutoMapping(const Scale& scale);

// A creator's white-key or black-key layout lays its map from keys of its
// own colour only: false for a map start key of the other colour.
bool takesMapStart(const Scale& scale, int key);

}  // namespace rareri
