#pragma once
// The keyboard's context menu on one key: which items it offers for the
// active scale and the edit records each choice makes. Nothing here changes
// the scale; the records go to the engine.

#include "Libraries/PlugBase/EDLEntry.h"
#include "master/editor/Keyboard/KeyStates.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rareri {

struct KeyMenuScale {
    KeyboardScale keys;
    int scaleIndex = 0;
    bool creatorBuilt = false;    // the scale keeps a creator's cache
    int64_t autoMappingTag = -1;  // -1: no automatic mapping stored
    bool tonicLinked = false;     // REF NOTE follows MAP START
};

struct KeyMenuItems {
    bool mapToStep = false;  // the "Map To Step..." sub-menu, steps 0..S-1
    bool removeMapping = false;
    bool setMapStart = false;
    bool setReference = false;
    bool referenceDisabled = false;
};

KeyMenuItems keyMenuItems(const KeyMenuScale& scale, int key);
// The titles of the sub-menu: "Tonic", "Step 1" .. "Step S-1".
std::vector<std::string> mapToStepTitles(int steps);

enum class KeyMenuChoice { mapToStep, removeMapping, setReference };
// The records of one choice: the kind-36 notice then one group, or nothing
// when the choice makes no edit. shownStep: the "Map To Step..." index.
EDLEntryList keyMenuRecords(const KeyMenuScale& scale, int key, KeyMenuChoice choice, int shownStep = 0);

// Clears a scale's stored automatic mapping, so that a later automatic
// re-mapping does not overwrite a manual edit.
EDLEntryPtr clearAutoMapping(const KeyMenuScale& scale);

// The steps of dragged tuning-table rows the keyboard takes: the elements
// below S; empty when the drag is refused (more than 128 rows, none kept, or
// an automatic mapping that a manual edit must not fight).
std::vector<int> acceptedDragSteps(const std::vector<int>& rows, const KeyMenuScale& scale);
// The drop of accepted steps on a key: the kind-36 notice then a group with
// the keyboard drop record (steps stored as (shown + X) mod S).
EDLEntryList keyboardDropRecords(const KeyMenuScale& scale, int dropKey, bool alternate, std::vector<int> steps);

}  // namespace rareri
