#pragma once
// The bulk export's list of locations, kept in the preference
// "ExportLocations" as an array of {"path": folder, "format": 0 TUN, 1 SCL,
// 2 SCL+KBM}: adding and removing entries.

#include "master/engine/ExportLocationPath.h"

#include <string>

class VaneGlobalPreferences;

namespace rareri {

// The table shows this many locations, and bulk exports use no more.
inline constexpr int kMaxExportLocations = 100;
inline constexpr const char* kExportLocationsFullAlert =
    "The export locations are full (100): remove one to add another.";

// Appends {"path": folder, "format": 0}; a missing or damaged preference
// starts a new array. False (nothing changed) when the list is full.
bool addExportLocation(VaneGlobalPreferences& preferences, const std::string& folder);
// Removes element row; false (nothing changed) when there is none.
bool removeExportLocation(VaneGlobalPreferences& preferences, int row);
// Sets the format (0..2) of element row; false (nothing changed) when there
// is no such element or the format is out of range.
bool setExportLocationFormat(VaneGlobalPreferences& preferences, int row, int format);

}  // namespace rareri
