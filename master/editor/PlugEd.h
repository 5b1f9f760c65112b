#pragma once
// The master's editor, on the framework's VaneEd. The effect builds it in its
// own constructor and keeps it for its whole life; the host opens and closes
// its views as often as it likes while the object and its settings, record
// templates and selections live on.
//
// Threads: UI thread only, except what VaneEd allows (setParameter) and the
// engine's side (EditorLink), whose fields are atomics.

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "master/editor/Control/ShownPublication.h"
#include "master/editor/Control/ViewSettings.h"
#include "master/editor/EditorArea.h"
#include "master/editor/MasterViews.h"
#include "master/editor/PreferenceTexts.h"
#include "master/editor/RecordTemplates.h"
#include "master/editor/StatusLine/StatusLine.h"
#include "master/engine/EditorLink.h"

#include <cJSON.h>

#include <array>
#include <utility>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <atomic>
#include <string>
#include <vector>

class CTTText;
class MidiPort;
class MidiPortSelectMenu;
class VaneGlobalPreferences;

namespace rareri {

class Plug;
class Scale;

class PlugEd : public VaneEd, public EditorLink, public ViewSettings, public DragDataSource {
public:
    static constexpr int kWidth = 992;
    static constexpr int kHeight = 702;
    // The help line's extra height while "Mouseover Help" is on.
    static constexpr float kHelpHeight = 48.0f;
    static constexpr int kControlTags = 4500;
    // "T", the step numbers 1..2047 and "P".
    static constexpr int kStepLabels = 2049;

    PlugEd(Plug* effect, VaneGlobalPreferences* preferences);
    ~PlugEd() override;

    bool open(void* window) override;
    void close() override;
    // The kit's clock the editor's tick runs by (blinks follow it).
    int64_t clockMilliseconds() { return milliseconds(); }
    // A control of one of the areas goes to that area; every other to the
    // framework.
    void valueChanged(CControl* control) override;
    // The mouse buttons and modifiers of the press, drag or wheel that made
    // the change being handled (0 for a control that keeps none).
    int32_t changeButtons() const { return changingButtons; }
    // Gestures and typed text go through the control layer: each gesture is
    // one undo step, and typed values read in the editor's grammar.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    void setParameterFromText(int tag, const char* text, bool alternate) override;
    // A context click on a ratio offers the snap menu, on others the
    // framework's MIDI-learn menu.
    bool controlModifierClicked(CControl* control, int32_t buttons) override;
    // The control layer shows a changed value on the other tags that carry
    // it before the framework shows it on the tag's own controls.
    void parameterChanged(int index, float value) override;
    // The framework's marks of learned controls, and the scale selectors'
    // marks while MIDI selects their scales.
    void updateMidiLearnMarks() override;
    // A learn of the Scale or Morph Scale parameter blinks on its selector
    // alone, not on the scale list's headings that carry the same tag.
    void collectLearnableControls(int tag) override;
    // Arming a parameter's learn ends the engine's macro learn; a learn of
    // the Scale or Morph Scale parameter is a MIDI-selection learn only when
    // the selection menus asked for it (learnScaleSelection).
    void learnArming(int tag) override;
    void learnEnded() override;
    // Arms the learn of the active (kParamScale) or morph scale's selection
    // through the learn of tag 768; item: 1 the select control, 2 the
    // increment, 3 the decrement; menuMode as the learn menu offered it.
    void learnScaleSelection(int parameter, int item, int menuMode);
    void readSettings(cJSON* state) override;
    void writeSettings(cJSON* state) override;
    // UI thread: renews the kept view states (uiState) from the areas, each
    // writing its own part (the views that are not there keep theirs), and
    // keeps the settings written as those that saves off the UI thread write.
    // The editor's construction, each idle step, every read of settings and
    // the closing renew them.
    void storeViewState();
    // Takes the engine's records whether the views are open or not, and
    // runs the areas' idle work; a master that does not hold the tuning
    // reflects nothing and shows only why on its status line.
    void idle() override;
    // The framework's layout at the height of the layout mode, then the
    // boxes of the layout mode and page and the status line.
    void layout() override;
    // The framework's menus, then the editor's hidden pop-up menus.
    void buildProductUI() override;
    // The engine re-reads the global preferences, then the editor.
    void applyGlobalPreferences() override;
    void applyPreferences() override;
    // On the graphs' page: asks the engine for the statistics it left.
    void askForStaleStatistics();

