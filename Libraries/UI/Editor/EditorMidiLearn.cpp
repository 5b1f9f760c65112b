/*
 * Keeps one editor's MIDI-learn state and drives the menu flow. controlModifierClicked records the
 * tag and opens the menu, fillMenu sets learnMenuMode from the shared MidiMap, and handleChoice
 * combines that mode with the chosen index to arm, forget or cancel. While a learn is armed, tick
 * blinks the collected controls. It ends the learn once holdsLearn finds the map's slot no longer
 * holds this editor's tag. request lets a product's own menu set the tag and mode that
 * handleChoice acts on.
 */
#include "Libraries/UI/Editor/EditorMidiLearn.h"

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

void EditorMidiLearn::buildMenu()
{
    if (!editor.frame) return;
    // The editor is the menu's listener and guiTags.midiLearn is its tag, which is how the choices
    // come back.
    learnMenu = new COptionMenu(CRect(), &editor, editor.guiTags.midiLearn);
    learnMenu->setVisible(false);
    editor.frame->addView(learnMenu);
}

bool EditorMidiLearn::controlModifierClicked(CControl* control, int32_t buttons)
{
    if (!editor.frame || !learnMenu || !control) return false;
    const bool rightClick = (buttons & kRButton) != 0;
    const bool controlClick = (buttons & kLButton) != 0 && (buttons & kApple) != 0;
    if (!rightClick && !controlClick) return false;
    // Stored before the checks, so even a refused click changes learnRequestTag.
    learnRequestTag = control->getTag();
    // A false answer lets the frame handle the click as usual.
    if (!editor.isHostParameter(learnRequestTag)) return false;
    auto* learnable = dynamic_cast<nCanMIDILearn*>(control);
    if (!learnable) return false;
    editor.fillMidiLearnMenu(learnMenu, learnable, learnRequestTag);
    editor.popUpMenuAtPointer(learnMenu);
    return true;
}

void EditorMidiLearn::fillMenu(COptionMenu* menu, nCanMIDILearn* learnable, int tag)
{
    if (!menu || !learnable) return;
    MidiMap& map = *editor.midiMap;
    // Cancel is offered only while this editor's own learn is armed and this very control is among
    // its blinking ones.
    const bool beingLearned =
        holdsLearn() && std::find(controls.begin(), controls.end(), learnable) != controls.end();
    menu->removeAllEntry();
    const int cc = map.controllerOf(tag);
    if (beingLearned) {
        learnMenuMode = 1;
        menu->addEntry("Cancel MIDI Learn");
    } else if (cc >= 0) {
        // handleChoice takes index 2 as relearn and 3 as unlearn, counting the mapping line as 0.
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

void EditorMidiLearn::handleChoice(int index)
{
    MidiMap& map = *editor.midiMap;
    // This editor's earlier learn stops blinking (another editor's is not
    // its to touch).
    if (!controls.empty()) {
        editor.setLearnBlink(false);
        controls.clear();
    }
    // Learn in mode 0 arms for any index, as does relearn. Mode 2 with index 0 or 1 only stops the
    // earlier blink.
    if (learnMenuMode == 0 || (learnMenuMode == 2 && index == 2)) {
        learnTargetTag = learnRequestTag;
        editor.collectLearnableControls(learnRequestTag);
        // The product's own learns end first, so one controller binds once.
        editor.learnArming(learnRequestTag);
        // holdsLearn later compares the map's slot for this effect against learnTargetTag.
        map.armLearn(learnRequestTag, editor.effect);
    } else if (learnMenuMode == 2 && index == 3) {
        map.forgetParameter(learnRequestTag);
        editor.updateMidiLearnMarks();
    } else if (learnMenuMode == 1) {
        cancel();
    }
}

void EditorMidiLearn::learn(int tag)
{
    // Forces mode 0 so that handleChoice arms the tag whatever the menu showed last.
    request(tag, 0);
    handleChoice(0);
}

void EditorMidiLearn::request(int tag, int menuMode)
{
    learnRequestTag = tag;
    learnMenuMode = menuMode;
}

void EditorMidiLearn::cancel()
{
    editor.setLearnBlink(false);
    controls.clear();
    learnTargetTag = -1;
    // Cancels only this effect's learn in the shared map.
    editor.midiMap->cancelLearnOf(editor.effect);
    editor.learnEnded();
    editor.updateMidiLearnMarks();
}

void EditorMidiLearn::collectControls(int tag)
{
    // -1 asks for the first index and a negative answer ends the walk. Controls are appended, and
    // handleChoice clears the list beforehand.
    for (int i = editor.findNextIndexWithTag(tag, -1); i >= 0; i = editor.findNextIndexWithTag(tag, i))
        if (auto* learnable = dynamic_cast<nCanMIDILearn*>(editor.getControl(i))) controls.push_back(learnable);
}

void EditorMidiLearn::setBlink(bool on)
{
    for (nCanMIDILearn* learnable : controls) learnable->setMIDILearn(on);
}

void EditorMidiLearn::markMappedControls()
{
    std::set<int> mapped;
    // Inverts the map into a set, so a parameter mapped from several controllers counts once.
    for (int cc = 0; cc < MidiMap::kControllers; ++cc)
        if (const int parameter = editor.midiMap->parameterOf(cc); parameter != -1) mapped.insert(parameter);
    for (int i = 0; i < editor.getControlCount(); ++i) {
        CControl* control = editor.getControl(i);
        int tag = control->getTag();
        auto* learnable = dynamic_cast<nCanMIDILearn*>(control);
        // A wrapped widget (a page, a table row) is tested itself.
        if (auto* wrapper = dynamic_cast<iControlWrapper*>(control)) {
            tag = int(wrapper->getWrapped()->getTag());
            learnable = dynamic_cast<nCanMIDILearn*>(wrapper->getWrapped());
        }
        // Every learnable control is set, which also clears the marks of parameters that are no
        // longer mapped.
        if (learnable) learnable->setMIDILearn(mapped.count(tag) != 0);
    }
}

void EditorMidiLearn::tick(int64_t now)
{
    if (learnTargetTag == -1) return;
    // Completed by the engine, cancelled, or taken by another editor's learn.
    if (!holdsLearn()) {
        editor.setLearnBlink(false);
        learnTargetTag = -1;
        controls.clear();
        editor.learnEnded();
        editor.updateMidiLearnMarks();
    } else {
        // now * 0.002 counts half-seconds, so the blink toggles every 500 ms: now 1700 gives
        // floor(3.4) = 3, which is odd, so the blink is on.
        editor.setLearnBlink((int64_t(std::floor(double(now) * 0.002)) & 1) != 0);
    }
}

void EditorMidiLearn::forget()
{
    // Unlike cancel, this touches no view: no blink is switched off and no marks are updated.
    learnMenu = nullptr;
    controls.clear();
    learnTargetTag = -1;
    editor.midiMap->cancelLearnOf(editor.effect);
    editor.learnEnded();
}

bool EditorMidiLearn::holdsLearn() const
{
    // Any other tag in this effect's slot means the learn was completed, cancelled or taken; tick
    // then ends it.
    return learnTargetTag != -1 && editor.midiMap->learnOf(editor.effect).parameter() == learnTargetTag;
}
