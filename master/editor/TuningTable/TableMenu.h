#pragma once
// The tuning table's menu, filled each time its button opens it: how macro
// adjustments are shown, the table-wide scale actions (each enabled only when
// it would change something), the approximation by a smaller scale and the
// MIDI-file items. The graph menu is built from the same sections, with the
// snap choices before the scale actions. Choices come back by the menus'
// tags: the top menu's entries by title (the table actions), the sub-menus
// by their own tags.

#include <string>
#include <vector>

class COptionMenu;
class CControlListener;

namespace rareri {

inline constexpr int kMacroDisplayMenuTag = 591;
inline constexpr int kApproximateMenuTag = 592;
inline constexpr int kSnapSourceMenuTag = 725;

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

class Plug;
// The facts of the active scale and the list, read under each scale's lock.
TableMenuFacts readTableMenuFacts(Plug& plug, bool differenceDisplay);

// The graph menu's snap choices: "Enable snap" and what "Snap to" names.
struct SnapChoices {
    bool alwaysSnap = false;
    int source = 0;  // 0 harmonics, 1 the measure, 2 the reference scale
    std::string unitName;  // capitalised ("Cents")
};

// "Display macro adjustments as" > [591: "Absolute", "Difference"].
void addMacroDisplaySection(COptionMenu& menu, const TableMenuFacts& facts, CControlListener* listener);
// Nothing while a creator makes the scale's steps. Otherwise, with snap (the
// graph menu): "---SNAP---" and its choices; then "---SCALE---" with the
// scale actions and "Approximate scale" > [592].
void addSnapAndScaleSections(COptionMenu& menu, const TableMenuFacts& facts, const SnapChoices* snap,
                             CControlListener* listener);
// Empties menu and fills it; sub-menus are made with listener.
void fillTableMenu(COptionMenu& menu, const TableMenuFacts& facts, CControlListener* listener);

}  // namespace rareri
