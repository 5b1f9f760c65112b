#pragma once
// MIDI selection of the active scale and of the morph scale: the menus
// "Active scale select" (539-550) and "Morph scale select" (551-562), each
// setting how incoming MIDI picks the scale (a note in a key range, a
// controller's value, program change, and increment and decrement
// controllers), or learning it from the next message. Every choice posts the
// target's whole setup as one record; a learn goes through the editor's
// learn of the target's parameter (its field blinks) and arms the engine,
// whose MIDI path posts the learnt setup itself.
//
// Threads: UI thread; the learn slot and the learn item are atomics the
// audio thread reads.

#include "master/engine/Plug.h"

#include "master/engine/TagTextFormat.h"

#include <string>

class CControlListener;
class COptionMenu;

namespace rareri {

class PlugEd;

// A target's setup: the control kind, its control word and the step word.
using SelectWords = Plug::ScaleSelectWords;

class ScaleSelectMenus {
public:
    ScaleSelectMenus(Plug& plug, PlugEd& editor) : plug(plug), editor(editor) {}

    // Fills menu 538 with the target menus, built for the current setups and
    // learn state: "Morph scale select" only while the global macros or the
    // active scale's hold an enabled scale morph macro.
    void fillMenu(COptionMenu* menu, CControlListener* listener, int octaveOffset);
    // A choice of item index in the menu of tag (539-562); menu is that
    // menu. True when the tag is one of them.
    bool choose(int tag, COptionMenu* menu, int index);

    SelectWords words(bool morph) const { return plug.scaleSelectMidi[morph ? 1 : 0].load(); }

private:
    COptionMenu* targetMenu(CControlListener* listener, bool morph, int octaveOffset);
    COptionMenu* stepMenu(CControlListener* listener, bool morph, bool increment);
    void post(bool morph, const SelectWords& words);
    // Through the editor's learn of the Scale or Morph Scale parameter, so
    // that its field blinks; relearn: the item offered "Relearn...".
    void startLearn(bool morph, int item, bool relearn);
    void cancelLearn(bool morph);
    bool learning(bool morph) const;

    Plug& plug;
    PlugEd& editor;
};

// "60 : C3", or "3Ch : C3" with hexadecimal key numbers; the note spelled
// by the naming's names.
std::string keyItemText(int key, int octaveOffset, bool hexadecimal, const NoteNaming& naming);

}  // namespace rareri
