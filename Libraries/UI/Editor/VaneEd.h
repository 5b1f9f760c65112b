#pragma once
// The base of both products' editors, on the layout-built VGEditor: widgets
// made from layout type names, the editor tags every product shares (layout
// mode, setup page, undo and redo, resizing, presets, help, MIDI learn), the
// global-preference page, and a rate-limited tick that carries the values the
// effect reports (from any thread) to the views. Its parts do the rest: the
// preset menu and preset files (EditorPresets), MIDI learn on controls
// (EditorMidiLearn), the preference page's rows (EditorPreferenceRows),
// tooltips (EditorTooltips) and zoom (EditorZoom); the editor's overridable
// methods stay their entry points.
//
// Threads: everything runs on the host's UI thread (events, idle, tick and
// drawing), except setParameter, which any thread may call: it only records
// the value in atomic words that the tick drains.

#include "Libraries/UI/Editor/EditorMidiLearn.h"
#include "Libraries/UI/Editor/EditorPreferenceRows.h"
#include "Libraries/UI/Editor/EditorPresets.h"
#include "Libraries/UI/Editor/EditorTags.h"
#include "Libraries/UI/Editor/EditorTooltips.h"
#include "Libraries/UI/Editor/EditorZoom.h"
#include "Libraries/UI/Editor/PendingValues.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Preferences/VanePreferences.h"
#include "Platform/kit/OGLFullScreenHandler.h"

#include <cJSON.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CFrameBackend;
class COptionMenu;
class MidiMap;
class PlugBaseJSON;
class VaneGlobalPreferences;
class nCanMIDILearn;
class nOptionMenu;

class VaneEd : public VGEditor, public OGLFullScreenHandler {
    // The parts work on the editor's frame, effect, tags, MIDI map and
    // preferences.
    friend class EditorMidiLearn;
    friend class EditorPreferenceRows;
    friend class EditorPresets;

public:
    // The first tag of the global-preference controls (entry j has 50000 + j).
    static constexpr int kFirstPreferenceTag = 50000;
    // The largest zoom when the screen size is unknown.
    static constexpr float kMaxZoomWithoutScreen = EditorZoom::kMaxScaleWithoutScreen;

    // trackedTagCount: tags 0..count-1 whose values setParameter records.
    // preferences: the product's global preferences (not owned; may be null).
    VaneEd(AudioEffect* effect, int width, int height, int trackedTagCount, float helpHeight,
           VaneGlobalPreferences* preferences = nullptr, const VaneEdTags& tagNumbers = {});
    ~VaneEd() override;

    // Opens on the window with the layout "ui" and asks the first tick for a
    // layout, a preset-menu rebuild and the wheel and pointer settings.
    bool open(void* window) override;
    // Forgets every view pointer and cancels an armed MIDI learn.
    void close() override;
    // A press or wheel run still held when the views go ends now, through
    // each control's own end (its host gesture, its edit group): no release
    // or quiet time will come.
    void endHeldGestures();
    // The shared 10 ms timer (UI thread): queued alerts, a pending window
    // resize, and the tick on a plain frame.
    void idle() override;
    // Any thread: records the value for the next tick. -1003 and -1002 (the
    // undo history's preset-load markers) restore a preset state: at once on
    // the UI thread, else at the next tick (they rebuild menus and replace
    // the effect's state; never from the audio thread).
    void setParameter(int32_t index, float value) override;
    // Full screen in a window of its own on monitor screenIndex (-1: the one
    // under the pointer); false where the window system offers none. Escape
    // there, or leaveFullScreen, brings the editor back.
    bool enterFullScreen(int screenIndex = -1);
    bool leaveFullScreen();
    // Leaving full screen is never refused and needs nothing afterwards.
    bool refuseLeave() override { return false; }
    void didLeave() override {}
    // The editor tick (rate-limited).
    virtual void doIdleStuff();
    // Gestures reach the host only for the effect's parameters; the editor's
    // own tags end here.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    // A parameter change to the effect, as the host must see it: a change
    // outside an open gesture (a menu choice, a click, typed text) is one
    // balanced gesture of its own.
    void automate(int tag, float normalised);
    // The effect's setters of the same names, each change an undo step: a
    // plain value goes through the parameter's curve; the grouped forms make
    // one undo group of it.
    void setPlainValue(int32_t index, float plain);
    void setPlainValueGrouped(int32_t index, float plain);
    void setValueWithGesture(int32_t index, float normalised);
    void setValueWithGestureGrouped(int32_t index, float normalised);

