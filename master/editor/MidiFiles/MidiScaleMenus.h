#pragma once
// The menus through which MIDI files are converted between scales: the scale
// choosers (every scale of the list by number and name, the active one not
// selectable) and the scale-parameters menu with its MIDI items.

#include <string>
#include <vector>

class COptionMenu;

namespace rareri {

// Tags of the scale-parameters menu's sub-menus and of the chooser menus.
inline constexpr int kScaleParamsConvertFromMenu = 786;
inline constexpr int kScaleParamsConvertToMenu = 787;

// Fills menu with "<n>: <name>" for each scale, the active scale's entry
// disabled; no other entries, nothing checked.
void fillScaleChooser(COptionMenu& menu, const std::vector<std::string>& scaleNames, int active);

// Fills the scale-parameters menu: the title "---MIDI---", "Create subset
// from MIDI files..." (disabled while the list is full) and, with two scales
// or more, the sub-menus "Convert MIDI files to scale..." (tag 787) and
// "Convert MIDI files from scale..." (tag 786), each a scale chooser.
void fillScaleParamsMenu(COptionMenu& menu, const std::vector<std::string>& scaleNames, int active, int maxScales);

}  // namespace rareri
