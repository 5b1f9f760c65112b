#pragma once
// The tooltip text of a tag in the master's editor, from the active scale,
// the scale creators and the preference schema.

#include <string>

namespace rareri {

class PlugEd;

std::string masterTooltipText(PlugEd& editor, int tag);

}  // namespace rareri
