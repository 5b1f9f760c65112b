#include "Libraries/UI/Editor/EditorPresets.h"

#include "Libraries/PlugBase/PlugBaseChunk.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Menus/PresetMenus.h"
#include "Platform/kit/CTextEdit.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/WholeFiles.h"

#include <cstdio>
#include <memory>

namespace {

// The folder of a menu; empty for a menu that is not a preset menu.
std::string folderOf(COptionMenu* menu)
{
    auto* sub = dynamic_cast<CPresetSubMenu*>(menu);
    return sub ? sub->getFolder() : std::string();
}

// A state as a whole file: written completely or not at all, so a failed
// save never leaves a cut-off preset behind; a failure is said in an alert
// and answered false.
bool writeStateFile(const std::string& path, const std::vector<char>& chunk)
{
    if (chunk.empty()) {
        Alerts::post(kFileAccessErrorTitle, ("The state could not be made, so \"" + path + "\" was not written").c_str());
        return false;
    }
    if (replaceFileWhole(path, std::string_view(chunk.data(), chunk.size()))) return true;
    Alerts::post(kFileAccessErrorTitle, fileAccessErrorText(path.c_str(), true).c_str());
    return false;
}

// Sets a flag for its lifetime: a load marks the effect's state as being
// loaded, and every way out clears it again.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag(flag) { flag = true; }
    ~FlagGuard() { flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag;
};

// The folder preset dialogs open in, for the process (see
// EditorPresets::folder); empty until first used.
std::string& presetFolderText()
{
    static std::string text;
    return text;
}

}  // namespace

std::string EditorPresets::folderPreference()
{
    std::string text;
    if (editor.preferences && editor.preferences->getPreferenceString("PresetFolder", text)) return text;
    return {};
}

void EditorPresets::setFolderPreference(const std::string& folder)
{
    if (editor.preferences) editor.preferences->setPreferenceString("PresetFolder", folder.c_str());
}

std::string EditorPresets::folder()
{
    // Made on first use and kept for the process; only a dialog changes it.
    std::string& text = presetFolderText();
    presetFolderPath(text, editor.presetFolderName());
    return text;
}

void EditorPresets::presetFolderPath(std::string& text, const char* subFolderName)
{
    if (!text.empty()) return;
    text = folderPreference();
    if (text.empty()) text = editor.userPresetFolder();
    if (text.empty()) text = editor.machinePresetFolder();
    if (!subFolderName) return;
    appendSlash(text);
    text += std::string(subFolderName) + "/";
}

void EditorPresets::fillMenu(COptionMenu* target, int tag, const std::vector<std::string>& extensions,
                             const char* subFolderName, CControlListener* listener, bool decorate,
                             const PresetFileListed& fileListed)
{
    if (!listener) listener = &editor;
    const std::string user = editor.userPresetFolder();
    const std::string machine = editor.machinePresetFolder();
    std::string listed = machine;
    std::string second;
    const char* secondTitle = nullptr;
    if (!user.empty()) {
        const bool userFirst = folderPreference() == user;
        listed = userFirst ? user : machine;
        second = userFirst ? machine : user;
        secondTitle = userFirst ? "Local" : "User";
    }
    const std::string sub = subFolderName ? std::string(subFolderName) + "/" : std::string();
    listed += sub;
    if (auto* presets = dynamic_cast<CPresetSubMenu*>(target)) presets->setFolder(listed);
    fillMenuFromFolder(target, listener, listed, tag, extensions, decorate, fileListed);
    if (!secondTitle) return;
    auto* other = new CPresetSubMenu(CRect(), listener, tag, second + sub);
    fillMenuFromFolder(other, listener, other->getFolder(), tag, extensions, decorate, fileListed);
    if (other->getNbEntries() > 0) {
        target->addSeparator();
        target->addEntry(other, secondTitle);
    }
    other->forget();
}

