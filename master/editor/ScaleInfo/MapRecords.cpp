/*
 * Builds the keyboard-menu records that several mapping edits share, and answers two questions
 * about a creator-built scale's automatic mapping. mapRecord copies the definition's map start,
 * size, reference key and frequency, and step mapping into a record for scale index.
 * autoMapClearingRecord carries only its kind, the index, kNoPresetTag and zero octaves.
 */
#include "master/editor/ScaleInfo/MapRecords.h"
#include "master/editor/Keyboard/KeyGeometry.h"

namespace rareri {

std::unique_ptr<KeyboardMenuEDLEntry> mapRecord(const ScaleDefinition& definition, int index)
{
    auto map = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kMap, index);
    map->presetTag = kNoPresetTag;
    map->mapStart = definition.tonickey;
    map->mapSize = definition.mapsize;
    map->refKey = definition.refkey;
    // No preset pattern and octaves -1: the copied mapping itself is the map.
    map->octaves = -1;
    map->refFreq = definition.reffreq;
    map->mapping = definition.mapping;
    return map;
}

std::unique_ptr<KeyboardMenuEDLEntry> autoMapClearingRecord(int index)
{
    auto clear = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kSetAutoMap, index);
    clear->presetTag = kNoPresetTag;
    clear->octaves = 0;
    return clear;
}

// Both are needed: a scale with no creator cache holds no automatic mapping, whatever tag it
// keeps.
bool holdsAutoMapping(const Scale& scale) { return scale.scaleCache && scale.autoMappingTag != kNoAutoMapping; }

bool takesMapStart(const Scale& scale, int key)
{
    // The layouts of white keys, then of black keys (from 622 on).
    constexpr int kFirstWhiteLayout = 618, kFirstBlackLayout = 622, kLastBlackLayout = 625;
    const int64_t layout = scale.autoMappingTag;
    // No creator, or a tag outside 618..625, lets any key start the map. A white layout such as
    // 620 takes only white keys, and 623 takes only black keys.
    if (!scale.scaleCache || layout < kFirstWhiteLayout || layout > kLastBlackLayout) return true;
    return isBlackKey(key) == (layout >= kFirstBlackLayout);
}

}  // namespace rareri
