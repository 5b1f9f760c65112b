#pragma once
// The macro list's four menus (add, row, type and MIDI), rebuilt from the
// macro at each opening; their items post through MacroEdits.

#include "master/editor/Macros/MacroEdits.h"
#include "master/editor/Macros/MenuActions.h"
#include "master/engine/TagTextFormat.h"

#include <memory>
#include <vector>

namespace rareri {

// Menu tags the list owns (they never reach the editor's dispatch).
enum MacroListMenuTag {
    kMacroAddMenu = 92000,
    kMacroCopyOfMenu = 92001,
    kMacroRowMenu = 92002,
    kMacroTypeMenu = 92006,
    kMacroMidiMenu = 92007,
    kMacroMidiCCMenu = 92008,
    kMacroMidi14BitMenu = 92009,
    kMacroNoteOnMenu = 92010,
    kMacroNoteChannelMenu = 92011,
    kMacroNoteStartMenu = 92012,
    kMacroNoteEndMenu = 92013,
    kMacroStepVelocityMenu = 92014,
    kMacroNoteZeroMenu = 92015,
    kMacroIncrementMenu = 92016,
    kMacroIncrementCCMenu = 92017,
    kMacroIncrementValueMenu = 92018,
    kMacroDecrementMenu = 92019,
    kMacroDecrementCCMenu = 92020,
    kMacroDecrementValueMenu = 92021
};

// The type menus' names in menu order and their types.
const std::vector<const char*>& macroTypeMenuNames();
int macroTypeFromName(const char* name);

// How key items read: "%d : %s%d", or "%2.2Xh : %s%d" in the hex format.
std::string macroKeyLabel(int key, const NoteNaming& naming, int octaveStart);

struct MacroListMenuContext {
    MacroEdits& edits;
    NoteNaming naming;
    int octaveStart = -2;
};

void buildMacroTypeMenu(MenuActions& menu, MacroListMenuContext& context, int macro);
// New macros go to the end; "Copy of" offers every macro of the page.
void buildMacroAddMenu(MenuActions& menu, MacroListMenuContext& context);
// selected: the macros of the selected rows in row order; copied: the
// list's clipboard (may be null), which "Copy" replaces.
void buildMacroRowMenu(MenuActions& menu, MacroListMenuContext& context, int macro, const std::vector<int>& selected,
                       std::shared_ptr<std::unique_ptr<Macro>> copied);
void buildMacroMidiMenu(MenuActions& menu, MacroListMenuContext& context, int macro);

}  // namespace rareri
