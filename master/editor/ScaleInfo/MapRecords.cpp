#include "master/editor/ScaleInfo/MapRecords.h"

namespace rareri {

std::unique_ptr<KeyboardMenuEDLEntry> mapRecord(const ScaleDefinition& definition, int index)
{
    auto map = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kMap, index);
    map->presetTag = kNoPresetTag;
    map->mapStart = definition.tonickey;
    map->mapSize = definition.mapsize;
    map->refKey = definition.refkey;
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

bool holdsAutoMapping(const Scale& scale) { return scale.scaleCache && scale.autoMappingTag != kNoAutoMapping; }

bool takesMapStart(const Scale& scale, int key)
{
    // The layouts of white keys, then of black keys (from 622 on).
    constexpr int kFirstWhiteLayout = 618, kFirstBlackLayout = 622, kLastBlackLayout = 625;
    const int64_t layout = scale.autoMappingTag;
    if (!scale.scaleCache || layout < kFirstWhiteLayout || layout > kLastBlackLayout) return true;
    const int pitchClass = ((key % 12) + 12) % 12;
    const bool black = pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    return black == (layout >= kFirstBlackLayout);
}

}  // namespace rareri
