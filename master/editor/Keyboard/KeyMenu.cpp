/*
 * Turns the keyboard's context-menu choices and drops into decisions and edit records.
 * keyMenuItems picks the entries a key's menu offers from a copy of the active scale.
 * keyMenuRecords and keyboardDropRecords build the records for a choice or a drop, and withNotice
 * wraps each edit as the update-request record followed by an undo group. A stored automatic
 * mapping on a creator-built scale limits the menu to map start and refuses drops, and menu edits
 * clear a stored mapping in the same group.
 */
#include "master/editor/Keyboard/KeyMenu.h"

#include "master/editor/Keyboard/KeyGeometry.h"
#include "master/engine/MasterEDLEntries.h"

#include <algorithm>
#include <memory>

namespace rareri {

namespace {

constexpr int64_t kChromaticSpread = 617;
constexpr int64_t kWhiteSpread = 621;

// Tags up to kChromaticSpread accept every key as map start, tags above it up to kWhiteSpread
// accept only white keys, and larger tags accept only black keys.
bool keySuitsAutoMapping(int64_t tag, int key)
{
    if (tag <= kChromaticSpread) return true;
    if (tag <= kWhiteSpread) return !isBlackKey(key);
    return isBlackKey(key);
}

// The stored mapping entry at the key's map position, or -1 when the key has no position or the
// array is shorter than that position.
int mapEntry(const KeyboardScale& s, int key)
{
    const int p = mapPosition(s, key);
    return p >= 0 && p < int(s.mapping.size()) ? s.mapping[size_t(p)] : -1;
}

// Only a creator-built scale that has a stored tag counts as holding an automatic mapping.
bool holdsAutoMapping(const KeyMenuScale& s) { return s.creatorBuilt && s.autoMappingTag != -1; }

}  // namespace

EDLEntryPtr clearAutoMapping(const KeyMenuScale& s)
{
    // Keeps the current map start and size, and writes -1, 0 and -1 into the reference key,
    // octaves and reference frequency fields.
    auto clear = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kSetAutoMap, s.scaleIndex);
    clear->mapStart = s.keys.mapStart;
    clear->mapSize = s.keys.mapSize;
    clear->refKey = -1;
    clear->octaves = 0;
    clear->refFreq = -1.0;
    clear->update = true;
    return clear;
}

namespace {

// The kind-36 notice, then the group of the edit (after the clearing of a
// stored automatic mapping when clearAuto).
EDLEntryList withNotice(const KeyMenuScale& s, EDLEntryPtr edit, bool clearAuto)
{
    auto group = std::make_unique<EDLGroupEntry>(true);
    // The clearing goes first in the group, so the edit applies to a scale with no stored
    // automatic mapping.
    if (clearAuto && s.autoMappingTag != -1) group->children.push_back(clearAutoMapping(s));
    group->children.push_back(std::move(edit));
    EDLEntryList records;
    records.push_back(std::make_unique<EDLEntry>(kEDLAdjusterUpdateRequest, false));
    records.push_back(std::move(group));
    return records;
}

EDLEntryPtr mapRecord(const KeyMenuScale& s, int32_t action, int position, int step)
{
    auto map = std::make_unique<KeyboardEDLEntry>(action, s.scaleIndex, position, step, true);
    map->index = -1;
    map->refKey = s.keys.refKey;
    return map;
}

}  // namespace

