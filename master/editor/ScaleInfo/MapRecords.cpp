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

}  // namespace rareri