void EditorPresets::buildMenu(COptionMenu* target)
{
    // The folder listed first is settled before the listing: none set, or
    // the machine's that the user never chose, is the user's own.
    const std::string user = editor.userPresetFolder();
    const std::string machine = editor.machinePresetFolder();
    if (!user.empty() && editor.preferences) {
        const std::string settled = settlePresetFolder(*editor.preferences, user, machine);
        // A folder the menu cannot show becomes the user's own.
        if (settled != user && settled != machine) setFolderPreference(user);
    }
    selectedMenu = target;
    target->removeAllEntry();
    editor.fillPresetMenu(target, editor.guiTags.presetMenu, {editor.presetExtension()}, editor.presetFolderName());
    if (!currentFolder.empty()) selectedMenu = findPresetSubMenu(target, currentFolder);
    target->setValue(-1.0f);
    target->addSeparator();
    target->addEntry("Load Preset...");
    target->addEntry("Save Preset...");
    target->addEntry("Save as Default");
    target->addEntry("Reset to Default");
    if (!user.empty()) {
        auto* folders = new COptionMenu(CRect(), &editor, editor.guiTags.defaultPresetFolderMenu, nullptr, nullptr, 1025);
        folders->addEntry("Local");
        folders->addEntry("User");
        const bool local = folderPreference() == machine;
        folders->checkEntry(local ? 0 : 1, true);
        target->addEntry(folders, "Default Preset Folder");
        folders->forget();
        setMenuExtras(target, 5);
    } else {
        setMenuExtras(target, 4);
    }
    editor.presetLoaded();
}

void EditorPresets::setMenuExtras(COptionMenu* target, int count)
{
    menuExtras = count;
    if (auto* named = dynamic_cast<CTTPresetMenu*>(target)) named->setActionEntries(count);
}

void EditorPresets::showProgramName()
{
    auto* named = dynamic_cast<CPresetNameMenu*>(menu);
    if (!named || !editor.plug) return;
    const uint32_t serial = editor.plug->programNameSerial();
    if (nameShownIn == menu && serial == shownNameSerial) return;
    char name[PlugProgram::kNameSize] = {};
    editor.plug->getProgramName(name);
    named->setPresetName(name);
    shownNameSerial = serial;
    nameShownIn = menu;
}

void EditorPresets::storeTypedName(CControl* nameField)
{
    auto* text = dynamic_cast<CTextEdit*>(nameField);
    if (!text || !editor.plug) return;
    std::string name = text->getText();
    char current[PlugProgram::kNameSize] = {};
    editor.plug->getProgramName(current);
    if (name == current) return;
    editor.plug->setProgramName(name.data());
    // The name is saved with the project.
    editor.plug->noteEdited();
}

void EditorPresets::chooseFolder(bool user)
{
    const std::string userFolder = editor.userPresetFolder();
    if (editor.preferences)
        choosePresetFolder(*editor.preferences, user && !userFolder.empty() ? userFolder : editor.machinePresetFolder());
    menuDirty = true;
}

void EditorPresets::handleMenuChoice(CControl* control)
{
    auto* chosenFrom = dynamic_cast<COptionMenu*>(control);
    if (!chosenFrom) return;
    int32_t index = int32_t(control->getValue());
    COptionMenu* chosen = chosenFrom->getLastItemMenu(index);
    if (!chosen) {
        chosen = chosenFrom;
        index = int32_t(control->getValue());
    }
    if (const int command = commandOf(control); command >= 0) {
        CControl press(CRect(), nullptr, 0);
        press.setValue(1.0f);
        switch (command) {
            case 0:
                press.setTag(editor.guiTags.load);
                editor.valueChanged(&press);
                break;
            case 1:
                press.setTag(editor.guiTags.save);
                editor.valueChanged(&press);
                break;
            case 2: saveDefaultState(); break;
            case 3: resetToDefaultState(); break;
            default: break;
        }
        return;
    }
    // The tick goes to the preset chosen: one from a folder's sub-menu
    // leaves no entry of the menu itself current.
    if (menu && chosen != menu) menu->setValue(-1.0f);
    selectedMenu = chosen;
    selectedIndex = index;
    editor.loadSelectedPreset();
}