KeyMenuItems keyMenuItems(const KeyMenuScale& s, int key)
{
    KeyMenuItems items;
    // A key counts as mapped when its map position holds a step (>= 0).
    const bool mapped = mapEntry(s.keys, key) >= 0;
    if (holdsAutoMapping(s)) {
        items.setMapStart = keySuitsAutoMapping(s.autoMappingTag, key);
    } else {
        // The map's first key moves down when the map would run past key 127: mapStart 120 with
        // mapSize 12 gives start 116, so keys 116..127 get the sub-menu.
        const int start = s.keys.mapStart + s.keys.mapSize <= 128 ? s.keys.mapStart : 128 - s.keys.mapSize;
        if (key >= start && key < start + s.keys.mapSize) {
            items.mapToStep = true;
            // Only the map's own M entries count: the stored array keeps
            // entries past the map size (the identity, for one).
            const size_t size = std::min(size_t(std::max(0, s.keys.mapSize)), s.keys.mapping.size());
            const auto mappedCount = std::count_if(s.keys.mapping.begin(), s.keys.mapping.begin() + std::ptrdiff_t(size),
                                                   [](int m) { return m >= 0; });
            // Removal is offered only while another mapped entry would remain, so the menu never
            // removes the map's last step.
            items.removeMapping = mappedCount > 1 && mapped;
        }
        // Without an automatic mapping, any key may become the map start.
        items.setMapStart = true;
    }
    items.setReference = mapped;
    // The key that already is the reference shows the item, but disabled.
    items.referenceDisabled = mapped && key == s.keys.refKey;
    return items;
}

std::vector<std::string> mapToStepTitles(int steps)
{
    // A steps count of 1 or less still gives the single "Tonic" title.
    std::vector<std::string> titles{"Tonic"};
    for (int i = 1; i < steps; ++i) titles.push_back("Step " + std::to_string(i));
    return titles;
}

EDLEntryList keyMenuRecords(const KeyMenuScale& s, int key, KeyMenuChoice choice, int shownStep)
{
    const int position = mapPosition(s.keys, key);
    EDLEntryPtr edit;
    switch (choice) {
        case KeyMenuChoice::mapToStep:
            // A key with no map position or a shown step outside 0..S-1 makes no edit. The shown
            // step is stored shifted: with S 12 and X 3, shown step 10 is stored as 1.
            if (position < 0 || shownStep < 0 || shownStep >= s.keys.steps) return {};
            edit = mapRecord(s, KeyboardEDLEntry::kMap, position, storedStep(s.keys, shownStep));
            break;
        case KeyMenuChoice::removeMapping:
            if (position < 0 || mapEntry(s.keys, key) < 0) return {};
            // The record carries the step the key holds now, read from the mapping.
            edit = mapRecord(s, KeyboardEDLEntry::kRemoveMap, position, mapEntry(s.keys, key));
            break;
        case KeyMenuChoice::setReference: {
            if (key < 0 || key > 127) return {};
            auto ref = std::make_unique<RefKeyEDLEntry>(s.scaleIndex, key, true, true);
            ref->index = -1;
            edit = std::move(ref);
            break;
        }
    }
    return withNotice(s, std::move(edit), true);
}

std::vector<int> acceptedDragSteps(const std::vector<int>& rows, const KeyMenuScale& s)
{
    // More than 128 rows or an automatic mapping refuses the whole drag. Otherwise rows outside
    // 0..S-1 drop out and the rest stay in order, duplicates included.
    if (holdsAutoMapping(s) || rows.empty() || rows.size() > 128) return {};
    std::vector<int> steps;
    for (int row : rows)
        if (row >= 0 && row < s.keys.steps) steps.push_back(row);
    return steps;
}

EDLEntryList keyboardDropRecords(const KeyMenuScale& s, int dropKey, bool alternate, std::vector<int> steps)
{
    if (dropKey < 0 || dropKey > 127 || steps.empty() || holdsAutoMapping(s)) return {};
    auto drop = std::make_unique<KeyboardDropEDLEntry>(s.scaleIndex, dropKey, alternate, true);
    drop->index = -1;
    for (int& step : steps) step = storedStep(s.keys, step);
    drop->dragSteps = std::move(steps);
    // A drop's group gets no clearing record, because holdsAutoMapping has already refused drops
    // on such scales.
    return withNotice(s, std::move(drop), false);
}

}  // namespace rareri
