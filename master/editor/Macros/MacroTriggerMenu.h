#pragma once
// The trigger menus of a Randomise macro's regeneration and a Transpose
// macro's drift reset: "OFF", "AT ZERO", and "MIDI" with its "Note on",
// "CC" and "Channel" choices and a learn toggle ("Learn...", "Relearn..."
// or "Cancel learn", only for a macro), the current choice checked. The items report the
// tags of the menus they stand for with the item's index.

#include "master/editor/Macros/MenuActions.h"
#include "master/engine/TagTextFormat.h"

#include <cstdint>
#include <functional>

namespace rareri {

struct TriggerMenuTags {
    int choice;   // OFF / AT ZERO: 672 or 695
    int midi;     // the MIDI sub-menu and its learn toggle: 678 or 696
    int note;     // 679 or 697
    int cc;       // 680 or 698
    int channel;  // 681 or 699
};
const TriggerMenuTags& regenerationTriggerTags();
const TriggerMenuTags& driftResetTriggerTags();

struct TriggerMenuState {
    int type = -1;     // 0 off, 1 at zero, 2 note on, 3 controller; -1 no macro: no mark, no learn entry
    int32_t word = 0;  // bits 0-15 the note or controller, 16 and up the channel (0 any)
    bool learning = false;
};

// choose(tag, item): a choice of the menu with that tag; toggleLearn: the
// learn item.
void fillTriggerMenu(MenuActions& menu, const TriggerMenuTags& tags, const TriggerMenuState& state,
                      const NoteNaming& naming, int octaveStart, const std::function<void(int, int)>& choose,
                      const std::function<void()>& toggleLearn);

}  // namespace rareri
