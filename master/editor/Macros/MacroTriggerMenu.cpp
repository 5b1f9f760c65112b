/*
 * Builds the trigger menus that a Randomise macro's regeneration and a Transpose macro's drift
 * reset share. The two tag sets are function-local statics, made on first use and returned by
 * reference. fillTriggerMenu empties the given MenuActions and builds it again from a
 * TriggerMenuState. Each item reports its own menu's tag and its index through choose. The learn
 * item is the only one that calls toggleLearn instead.
 */
#include "master/editor/Macros/MacroTriggerMenu.h"

#include "master/editor/Macros/MacroListMenus.h"
#include "master/editor/Macros/MacroTags.h"

#include <string>

namespace rareri {

const TriggerMenuTags& regenerationTriggerTags()
{
    // Static, so the returned reference stays valid for the whole process.
    static const TriggerMenuTags tags{kMacroRandomRegenTriggerMenu, kMacroRandomRegenMidiMenu,
                                      kMacroRandomRegenMidiMenuNote, kMacroRandomRegenMidiMenuCC,
                                      kMacroRandomRegenMidiMenuChannel};
    return tags;
}

const TriggerMenuTags& driftResetTriggerTags()
{
    static const TriggerMenuTags tags{kMacroTransposeResetDriftTrigMenu, kMacroTransposeResetDriftMidiMenu,
                                      kMacroTransposeResetDriftMenuNote, kMacroTransposeResetDriftMenuCC,
                                      kMacroTransposeResetDriftMenuChannel};
    return tags;
}

void fillTriggerMenu(MenuActions& menu, const TriggerMenuTags& tags, const TriggerMenuState& state,
                      const NoteNaming& naming, int octaveStart, const std::function<void(int, int)>& choose,
                      const std::function<void()>& toggleLearn)
{
    menu.clear();
    COptionMenu* root = menu.root();
    // The capture copies choose, tag and index into each action, so the actions still work after
    // this call has returned.
    const auto item = [&](COptionMenu* into, const std::string& title, int tag, int index, bool checked) {
        menu.add(into, title.c_str(), [choose, tag, index] { choose(tag, index); }, {checked, false});
    };
    item(root, "OFF", tags.choice, 0, state.type == 0);
    item(root, "AT ZERO", tags.choice, 1, state.type == 1);
    const bool midi = state.type == 2 || state.type == 3;
    COptionMenu* sub = menu.subMenu(root, "MIDI", tags.midi, {midi, false});
    // For example, a word of 3 * 65536 + 60 = 196668 splits into number 60 and channel 3.
    const int number = state.word & 0xFFFF;
    const int channel = (state.word >> 16) & 0xFFFF;
    COptionMenu* notes = menu.subMenu(sub, "Note on", tags.note, {state.type == 2, false});
    // The item index is the key number, from 0 to 127; choose gets that number with the note tag.
    for (int key = 0; key < 128; ++key)
        item(notes, macroKeyLabel(key, naming, octaveStart), tags.note, key, state.type == 2 && number == key);
    COptionMenu* controllers = menu.subMenu(sub, "CC", tags.cc, {state.type == 3, false});
    for (int cc = 0; cc < 128; ++cc)
        item(controllers, "CC" + std::to_string(cc), tags.cc, cc, state.type == 3 && number == cc);
    // The channel is marked only while a note or a controller triggers.
    COptionMenu* channels = menu.subMenu(sub, "Channel", tags.channel);
    // Index 0 stands for any channel, and indexes 1 to 16 for the channels themselves.
    item(channels, "Any channel", tags.channel, 0, midi && channel == 0);
    for (int c = 1; c <= 16; ++c) item(channels, "Channel " + std::to_string(c), tags.channel, c, midi && channel == c);
    menu.separator(sub);
    // With type -1 no learn item is added, but the separator already ends the MIDI sub-menu.
    if (state.type < 0) return;
    // "Cancel learn" wins while learning; otherwise a MIDI trigger reads "Relearn..." and any
    // other type "Learn...".
    const char* learn = state.learning ? "Cancel learn" : midi ? "Relearn..." : "Learn...";
    menu.add(sub, learn, [toggleLearn] { toggleLearn(); });
}

}  // namespace rareri
