// VaneEd: MIDI learn on controls. A right click (or Control-click) on a
// learnable host-parameter control opens a small menu to learn, relearn,
// forget or cancel; an armed learn makes that parameter's controls blink
// until the engine binds the next controller it sees.

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"

#include <algorithm>
#include <cstdio>
#include <set>

void VaneEd::buildProductUI()
{
    // The menu is invisible by itself; popUpMenuAtPointer opens it where the
    // pointer is, and its choices come back to valueChanged.
    if (!frame) return;
    learnMenu = new COptionMenu(CRect(), this, guiTags.midiLearn);
    learnMenu->setVisible(false);
    frame->addView(learnMenu);
}

bool VaneEd::controlModifierClicked(CControl* control, int32_t buttons)
{
    if (!frame || !learnMenu || !control) return false;
    const bool rightClick = (buttons & kRButton) != 0;
    const bool controlClick = (buttons & kLButton) != 0 && (buttons & kApple) != 0;
    if (!rightClick && !controlClick) return false;
    learnMenuTag = control->getTag();
    if (!isHostParameter(learnMenuTag)) return false;
    auto* learnable = dynamic_cast<nCanMIDILearn*>(control);
    if (!learnable) return false;
    fillMidiLearnMenu(learnMenu, learnable, learnMenuTag);
    popUpMenuAtPointer(learnMenu);
    return true;
}

void VaneEd::fillMidiLearnMenu(COptionMenu* menu, nCanMIDILearn* learnable, int tag)
{
    if (!menu || !learnable) return;
    const bool beingLearned = midiMap->isLearning() &&
                              std::find(learnControls.begin(), learnControls.end(), learnable) != learnControls.end();
    menu->removeAllEntry();
    const int cc = midiMap->controllerOf(tag);
    if (beingLearned) {
        learnMenuMode = 1;
        menu->addEntry("Cancel MIDI Learn");
    } else if (cc >= 0) {
        learnMenuMode = 2;
        char text[64];
        std::snprintf(text, sizeof text, "Mapped to MIDI CC#%d", cc);
        menu->addEntry(text);
        menu->addSeparator();
        menu->addEntry("Relearn MIDI CC...");
        menu->addEntry("Unlearn MIDI CC");
    } else {
        learnMenuMode = 0;
        menu->addEntry("Learn MIDI CC...");
    }
}

void VaneEd::popUpMenuAtPointer(COptionMenu* menu)
{
    if (!menu || !frame) return;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    const CRect at(where.x, where.y, where.x, where.y);
    menu->setViewSize(at);
    menu->setMouseableArea(at);
    menu->onMouseDown(where, kLButton);
}

void VaneEd::handleMidiLearnChoice(int index)
{
    if (midiMap->isLearning()) {
        setLearnBlink(false);
        learnControls.clear();
    }
    if (learnMenuMode == 0 || (learnMenuMode == 2 && index == 2)) {
        learningTag = learnMenuTag;
        collectLearnableControls(learnMenuTag);
        midiMap->armLearn(learnMenuTag);
    } else if (learnMenuMode == 2 && index == 3) {
        midiMap->forgetParameter(learnMenuTag);
        updateMidiLearnMarks();
    } else if (learnMenuMode == 1) {
        cancelMidiLearn();
    }
}

void VaneEd::cancelMidiLearn()
{
    setLearnBlink(false);
    learnControls.clear();
    learningTag = -1;
    midiMap->armLearn(-1);
    updateMidiLearnMarks();
}

void VaneEd::collectLearnableControls(int tag)
{
    for (int i = findNextIndexWithTag(tag, -1); i >= 0; i = findNextIndexWithTag(tag, i))
        if (auto* learnable = dynamic_cast<nCanMIDILearn*>(getControl(i))) learnControls.push_back(learnable);
}

void VaneEd::setLearnBlink(bool on)
{
    for (nCanMIDILearn* learnable : learnControls) learnable->setMIDILearn(on);
}

void VaneEd::updateMidiLearnMarks()
{
    std::set<int> mapped;
    for (int cc = 0; cc < MidiMap::kControllers; ++cc)
        if (const int parameter = midiMap->parameterOf(cc); parameter != -1) mapped.insert(parameter);
    for (int i = 0; i < getControlCount(); ++i) {
        CControl* control = getControl(i);
        int tag = control->getTag();
        auto* learnable = dynamic_cast<nCanMIDILearn*>(control);
        // A wrapped widget (a page, a table row) is tested itself.
        if (auto* wrapper = dynamic_cast<iControlWrapper*>(control)) {
            tag = int(wrapper->getWrapped()->getTag());
            learnable = dynamic_cast<nCanMIDILearn*>(wrapper->getWrapped());
        }
        if (learnable) learnable->setMIDILearn(mapped.count(tag) != 0);
    }
}
