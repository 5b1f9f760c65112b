#pragma once
// The harmonics 1..99 the graphs may mark, bit n-1 for harmonic n.

#include <bitset>
#include <string>

namespace rareri {

using DisplayHarmonics = std::bitset<99>;

// 1, 2, 3 and every prime up to 19.
DisplayHarmonics defaultDisplayHarmonics();
// The settings' form: '0' and '1' from harmonic 1 on.
std::string displayHarmonicsText(const DisplayHarmonics& harmonics);

}  // namespace rareri
