#pragma once
// MIDI learn on an editor's controls. A right click (or Control-click) on a
// learnable host-parameter control opens a small menu to learn, relearn,
// forget or cancel; an armed learn makes that parameter's controls blink
// until the engine binds the next controller it sees, and controls of mapped
// parameters carry a mark. UI thread only.
//
// The editor's overridable steps (filling the menu, collecting, blinking,
// marking) stay the editor's entry points; this part keeps the learn's state
// and does the work they forward to it.

#include <cstdint>
#include <vector>

class CControl;
class COptionMenu;
class VaneEd;
class nCanMIDILearn;

class EditorMidiLearn {
public:
    explicit EditorMidiLearn(VaneEd& editor) : editor(editor) {}

    // Makes the menu once the layout is built: invisible by itself, opened at
    // the pointer, its choices come back to the editor's valueChanged.
    void buildMenu();
    // true when the click opened the menu.
    bool controlModifierClicked(CControl* control, int32_t buttons);
    void fillMenu(COptionMenu* menu, nCanMIDILearn* learnable, int tag);
    void handleChoice(int index);
    // Arms a learn of tag as the menu's "Learn" would (for controls the
    // product offers learning from a menu of its own): an earlier learn
    // stops blinking, the controls of tag blink.
    void learn(int tag);
    // What the next choice of the learn menu (or a product's own learn item
    // sent as one) is about: the tag, and the menu mode it offered.
    void request(int tag, int menuMode);
    // Stops this editor's learn and its blink; another instance's learn
    // stays armed.
    void cancel();
    void collectControls(int tag);
    // One control joins the controls that blink while the learn is armed.
    void collectControl(nCanMIDILearn* learnable) { controls.push_back(learnable); }
    void setBlink(bool on);
    void markMappedControls();
    // The blink of an armed learn (now in milliseconds), and its end once the
    // engine has bound a controller or another editor's learn took the slot.
    void tick(int64_t now);
    // The views went with the layout; this editor's armed learn is cancelled.
    void forget();

    COptionMenu* menu() const { return learnMenu; }
    // The parameter being learned; -1 when none.
    int learningTag() const { return learnTargetTag; }
    const std::vector<nCanMIDILearn*>& learningControls() const { return controls; }

private:
    // The map's slot still holds the learn this editor armed: another
    // editor's learn (of any instance in the process) takes the slot.
    bool holdsLearn() const;

    VaneEd& editor;
    // What the menu offers: 0 learn, 1 cancel, 2 relearn or forget.
    int learnMenuMode = 0;
    // The tag being learned (-1 none), and the tag the menu was opened for.
    int learnTargetTag = -1;
    int learnRequestTag = -1;
    COptionMenu* learnMenu = nullptr;
    std::vector<nCanMIDILearn*> controls;
};
