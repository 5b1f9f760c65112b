// VaneEd: what the shared editor tags do when their controls change, and
// resizing by the layout's resize handle.

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Platform/kit/CButtons.h"
#include "Platform/kit/CFrame.h"

#include <strings.h>

// Handles every control change. It marks the plug-in's state as changed, turns the step numbers of
// stepped host parameters back into normalised values, then either acts on a shared editor tag or
// automates the tag.
void VaneEd::valueChanged(CControl* control)
{
    const int tag = control->getTag();
    float value = control->getValue();
    if (plug) plug->stateChangedFlag.set();
    if (plug && isHostParameter(tag)) {
        switch (plug->getCurve(tag)) {
            // This reverses the step number. For example, control value 2 on curve 5 gives the
            // plain value (2+1)*6 = 18, which is then normalised.
            case 5: value = plug->toNormalised(tag, (value + 1.0f) * 6.0f); break;
            case 7: value = plug->toNormalised(tag, (value + 1.0f) * 12.0f); break;
            case 4: value = plug->toNormalised(tag, value); break;
            default: break;
        }
    }

    const VaneEdTags& t = guiTags;
    if (tag == t.mode) {
        requestedUiMode = int64_t(value);
    } else if (tag == t.setup) {
        // For a kick button, a value equal to the current state (1 while the setup page is shown,
        // 0 while it is hidden) is ignored; any other change toggles the setup page.
        if (dynamic_cast<CKickButton*>(control) && value == (setupShown ? 1.0f : 0.0f)) return;
        setParameter(t.setup, setupShown ? 0.0f : 1.0f);
    } else if (tag == t.about) {
        setParameter(t.setup, 1.0f);
    } else if (tag == t.prefsChange) {
        applyGlobalPreferences();
    } else if (tag == t.undo || tag == t.redo) {
        if (value != 0.0f && plug) (tag == t.undo) ? plug->undo() : plug->redo();
        updateUndoRedoButtons();
    } else if (tag == t.resize) {
        resizeByPointer();
    } else if (tag == t.resizeY) {
        // The control's value is a height change added to the free height, so 300 plus 20 gives
        // 320; the layout is redone on the next tick.
        freeHeight = int(value + float(freeHeight));
        relayoutPending = true;
    } else if (tag == t.presetMenu) {
        handlePresetMenuChoice(control);
    } else if (tag == t.presetName) {
        presets.storeTypedName(control);
    } else if (tag == t.defaultPresetFolderMenu) {
        choosePresetFolder(value != 0.0f);
    } else if (tag == t.save || tag == t.load) {
        // Only a value of exactly 1 opens a dialog, so a return to 0 does nothing.
        if (value != 1.0f) return;
        if (tag == t.save)
            savePresetWithDialog(presetExtension(), presetFileTypeName(), false);
        else
            loadPresetWithDialog(presetExtension(), presetFileTypeName(), false);
    } else if (tag == t.disableTooltips) {
        // The button is reset to 0 at once. The Mouseover Help preference is then stored as Off,
        // and every row with that name, matched without regard to case, is queued to show 0.
        VGEditor::setParameter(t.disableTooltips, 0.0f);
        if (preferences) {
            preferences->setString("Mouseover Help", "Off");
            for (int j = 0; j < preferences->getNumItems(); ++j) {
                auto name = preferences->getItemName(j);
                if (name && strcasecmp(name->c_str(), "Mouseover Help") == 0) queuePreferenceValue(j, 0.0f);
            }
        }
        mouseoverHelp = false;
        relayoutPending = true;
    } else if (tag == t.midiLearn) {
        handleMidiLearnChoice(int(value));
    } else if (tag == t.cancelMidiLearn) {
        cancelMidiLearn();
    } else {
        automate(tag, value);
    }
}

void VaneEd::resizeByPointer()
{
    // The window's width follows the pointer one to one: its distance from
    // the editor's left edge, in window pixels (the frame gives layout
    // pixels).
    CPoint where;
    if (!frame || !frame->getCurrentMouseLocation(where)) return;
    zoomPart.setScreen(screenRect());
    // Mouse x times the zoom gives window pixels; for example, x = 400 at zoom 1.5 is 600.
    zoomPart.followPointer(float(where.x) * getZoom());
    applyZoom();
}