int EditorPresets::commandOf(CControl* control) const
{
    auto* chosenFrom = dynamic_cast<COptionMenu*>(control);
    if (!chosenFrom) return -1;
    int32_t index = 0;
    const COptionMenu* chosen = chosenFrom->getLastItemMenu(index);
    if (!chosen) {
        chosen = chosenFrom;
        index = int32_t(control->getValue());
    }
    if (chosen != menu) return -1;
    const int first = chosen->getNbEntries() - menuExtras;
    return index >= first && index < first + 4 ? index - first : -1;
}

void EditorPresets::loadSelected()
{
    if (!selectedMenu) {
        selectedMenu = menu;
        selectedIndex = 0;
        if (!menu) return;
    }
    if (selectedIndex < 0) {
        selectedIndex = 0;
        return;
    }
    const int count = selectedMenu->getNbEntries();
    if (selectedMenu == menu && selectedIndex >= count - menuExtras - 1) {
        selectedIndex = count - menuExtras - 1;
        return;
    }
    if (selectedIndex >= count) {
        selectedIndex = count - 1;
        return;
    }
    const COptionMenu::Entry* entry = selectedMenu->getEntry(selectedIndex);
    if (!entry || entry->subMenu || (entry->flags & COptionMenu::kMenuSeparator)) return;
    const std::string path = folderOf(selectedMenu) + entry->title + "." + editor.presetExtension();
    applyFile(path, entry->title, false, true);
}

void EditorPresets::loadWithDialog(const std::string& extension, bool isPreset)
{
    const std::string initial = editor.presetFolder();
    fileSelectorWithExtension(editor.frame, 0, "Select preset file", initial.c_str(), extension.c_str(), 0,
                              [this, extension, isPreset](const std::string& path) {
                                  // The next dialog opens where this one ended, whether
                                  // the file loads or not.
                                  presetFolderText() = directoryOfPath(path);
                                  if (!applyFile(path, {}, isPreset, true)) return;
                                  setProgramNameFromPath(editor.effect, path, extension);
                              });
}

void EditorPresets::saveWithDialog(const std::string& extension, bool isPreset)
{
    char name[256] = {};
    if (editor.effect) editor.effect->getProgramName(name);
    const std::string proposed = editor.presetFolder() + name + "." + extension;
    fileSelectorWithExtension(editor.frame, 1, "Choose destination filename", proposed.c_str(), extension.c_str(), 0,
                              [this, extension, isPreset](const std::string& path) {
                                  // The next dialog opens where this one ended. The file
                                  // carries the name it is saved under; a save that fails
                                  // gives the program its old name back.
                                  presetFolderText() = directoryOfPath(path);
                                  currentFolder = folderOf(selectedMenu);
                                  char oldName[PlugProgram::kNameSize] = {};
                                  if (editor.effect) editor.effect->getProgramName(oldName);
                                  setProgramNameFromPath(editor.effect, path, extension);
                                  if (!writeStateFile(path, currentChunk(isPreset))) {
                                      if (editor.effect) editor.effect->setProgramName(oldName);
                                      return;
                                  }
                                  menuDirty = true;
                              });
}

void EditorPresets::saveDefaultState()
{
    const char* path = editor.plug ? editor.plug->getDefaultStatePath() : nullptr;
    if (!path || !*path) return;
    writeStateFile(path, currentChunk(false));
}

void EditorPresets::resetToDefaultState()
{
    const char* path = editor.plug ? editor.plug->getDefaultStatePath() : nullptr;
    if (path && *path) applyFile(path, "Default", false, false);
}

std::vector<char> EditorPresets::currentChunk(bool isPreset)
{
    void* data = nullptr;
    const int32_t size = editor.plug ? editor.plug->getChunk(&data, isPreset) : 0;
    if (size <= 0 || !data) return {};
    const char* bytes = static_cast<const char*>(data);
    return std::vector<char>(bytes, bytes + size);
}