    // The preference page: the master's own rows ("Snap Max Error", "Comma
    // Ratio", "Accidental Labelling") and panels (snap primes, bulk export
    // locations), the framework's for the rest.
    CView* buildPreferencesPage(int entry, const CRect& rowRect, CControlListener* listener, int tag,
                                CViewContainer* container, int colonX) override;
    std::pair<int, float> preferencesPageSize(int page) override;
    void preferenceControlChanged(CControl* control) override;
    // The preference page's last section: the product and version, then
    // the credit lines.
    void addPreferencesFooter(CView* page, const CRect& rect) override;
    void aboutLines(CViewContainer* page, const CRect& rect);
    // The kept pop-up menu of a tag; null while closed or for another tag.
    COptionMenu* popupMenu(int tag) const;
    // A drag out of the export buttons carries the exported MIDI files.
    void fillDropSource(CDropSource* source) override { addDragFiles(source); }
    void addDragFiles(CDropSource* source);

    // Whether the setup page is shown: the value SETUP (tag 501) was last
    // set to, at once, though its views follow on the next tick.
    bool setupPageShown() const { return setupLastSet.load(); }
    void setParameter(int32_t index, float value) override;
    // The header while MIDI clients are connected (the last shown count
    // above 0): the dump button shows, and the switches move left for it.
    void setMidiClientLayout();
    int lastMidiClients = 0;

    // The value display, the interval display or the interval measure
    // changed: the engine's held-chord text follows them (it re-reads the
    // held notes), so it never shows a stale form; the engine's macro
    // adjustment texts follow "Display macro adjustments as".
    void displayModesChanged();
    // Hands a record to the engine's edit worker.
    virtual void postToEngine(EDLEntryPtr entry);

    // The master's own preference entries have texts of their own; every
    // other tag shows the framework's text and value.
    void getDisplayText(int tag, char* text, int flag, int precision) override;
    void getEditText(int tag, char* text, int flag) override;
    float getTagValue(int tag) override;
    // The help line shows what the control under the pointer does.
    void showMouseoverHelp(int tag, int baseTag) override;
    // What the help line shows (empty without one).
    std::string helpText() const;

    std::string presetExtension() override { return "DivodiViridi"; }
    const char* presetFolderName() override { return "Presets"; }

    // EditorLink.
    // Any thread (the engine's worker asks).
    bool viewsOpen() override { return viewsAreOpen.load(); }
    void showTagValue(int tag, float value) override { setParameter(tag, value); }
    void engineRecordTaken(const EDLEntry& entry) override;
    // Any thread (the host and the edit worker save and load state on their
    // own). Saving on the UI thread writes the settings from the views and
    // fields; on another thread it writes the copy the UI thread last kept
    // (storeViewState), never reaching a view or a field of the UI thread's,
    // which may be changing or gone. Either way the settings of a loaded
    // state that still wait for the UI thread follow. A loaded state's
    // settings are read at once on the UI thread; from another thread they
    // are only kept, and the UI thread's next idle step (or opening) reads
    // them: the requested mode, the size, the relayout and the views are
    // the UI thread's alone.
    void writeEditorState(cJSON* tree) override;
    void readEditorState(cJSON* tree) override { receiveSettings(tree); }

    // Fills the step-label widths and their largest height with the font at
    // the medium font size; a missing font measures every label 0 x 0.
    void measureStepLabels(const stbtt_fontinfo* font);

    // The preset folders of the scale, mapping and macro presets, by the
    // "PresetFolder" preference (else the machine's), recomputed each call.
    std::string scalesFolderName();
    std::string mappingsFolderName();
    // The chosen preset folder's keyboard maps (the machine's when chosen).
    std::string mappingPresetsFolder();
    std::string macroPresetsFolderName();
    // Where the macro preset dialogs start, kept for the process: the
    // "Macro Presets" folder the macro file menu lists until a file is loaded
    // or saved through a dialog, then that file's folder.
    std::string& macroPresetsDialogFolder();

