#pragma once
// Reading the bulk export's locations, kept in the preference
// "ExportLocations" as an array of {"path": folder, "format": ...}.

#include <optional>
#include <string>

class VaneGlobalPreferences;

namespace rareri {

// The folder of element row; none when there is no such element or it has
// no text path.
std::optional<std::string> exportLocationPath(VaneGlobalPreferences& preferences, int row);

}  // namespace rareri
