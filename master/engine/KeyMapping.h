#pragma once
// Which step a key plays through a scale's keyboard mapping: the mapping
// repeats every map size keys from the tonic key.
#include "master/model/ScaleDefinition.h"

// The mapping position of key n, or -1 for an empty map.
inline int mapPosition(const ScaleDefinition& d, int key)
{
    if (d.mapsize < 1) return -1;
    int p = (key - d.tonickey) % d.mapsize;
    return p < 0 ? p + d.mapsize : p;
}

// The step number key n plays (0 the tonic), or -1 when it is unmapped.
inline int stepOfKey(const ScaleDefinition& d, int key)
{
    const int p = mapPosition(d, key);
    if (key < 0 || key >= kNumKeys || p < 0 || p >= static_cast<int>(d.mapping.size())) return -1;
    return d.mapping[static_cast<size_t>(p)];
}

// Whole periods (map sizes) between the tonic key and key n, rounded down.
inline int periodsFromTonic(const ScaleDefinition& d, int key)
{
    if (d.mapsize < 1) return 0;
    const int offset = key - d.tonickey;
    const int p = mapPosition(d, key);
    return (offset - p) / d.mapsize;
}
