#pragma once
// The one line of help the master's editor shows in its tooltip bar for the
// control under the pointer: a text per tag, with ranges for the tuning
// table's cells (which depend on the active scale's step count), the scale
// list, the macro parameters, the scale creators' parameters and the
// preference page.

#include <functional>
#include <string>

namespace rareri {

// What the texts depend on besides the tag.
struct TooltipSources {
    // The active scale's steps per period.
    int steps = 12;
    // The description of parameter p of creator c; empty out of range.
    std::function<std::string(int c, int p)> creatorDescription;
    // The tooltip of the preference entry shown by a tag; empty when the tag
    // is not a preference control or the entry has none.
    std::function<std::string(int tag)> preferenceTooltip;
};

// The help text of a tag; empty for none (and for -1, no control).
std::string tooltipText(int tag, const TooltipSources& sources);

// The fixed texts, by tag, ascending: for checking every control of the
// layout has one.
struct TooltipEntry {
    int tag;
    const char* text;
};
const TooltipEntry* tooltipTable(int& count);

}  // namespace rareri