    void valueChanged(CControl* control) override;
    // The tag of the control at the point, -1 when none.
    void getTagAt(int x, int y, int& tag) override;
    void getDisplayText(int tag, char* text, int flag, int precision) override;
    float getTagValue(int tag) override;
    void setParameterFromText(int tag, const char* text, bool alternate) override;
    // The steps of a host parameter's tag (0 for others).
    int stepsOfTag(int tag) override;
    float plainValueOfTag(int tag, float normalised) override;
    const VaneEdTags& editorTags() const override { return guiTags; }
    // The product's global preferences (may be null).
    VaneGlobalPreferences* prefs() const { return preferences; }
    void keepServiceView(ServiceView which, CView* view) override;
    // Makes the MIDI-learn menu once the layout is built.
    void buildProductUI() override;
    // Gives the controls of stepped parameters their range in step numbers.
    void afterLayoutBuilt() override;
    // The number a control of a stepped parameter shows for a plain value.
    float stepNumberOf(int tag, float plain) const;
    // What a control of the tag shows for a normalised value: the step number
    // for a stepped host parameter, else the value itself.
    float controlValueOf(int tag, float normalised) const;

    // Switches an option menu into fit mode (on) or out of it: its text is
    // shortened to the menu's width and a shortened text asks for hover
    // help; with useEditorText the text is this editor's display text of
    // the menu's tag.
    void setTextEntryMode(nOptionMenu* menu, bool on, bool useEditorText);

    // Preference pages.
    virtual CView* buildPreferencesPage(int entry, const CRect& rowRect, CControlListener* listener, int tag,
                                        CViewContainer* container, int colonX);
    // Entries on the page and their height (22 pixels each).
    virtual std::pair<int, float> preferencesPageSize(int page);
    virtual void addPreferencesFooter(CView* /*page*/, const CRect& /*rect*/) {}
    // What the row of a schema entry shows; none for an unknown control type.
    std::optional<PreferenceRowSpec> describePreferenceRow(int entry);
    int preferenceEntryCount();
    int preferencePageOf(int entry);
    // The entry of a preference tag; -1 for any other tag.
    int preferenceEntryOf(int tag);
    virtual void preferenceControlChanged(CControl* control);
    virtual void queuePreferenceValue(int entry, float value);
    // Re-reads the global preferences the editor uses.
    virtual void applyPreferences();
    // The product effect's reaction to changed global preferences; the base
    // re-reads the editor's own.
    virtual void applyGlobalPreferences() { applyPreferences(); }

    // The editor's part of the saved state: {"settings": {...}}.
    virtual void writeSettings(cJSON* state);
    virtual void readSettings(cJSON* state);
    // The editor's UI thread is the thread that last ran its idle step,
    // opened it or closed it: the host's own thread while the window is open,
    // the plug-in's timer thread while it is closed and the host offers no
    // timer. claimUiThread (blocking) makes the calling thread the UI thread
    // for as long as the lock is held; onUiThread answers a held lock only
    // when the calling thread is the UI thread and no other thread's step is
    // running, so that the UI thread's fields are touched by one thread at a
    // time.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> claimUiThread();
    [[nodiscard]] std::unique_lock<std::recursive_mutex> onUiThread();
    // Any thread: a loaded state's editor keys. Read at once on the UI
    // thread; from another thread (a host loading state elsewhere) a copy
    // waits for the UI thread's next idle step or opening.
    void receiveSettings(const cJSON* state);
    // Any thread: while a received copy waits, writes its keys into state
    // (a state saved meanwhile keeps them) and answers true.
    bool writePendingSettings(cJSON* state);
    // UI thread: reads a waiting copy.
    void readPendingSettings();
    // Replaces into's editor keys ("settings", "uiprefs", "uiState") by
    // copies of from's; keys from lacks stay (nothing without from).
    static void copyEditorKeys(const cJSON* from, cJSON* into);

