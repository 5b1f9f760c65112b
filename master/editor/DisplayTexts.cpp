/*
 * Turns plain editor numbers into the macro info line and a value column heading, and picks the
 * scale the MIDI-file conversion stores.
 */
#include "master/editor/DisplayTexts.h"

#include "master/model/Macro.h"

#include <algorithm>

namespace rareri {

namespace {

std::string upper(std::string text)
{
    // Only ASCII letters change; every other byte passes through as it is.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string macroInfoLine(int selectedMacro, int type, bool bypassed)
{
    if (selectedMacro < 0) return {};
    // Indices below 146 are global macros; the modulo numbers the macro within its own list, so
    // index 150 reads SCALE 5.
    const char* list = selectedMacro < kMacrosPerList ? "GLOBAL" : "SCALE";
    return std::string(list) + " " + std::to_string(selectedMacro % kMacrosPerList + 1) + " : " +
           upper(bypassed ? "Bypassed" : macroTypeName(type));
}

std::string valueColumnHeading(const std::string& title, int mode, const std::string& upperUnit)
{
    return title + " (" + (mode == 1 ? upperUnit : std::string("RATIO")) + ")";
}

int midiConvertScaleChoice(int index, int count, int active)
{
    if (count <= 1) return -1;
    const int chosen = std::clamp(index, 0, count - 1);
    if (chosen != active) return chosen;
    // Active 0 with chosen 0 gives 1, and active 3 with chosen 3 gives 2.
    return chosen == 0 ? 1 : chosen - 1;
}

}  // namespace rareri