bool EditorPresets::applyFile(const std::string& path, const std::string& programName, bool isPreset,
                              bool alertOnFailure)
{
    PlugBaseJSON* plug = editor.plug;
    if (!plug) return false;
    // Every way out of a load clears the flag, so that later settings are
    // read with their sizes again.
    FlagGuard loading(editor.loadingState);
    std::vector<char> bytes;
    // A preset is a state chunk: a file larger than the largest state text
    // is refused before any memory is asked for it. Only a regular file is
    // opened: a pipe of the chosen name would hold the editor until a writer
    // came.
    switch (readRegularFileWhole(path, kMaxStateTextBytes, bytes)) {
        case WholeFileRead::read: break;
        case WholeFileRead::unreadable:
            if (alertOnFailure) Alerts::post(kFileAccessErrorTitle, fileAccessErrorText(path.c_str(), false).c_str());
            return false;
        case WholeFileRead::tooLarge:
            if (alertOnFailure)
                Alerts::post(kFileAccessErrorTitle,
                             ("\"" + path + "\" is too large to be a preset of " + editor.productName() +
                              " (more than " + std::to_string(kMaxStateTextBytes >> 20) + " MB)")
                                 .c_str());
            return false;
    }
    PresetUndoRecord record;
    record.chunk = currentChunk(false);
    if (bytes.empty() || plug->setChunk(bytes.data(), int32_t(bytes.size()), false) == 0) {
        // A file that is not a state of this product changes nothing.
        if (alertOnFailure)
            Alerts::post(kFileAccessErrorTitle,
                         ("\"" + path + "\" is not a preset of " + editor.productName()).c_str());
        return false;
    }
    plug->noteEdited();
    // Without a copy of the state before it the load leaves no undo step:
    // neither a record nor the effect's marker, whose undo would restore an
    // older load's record instead.
    const bool undoable = !record.chunk.empty();
    if (undoable) {
        record.isPreset = isPreset;
        undo.push_back(std::move(record));
    }
    if (!programName.empty()) {
        std::string name = programName.substr(0, 63);
        plug->setProgramName(name.data());
    }
    editor.presetLoaded();
    // Every load is a new step: nothing undone before it can be redone over
    // it, whether or not the load itself can be undone.
    redo.clear();
    if (undoable) {
        plug->beginEdit(-1003);
        plug->endEdit(-1003);
    } else {
        plug->clearRedoStack();
    }
    return true;
}

void EditorPresets::undoLoad(bool isPreset, bool fromRedo)
{
    std::vector<PresetUndoRecord>& source = fromRedo ? redo : undo;
    std::vector<PresetUndoRecord>& target = fromRedo ? undo : redo;
    PlugBaseJSON* plug = editor.plug;
    if (source.empty() || !plug) return;
    PresetUndoRecord present;
    present.chunk = currentChunk(isPreset);
    present.menuIndex = selectedIndex;
    present.folder = folderOf(selectedMenu);
    present.isPreset = isPreset;
    target.push_back(std::move(present));

    PresetUndoRecord top = std::move(source.back());
    source.pop_back();
    FlagGuard loading(editor.loadingState);
    if (plug->setChunk(top.chunk.data(), int32_t(top.chunk.size()), top.isPreset) != 0) plug->noteEdited();
    if (menu && !top.folder.empty() && top.menuIndex >= 0) {
        selectedMenu = findPresetSubMenu(menu, top.folder);
        selectedIndex = top.menuIndex;
        currentFolder = folderOf(selectedMenu);
        editor.presetLoaded();
    }
}

void EditorPresets::queueUndo(bool isPreset, bool fromRedo)
{
    std::lock_guard<std::mutex> guard(pendingUndoMutex);
    pendingUndo.emplace_back(isPreset, fromRedo);
}

std::vector<std::pair<bool, bool>> EditorPresets::takeQueuedUndo()
{
    std::vector<std::pair<bool, bool>> marks;
    std::lock_guard<std::mutex> guard(pendingUndoMutex);
    marks.swap(pendingUndo);
    return marks;
}