    // Right click (or Control-click) on a learnable host-parameter control
    // opens the MIDI-learn menu; true when handled.
    bool controlModifierClicked(CControl* control, int32_t buttons) override;
    bool isClosed() const { return closed; }
    bool isGestureActive() const { return gesturesOpen > 0; }

    // Presets.
    virtual std::string presetFolder();
    virtual std::string presetExtension();
    virtual std::string presetFileTypeName();
    // A sub-folder of the preset folders for this editor's presets (none).
    virtual const char* presetFolderName() { return nullptr; }
    virtual void buildPresetMenu(COptionMenu* menu);
    // The presets of the listed folder (the machine's, or the user's when it
    // is the chosen preset folder) and the other folder's under "User" or
    // "Local". Choices go to listener (this editor when null); decorate and
    // fileListed as for fillMenuFromFolder.
    virtual void fillPresetMenu(COptionMenu* menu, int tag, const std::vector<std::string>& extensions,
                                const char* subFolderName, CControlListener* listener = nullptr,
                                bool decorate = false, const PresetFileListed& fileListed = {});
    virtual void loadSelectedPreset();
    virtual void loadPresetWithDialog(const std::string& extension, const std::string& typeName, bool isPreset);
    virtual void savePresetWithDialog(const std::string& extension, const std::string& typeName, bool isPreset);
    virtual void undoPresetLoad(bool isPreset, bool fromRedo);
    // UI thread: the preset-load undo and redo marks queued by other threads.
    void applyQueuedPresetUndo();
    virtual void presetLoaded() {}
    virtual void showMouseoverHelp(int /*tag*/, int /*baseTag*/) {}
    virtual void idleHook() {}

    virtual void layout();
    virtual void relayout();
    virtual void parameterChanged(int index, float value);
    // Hands the values set since the last tick to their controls (the tick
    // does this at its rate).
    void applyPendingValues()
    {
        pendingValues.drain([this](int index, float value) { parameterChanged(index, value); });
    }
    // The undo and redo buttons show whether the effect can undo or redo;
    // the tick calls it, as do the edits that change it.
    virtual void updateUndoRedoButtons();
    // The window scale the screen allows for the zoom asked for (the screen
    // is asked again first).
    virtual float limitZoomToScreen();
    // Zoom (UI thread): the user's zoom and the host's content scale; the
    // frame, the editor's rectangle and the host window follow together.
    // Without an OpenGL frame the editor cannot scale its drawing and stays
    // at 1.
    void setZoom(float factor) override;
    float getZoom() override;
    void setContentScale(float scale) override;
    // The window scale becomes the frame's, as the user's zoom.
    void frameZoomChanged(float scale) override;

    // MIDI learn.
    virtual void fillMidiLearnMenu(COptionMenu* menu, nCanMIDILearn* learnable, int tag);
    virtual void popUpMenuAtPointer(COptionMenu* menu);
    virtual void collectLearnableControls(int tag);
    virtual void setLearnBlink(bool on);
    virtual void updateMidiLearnMarks();
    // Arms a learn of tag with its blink, as the learn menu does.
    void learnMidiFor(int tag) { midiLearn.learn(tag); }
    // Names the tag and menu mode the next learn choice (tag 768) is for.
    void requestMidiLearn(int tag, int menuMode) { midiLearn.request(tag, menuMode); }
    // A learn of tag is being armed: the product ends learns of its own.
    virtual void learnArming(int /*tag*/) {}
    // The armed learn ended: bound, cancelled or replaced by none.
    virtual void learnEnded() {}

protected:
    // The kit's millisecond clock: steps of 1/60 s, as the 60 Hz tick count.
    virtual int64_t milliseconds();
    // The screen of the editor's window, as its frame's window system reports
    // it; empty when unknown.
    virtual CRect screenRect();
    // Whether the frame draws through OpenGL (the display link runs the tick).
    virtual bool frameIsOpenGL();
    // The OpenGL frame's clock runs the tick before each frame it draws.
    void frameWillDraw() override { doIdleStuff(); }

