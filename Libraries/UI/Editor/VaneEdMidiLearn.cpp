// VaneEd: the entry points of MIDI learn, which its EditorMidiLearn part
// carries out, and pop-up menus at the pointer.

#include "Libraries/UI/Editor/VaneEd.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"

// Forwards to the MIDI-learn part, as the other one-line methods in this file do.
void VaneEd::buildProductUI() { midiLearn.buildMenu(); }

bool VaneEd::controlModifierClicked(CControl* control, int32_t buttons)
{
    return midiLearn.controlModifierClicked(control, buttons);
}

void VaneEd::fillMidiLearnMenu(COptionMenu* menu, nCanMIDILearn* learnable, int tag)
{
    midiLearn.fillMenu(menu, learnable, tag);
}

void VaneEd::popUpMenuAtPointer(COptionMenu* menu)
{
    // Does nothing without a menu or an open frame, because the pointer location comes from the
    // frame.
    if (!menu || !frame) return;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    // A zero-size rectangle at the pointer serves as both the menu's view size and its clickable
    // area, so the left press sent below lands inside it and the menu opens there.
    const CRect at(where.x, where.y, where.x, where.y);
    menu->setViewSize(at);
    menu->setMouseableArea(at);
    menu->onMouseDown(where, kLButton);
}

void VaneEd::collectLearnableControls(int tag) { midiLearn.collectControls(tag); }

void VaneEd::setLearnBlink(bool on) { midiLearn.setBlink(on); }

void VaneEd::updateMidiLearnMarks() { midiLearn.markMappedControls(); }
