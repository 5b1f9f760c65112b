#pragma once
// The tuning table's menu, filled each time its button opens it: how macro
// adjustments are shown, the table-wide scale actions (each enabled only when
// it would change something), the approximation by a smaller scale and the
// MIDI-file items. Choices come back by the menus' tags: the top menu's
// entries by title (the table actions), the sub-menus by their own tags.

#include <string>
#include <vector>

class COptionMenu;
class CControlListener;

namespace rareri {

inline constexpr int kMacroDisplayMenuTag = 591;
inline constexpr int kApproximateMenuTag = 592;

// What the menu shows about the active scale and the list.
struct TableMenuFacts {
    bool creator = false;            // the scale is made by a scale creator
    bool macrosExist = false;        // global macros or the scale's own
    bool differenceDisplay = false;  // macro adjustments shown as differences
    bool outOfOrder = false;         // a step below 1/1 or its predecessor
    bool someUnmapped = false;       // a step no key plays
    bool duplicates = false;         // a step equal to another, to 1/1 or the period
    std::vector<std::string> scaleNames;
    std::vector<int> stepsPerScale;  // one per scale of the list
    int active = 0;
    int maxScales = 128;
};

// Empties menu and fills it; sub-menus are made with listener.
void fillTableMenu(COptionMenu& menu, const TableMenuFacts& facts, CControlListener* listener);

}  // namespace rareri
