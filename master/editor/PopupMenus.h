#pragma once
// The master editor's pop-up menus: the fixed ones made once when the views
// are built (hidden in the frame; the value handling pops one up and a
// choice comes back as the menu's tag and entry index), and the builders
// that refill a menu just before it opens.
//
// Threads: UI thread only.

#include "master/model/Macro.h"

#include <string>
#include <vector>

class COptionMenu;
class CControlListener;

namespace rareri {

// The tags of the fixed menus (with kMacroTransposeDriftScale and
// kMacroPAdjPickup of the macro model).
enum PopupMenuTag : int {
    kKeyboardMenu = 600,
    kKeyboardFileMenu = 597,
    kAutoMapMenu = 613,
    kMacroMenu = 637,
    kMacroFileMenu = 645,
    kGUISnapMenu = 525,
    kScaleListFileMenu = 533,
    kScaleListMenu = 537,
    kScaleMenu = 575,
    kRefScale = 736,
    kMacroRandomStepsMenu = 675,
    kMacroRandomRegenTriggerMenu = 672,
    kMacroSnapMenu = 710,
    kMacroTransposeResetDriftTrigMenu = 695,
    kTableMenu = 589,
    kScaleParamsMenu = 801,
    kGraphTypeMenu = 771,
    kGraphMenu = 724,
    kCreatorDisplayMenu = 762,
    kScaleCreatorParamMenu = 759,
    kCircleGraphInner = 747,
    kDisplayMenu = 777,
    kCommaRatioMenu = 784,
    kConvertMidiSrcScaleSelectMenu = 793,
    kConvertMidiDestScaleSelectMenu = 790,
};
inline constexpr int kPopupMenuCount = 27;
// The style of a menu whose entries show a check mark.
inline constexpr int kCheckStyle = 1025;

// The fixed menus, in order; the caller owns them.
// capitalisedUnit is the interval measure's unit name ("Cents").
std::vector<COptionMenu*> buildFixedMenus(CControlListener* listener, const std::string& capitalisedUnit);

// "Restart after" (base + 1), "Divide between" (base + 2) and "Spread over"
// (base + 3), each "1 Octave" .. "10 Octaves"; marking menus for the
// auto-map bases 614..625.
void addOctaveSpreadMenus(COptionMenu& menu, CControlListener* listener, int base);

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

// "Step 1" .. "Step n-1" and "Period" for a scale of n steps, the macro's
// steps checked (those outside the menu are ignored).
void buildMacroStepsMenu(COptionMenu* menu, int stepCount, const std::vector<int>& macroSteps);

// "Import kbm..." (and with exportItems "Export kbm...", "Export linear
// kbm..."), then the preset files after a separator that only stands when
// there is at least one file.
void buildMappingPresetMenu(COptionMenu* menu, bool exportItems, const std::vector<std::string>& files);

}  // namespace rareri