    // The active scale, for every part of the editor.
    std::function<ScaleHandle&()> activeScaleAccessor;
    // The engine the areas read and post their records to.
    Plug& effect() { return *master; }

    const std::vector<int> whiteKeys;
    const std::vector<int> blackKeys;
    RecordTemplates templates;
    cJSON* uiPrefs = nullptr;  // the state's "uiprefs"; null without the resource
    cJSON* uiState = nullptr;  // the views' states last read or written ("settings"/"uiState")
    // Held while the settings are read or written, so that uiState is never
    // replaced on one thread while another copies it, and while the kept
    // copy of the settings (storedSettings) is replaced or copied.
    std::mutex settingsMutex;
    // The state object storeViewState last wrote (owned): what saves off
    // the UI thread write.
    cJSON* storedSettings = nullptr;

    // The settings the state keeps under the same names are this editor's
    // ViewSettings members (selectedMacro, uiPage, tableMode, ...). The
    // engine's copy of the selected macro is EditorLink's.
    using ViewSettings::selectedMacro;
    bool fineAdjust = false;
    // "Accept Keyboard Input": whether the lists and tables take the keyboard focus on a press.
    bool acceptKeyboardInput = true;
    // The octave number of MIDI note 0 in note names.
    int octaveLabellingStart = -2;

    // Whether each view has read its part of uiState since the editor opened.
    bool lineGraphStateRead = false;
    bool circleGraphStateRead = false;
    bool keyboardStateRead = false;

    // The grid controller's port menus (In, Out, MIDI Out): made with the
    // preference page that first needs them and kept, with their listers,
    // for the editor's life. Without a MIDI system the listers are null and
    // the menus hold only their first entry.
    std::unique_ptr<MidiPort> midiInLister;
    std::unique_ptr<MidiPort> midiOutLister;
    std::array<MidiPortSelectMenu*, 3> gridPortMenus{};
    // The names the port menus show; any thread may read them.
    GridPortNames gridPortNames();
    void setGridPortName(int k, const std::string& name);
    std::string gridInPortName() override { return gridPortNames().in; }
    std::string gridOutPortName() override { return gridPortNames().out; }
    std::string gridMidiOutPortName() override { return gridPortNames().midiOut; }
    // The engine's worker asks for these; the menus follow on the next idle
    // (UI thread). Showing a port (null: none) in the In or Out menu, or the
    // MIDI Out menu, answers false while that menu does not exist.
    bool setGridControllerPortText(bool in, const char* name) override;
    bool setGridControllerMidiOutText(const char* name) override;
    // Shows in each port menu the port its preference names, or the menu's
    // first entry when no listed port has that name.
    void selectGridControllerPorts() override;
    // Raised while a port menu shows a missing port, so that its choice is
    // not taken as the user's.
    bool portSelectionQuiet = false;

    // The views the editor reaches; null while closed.
    MasterViews views;
    CTTText* snapMaxErrorText = nullptr;
    CTTText* commaRatioText = nullptr;
    // The comma ratio is being typed as a custom ratio.
    bool customCommaActive = false;
    // "Custom..." of the comma menu enables the custom comma field and opens
    // its text entry; a new press on "Comma Ratio" disables it again.
    void setCustomCommaEntry(bool active);

    // Work for the idle step; several raises between two steps cost one
    // refresh. The stale views are handed to every area (the records mark
    // them by the record views table, the editor's own changes directly);
    // the export locations are the export area's; the preference flags are
    // the step's own.
    StaleViews staleViews;
    AtomicFlag exportLocationsDirty;
    AtomicFlag preferencesDirty;
    AtomicFlag adjustStepsDirty;

    // The views refresh at the next idle step (any thread).
    void markStale(Views views) { staleViews.mark(views); }
    // The stale views refresh now (UI thread).
    void refreshStaleViews();
    // The editor is laid out again at its next idle step.
    void requestRelayout() { relayoutPending = true; }

