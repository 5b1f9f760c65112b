// Any text read by the strict keyboard-map reader; the first byte picks the
// step count. A successful read has 128 entries and a mapped reference key.
#include "libTun/KbmMapping.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int stepCount = 1 + data[0] * 8;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    KbmMapping map;
    if (!readKbmStream(in, map, stepCount)) return 0;
    if (map.mapping.size() != 128 || map.mapSize < 1 || map.mapSize > 128 || map.referenceNote < 0 ||
        map.referenceNote > 127 || !std::isfinite(map.referenceFrequency) || !(map.referenceFrequency > 0.0))
        std::abort();
    const int position = ((map.referenceNote - map.middleNote) % map.mapSize + map.mapSize) % map.mapSize;
    if (map.mapping[static_cast<size_t>(position)] == -1) std::abort();
    return 0;
}
