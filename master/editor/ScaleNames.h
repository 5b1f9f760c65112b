#pragma once
// The names of the master's scales, for the menus that choose a scale.

#include <string>
#include <vector>

namespace rareri {

class Plug;

// The scales' names in list order, each read under its scale's mutex.
std::vector<std::string> scaleNamesOf(Plug& plug);

}  // namespace rareri
