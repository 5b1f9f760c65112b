#pragma once
// Saving and loading the macros of a page as ".DorireZariri" presets. A
// load replaces a list's macros as one undo step (remove them all, then the
// engine builds the preset's); a file that cannot be read, is too large or
// is not a macro preset is refused with an alert and changes nothing.

#include "master/editor/Macros/MacroEdits.h"

#include <memory>
#include <string>
#include <vector>

namespace rareri {

// What a save writes: a copy of the page's macros and the values of their
// host parameters.
struct MacroPresetContent {
    std::unique_ptr<Macros> list;
    std::vector<double> values;
};

// The page's macros and values as they are now; none when the page has no
// list.
std::shared_ptr<const MacroPresetContent> takeMacroPreset(const MacroPageAccess& page);
// Writes the content; false (with an alert) when the file cannot be written.
bool saveMacroPreset(const MacroPresetContent& content, const std::string& path);
// Posts through the poster the load of the preset into the list of the
// scale (-1: the global list); false (with an alert) when refused.
bool loadMacroPreset(Plug& plug, int scale, MacroPoster& poster, const std::string& path);

}  // namespace rareri