    // A preference text equals expected, in any letter case.
    static bool textIs(const std::optional<std::string>& text, const char* expected);
    void handleMidiLearnChoice(int index) { midiLearn.handleChoice(index); }
    // For a product's collectLearnableControls: learnable alone, not every
    // control of the tag.
    void collectLearnableControl(nCanMIDILearn* learnable) { midiLearn.collectControl(learnable); }
    // Stops an armed learn and its blink.
    void cancelMidiLearn() { midiLearn.cancel(); }
    // "PresetFolder" becomes the user presets folder (user, when there is
    // one) or the machine's; the menu is rebuilt on the next tick.
    void choosePresetFolder(bool user) { presets.chooseFolder(user); }
    void handlePresetMenuChoice(CControl* control) { presets.handleMenuChoice(control); }
    // The preset menu's trailing command a choice picks (EditorPresets::commandOf).
    int presetCommandOf(CControl* control) const { return presets.commandOf(control); }
    void resizeByPointer();
    void tickPointerHelp(int64_t now);
    void applyWheelAndPointerSettings();
    bool isHostParameter(int tag) const { return tag >= 0 && tag < parameterCount; }
    // Hands the zoom's scale to the frame and sets the editor's rectangle
    // (the window) from it; the next idle resizes the window.
    void applyZoom();
    // The presets folders of the product (ending with '/'); the user's is
    // empty when there is none.
    virtual std::string machinePresetFolder();
    virtual std::string userPresetFolder();
    // The "PresetFolder" preference: the folder the menu lists first.
    std::string presetFolderPreference();
    std::vector<char> currentChunk(bool isPreset) { return presets.currentChunk(isPreset); }

    PlugBaseJSON* plug;
    VaneGlobalPreferences* preferences;
    MidiMap* midiMap;
    VaneEdTags guiTags;
    int parameterCount;

    PendingValues pendingValues;
    // Set by claimUiThread; read on any thread (host calls, the audio thread).
    std::atomic<std::thread::id> uiThread{std::this_thread::get_id()};
    // Held by the UI thread through each step that claims it.
    std::recursive_mutex uiThreadMutex;
    // A state's editor keys received on another thread (owned; null: none).
    std::mutex pendingSettingsMutex;
    cJSON* pendingSettings = nullptr;
    int64_t lastTick = -1;
    float wheelSensitivity = 1.0f;
    bool setupShown = false;
    bool relayoutPending = false;
    bool resizePending = false;
    // The dialog program already made transient for the host's window; 0:
    // none yet.
    int attachedDialog = 0;
    // Ends or attaches the editor's open file dialog as its window shows.
    void keepDialogWithWindow(CFrameBackend& window);
    bool mouseoverHelp = false;
    bool hidePointer = false;
    int64_t uiMode = 0;
    int64_t requestedUiMode = 0;
    int zoomState = 0;
    int freeHeight;
    CView* toolTipsView = nullptr;
    bool closed = true;
    bool wheelSensitivityChanged = false;
    bool hidePointerChanged = false;
    bool sliderTooltips = false;
    bool openGLFrame = false;
    float baseWidth;
    float baseHeight;
    EditorZoom zoomPart;
    bool loadingState = false;
    CControl* undoButton = nullptr;
    CControl* redoButton = nullptr;
    // The layout's off colours of the two buttons, which dim while they
    // cannot act (0 until seen).
    uint32_t undoOffColour = 0, redoOffColour = 0;
    bool undoRedoButtonsLooked = false;
    // Gestures begun and not yet ended: they overlap (a wheel run over a
    // value a drag holds), and the editor's gesture lasts until the last one
    // ends.
    int gesturesOpen = 0;
    float helpHeight;
    // The editor's parts.
    EditorPresets presets{*this};
    EditorMidiLearn midiLearn{*this};
    EditorPreferenceRows preferenceRows{*this};
    EditorTooltips tooltips;
};
