#pragma once
// Saving and loading the macros of the page shown as ".DorireZariri"
// presets. A load replaces the page's macros as one undo step (remove them
// all, then the engine builds the preset's); a file that cannot be read,
// is too large or is not a macro preset is refused with an alert and
// changes nothing.

#include "master/editor/Macros/MacroEdits.h"

#include <string>

namespace rareri {

// Writes the page's macros and their parameter values; false (with an
// alert) when the file cannot be written.
bool saveMacroPreset(const MacroPageAccess& page, const std::string& path);
// Posts the load through the poster; false (with an alert) when refused.
bool loadMacroPreset(const MacroPageAccess& page, MacroPoster& poster, const std::string& path);

}  // namespace rareri
