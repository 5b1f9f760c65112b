#pragma once
// The master editor's pop-up menus: the fixed ones made once when the views
// are built (hidden in the frame; the value handling pops one up and a
// choice comes back as the menu's tag and entry index), and the builders
// that refill a menu just before it opens.
//
// Threads: UI thread only.

#include "master/editor/Macros/MacroTags.h"
#include "master/engine/RareriEditorTags.h"
#include "master/model/Macro.h"

#include <string>
#include <vector>

class COptionMenu;
class CControlListener;

namespace rareri {

// The tags of the fixed menus that the editor's tag list does not name (the
// rest are there; the macro page builds its own menus), and of the scale
// list's menus, which that list makes and
// fills itself (its FILE menu once, the other two each time one opens).
enum PopupMenuTag : int {
    kGUISnapMenu = 525,
    kScaleListMenu = 537,
    kScaleMenu = 575,
    kTableMenu = 589,
    kScaleParamsMenu = 801,
    kGraphTypeMenu = 771,
    kGraphMenu = 724,
    kCircleGraphInner = 747,
    kDisplayMenu = 777,
    kCommaRatioMenu = 784,
};
inline constexpr int kPopupMenuCount = 14;
// The style of a menu whose entries show a check mark.
inline constexpr int kCheckStyle = 1025;

// The fixed menus, in order; the caller owns them.
// capitalisedUnit is the interval measure's unit name ("Cents").
std::vector<COptionMenu*> buildFixedMenus(CControlListener* listener, const std::string& capitalisedUnit);

// A scale chooser: the fixed entries asked for, a separator after any of
// them, then "n : name" for every scale; the entry at mark (when not
// negative) is checked.
struct ChooserEntries {
    bool none = false;
    bool activeScale = false;
    bool morphScale = false;
    bool graphReference = false;
};
void buildScaleChooserMenu(COptionMenu* menu, const ChooserEntries& fixed, const std::vector<std::string>& names,
                           int mark);

}  // namespace rareri
