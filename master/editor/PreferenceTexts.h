#pragma once
// The texts the master's own preference entries show on the preference
// page, and the normalised value of "Snap Max Error" there.

#include "master/model/LIMConvert.h"

#include <cJSON.h>

#include <optional>
#include <string>

namespace rareri {

// The port names the grid controller's three port menus show.
struct GridPortNames {
    std::string in;
    std::string out;
    std::string midiOut;
};

// The text of the preference called name (any letter case) with the stored
// value (null when absent), at precision places, in the measure; none for a
// preference whose text the framework gives.
std::optional<std::string> masterPreferenceText(const std::string& name, const cJSON* value, int precision,
                                                const LIMConvert& measure, const GridPortNames& ports);

// "Snap Max Error" as the page's control holds it: the ratio clamped to
// 0.01 cents .. 2/1, over 0.01 .. 1200 cents; 50 cents when the ratio is
// absent, incomplete or has a zero denominator.
float snapMaxErrorValue(const cJSON* value);

}  // namespace rareri
