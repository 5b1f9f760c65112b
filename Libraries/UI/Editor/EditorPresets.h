#pragma once
// An editor's presets: the preset menu (the listed folder's presets, the
// other folder's under "User" or "Local", then Load, Save, Save as Default,
// Reset to Default and the default-folder choice), preset files and the
// default state, and undo of preset loads through the effect's undo history.
// UI thread only, except queueUndo.
//
// The editor's overridable steps (folders, extension, menu filling, loads,
// undo) stay the editor's entry points; this part keeps the menu's state and
// the undo records and does the work they forward to it.

#include "Libraries/UI/Statics/PresetFolders.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CControl;
class CControlListener;
class COptionMenu;
class VaneEd;

// The effect's state before a preset load, for undo and redo.
struct PresetUndoRecord {
    std::vector<char> chunk;
    int menuIndex = -1;
    bool isPreset = false;
    std::string folder;
};

class EditorPresets {
public:
    explicit EditorPresets(VaneEd& editor) : editor(editor) {}

    // The "PresetFolder" preference: the folder the menu lists first.
    std::string folderPreference();
    void setFolderPreference(const std::string& folder);
    // The folder file dialogs open in, process-wide: made on first use from
    // the preference's folder (else the user's own, else the machine's) and
    // kept when the preference changes; a dialog's chosen file moves it to
    // that file's folder.
    std::string folder();
    // Fills an empty text as folder() does, with a sub-folder of one's own
    // (none: the preference's folder itself); a text already set stays.
    void presetFolderPath(std::string& text, const char* subFolderName);
    void fillMenu(COptionMenu* target, int tag, const std::vector<std::string>& extensions,
                  const char* subFolderName, CControlListener* listener, bool decorate,
                  const PresetFileListed& fileListed = {});
    void buildMenu(COptionMenu* target);
    // "PresetFolder" becomes the user presets folder (user, when there is
    // one) or the machine's, kept as the user's choice; the menu is rebuilt
    // on the next tick.
    void chooseFolder(bool user);
    void handleMenuChoice(CControl* control);
    // The trailing command a preset-menu choice picks: 0 "Load Preset...",
    // 1 "Save Preset...", 2 "Save as Default", 3 "Reset to Default"; -1 for
    // a preset, the folder choice or another control.
    int commandOf(CControl* control) const;
    void loadSelected();
    void loadWithDialog(const std::string& extension, bool isPreset);
    void saveWithDialog(const std::string& extension, bool isPreset);
    void saveDefaultState();
    void resetToDefaultState();
    std::vector<char> currentChunk(bool isPreset);
    // Replaces the effect's state by a file's bytes, with an undo record; a
    // non-empty programName becomes the program name. A file that cannot be
    // read, or is not a state, changes nothing (alertOnFailure: and says so).
    bool applyFile(const std::string& path, const std::string& programName, bool isPreset, bool alertOnFailure);
    void undoLoad(bool isPreset, bool fromRedo);
    // Any thread: a preset-load marker for the UI thread.
    void queueUndo(bool isPreset, bool fromRedo);
    // UI thread: the markers queued since, in order: (isPreset, fromRedo).
    std::vector<std::pair<bool, bool>> takeQueuedUndo();
    // Shows the effect's current program name in the menu's name field when
    // the program or its name changed since it was shown last (or the menu is
    // new); an empty name shows the menu's placeholder.
    void showProgramName();
    // A name typed into the menu's name field becomes the program's name,
    // which the state saves.
    void storeTypedName(CControl* nameField);
    // The menu went with the layout.
    void forget() { menu = selectedMenu = nameShownIn = nullptr; }

    // The layout's preset menu (not owned; null: none).
    COptionMenu* menu = nullptr;
    // The (sub)menu and index of the preset chosen last.
    COptionMenu* selectedMenu = nullptr;
    int selectedIndex = 0;
    std::string currentFolder;
    // The menu is rebuilt on the next tick.
    bool menuDirty = false;
    // The entries at the menu's end that are actions, not presets.
    int menuExtras = 4;
    // Sets menuExtras after target was filled; the menu never ticks them.
    void setMenuExtras(COptionMenu* target, int count);
    std::vector<PresetUndoRecord> undo;
    std::vector<PresetUndoRecord> redo;

private:
    VaneEd& editor;
    // The effect's program-name serial when the name was shown last.
    uint32_t shownNameSerial = 0;
    // The menu that shows it (null: none yet).
    COptionMenu* nameShownIn = nullptr;
    std::mutex pendingUndoMutex;
    std::vector<std::pair<bool, bool>> pendingUndo;
};