    // The preference tags of "Snap Prime Limit", "Snap Max Error", "Snap Max
    // Tenney Height", "Snap Compound Limit" and "Comma Ratio"; -1 until found.
    std::array<int, 5> snapPreferenceTags{-1, -1, -1, -1, -1};
    // The digits the editor's value texts show by default.
    static constexpr int kDisplayPrecision = 6;

    std::array<float, kStepLabels> labelWidths{};
    float labelHeight = 0.0f;

protected:
    // The Orvix and MIDI clients the published tuning reaches, in every
    // process (the library's counts).
    virtual std::pair<int, int> clientCounts();

private:
    template <class Area>
    void addArea()
    {
        areas.push_back(std::make_unique<Area>(*this));
        areas.back()->registerWidgets(widgets);
    }
    // The frame takes dropped files of the master's file types.
    void acceptFileDrops();
    // The page selector: another page (or any page over the setup page)
    // becomes the page shown, closing the setup page.
    void pageChosen(float value);
    // Places, shows and hides the boxes of the layout mode and page.
    void placeBoxViews();
    // Each table in a container gets its starting columns the first time;
    // every pass retitles the columns named by the value display and the
    // interval measure.
    void giveTablesTheirColumns();
    bool activeScaleInCreatorMode();
    void buildSnapPrimesPanel(CViewContainer* page);
    void buildExportLocationsPanel(CViewContainer* page);
    // A panel of the preference page: a titled frame over a framed table
    // container, whose table the layout name tableName makes when an area
    // registered it.
    void buildTablePanel(CViewContainer* page, const CRect& title, const CRect& body, const char* label, int resetTag,
                         TableBox box, const char* tableName, int tableTag);
    // The display modes the engine last took (value display, interval
    // display, measure); -1 before the first.
    std::array<int, 3> postedDisplayModes{-1, -1, -1};
    std::vector<COptionMenu*> popupMenus;
    // The port menu of grid port k (0 In, 1 Out, 2 MIDI Out), made on first use.
    MidiPortSelectMenu* gridPortMenu(int k);
    void gridPortChosen(int k);
    // UI thread: the menu of port k shows the name (null: its first entry).
    void showGridPort(int k, const char* name);
    bool requestGridPort(int k, const char* name);
    // UI thread: the port choices the worker asked for.
    void applyGridPortRequests();
    void selectGridPortsFromPreferences();

    std::mutex gridPortMutex;
    GridPortNames gridPorts;                                       // guarded by gridPortMutex
    std::array<std::optional<std::string>, 3> requestedGridPorts;  // guarded by gridPortMutex
    std::array<std::atomic<bool>, 3> gridPortMenuMade{};
    std::atomic<bool> gridPortsRequested{false};
    std::atomic<bool> gridPortsFromPreferences{false};

    std::atomic<bool> viewsAreOpen{false};
    std::atomic<bool> setupLastSet{false};
    StatusLine statusLine;
    // The idle step's work on the dirty flags: what a preference change asks.
    void preferencesChanged();
    void adjustStepsChanged();
    // The Setup's Snap Max Error row drags by its preference's increments,
    // swapped while Default Tuning Adjust is fine.
    void setSnapMaxErrorDragSteps(int entry);
    // Whether the last idle step found this master holding the tuning.
    bool heldTuning = true;
    // The publication the views were last drawn from.
    ShownPublication shownPublication;
    // The selection item a learn of the Scale or Morph Scale parameter is
    // being armed for (0: a plain parameter learn).
    int scaleSelectionAsked = 0;
    void showStatus();
    // The editor's parts, in the order events reach them.
    std::vector<std::unique_ptr<EditorArea>> areas;
    std::string presetSubFolder(const char* name);
    // Where the file dialogs for scales and keyboard maps start: the chosen
    // preset folder's sub-folder of that name, else the user's folder of
    // that name for this product, else Documents, else home.
    std::string userFilesFolder(const char* name);

    Plug* master;
    int32_t changingButtons = 0;
};

// Builds the master's editor for the effect (the bundle's editor maker).
EditorLink* makeMasterEditor(Plug& plug);

}  // namespace rareri
