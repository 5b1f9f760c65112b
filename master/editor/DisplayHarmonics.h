#pragma once
// The harmonics 1..99 the graphs may mark, bit n-1 for harmonic n.

#include <bitset>
#include <optional>
#include <string>

namespace rareri {

using DisplayHarmonics = std::bitset<99>;

// 1, 2, 3 and every prime up to 19.
DisplayHarmonics defaultDisplayHarmonics();
// The settings' form: '0' and '1', the first character for harmonic 99 and
// the last for harmonic 1.
std::string displayHarmonicsText(const DisplayHarmonics& harmonics);
// The set of a settings text; a shorter text leaves the highest harmonics
// clear. None for a text longer than 99 or with any other character.
std::optional<DisplayHarmonics> displayHarmonicsFromText(const std::string& text);

}  // namespace rareri
