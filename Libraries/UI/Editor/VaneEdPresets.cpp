// VaneEd: the preset menu, preset files, the default state, and undo of
// preset loads through the effect's undo history.

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Platform/os/Alerts.h"

#include <cctype>
#include <cstdio>
#include <memory>

namespace {

// The folder of a menu; empty for a menu that is not a preset menu.
std::string folderOf(COptionMenu* menu)
{
    auto* sub = dynamic_cast<CPresetSubMenu*>(menu);
    return sub ? sub->getFolder() : std::string();
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool readWholeFile(FILE* file, std::vector<char>& bytes)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The process-wide preset folder text (see VaneEd::presetFolder).
std::string& presetFolderText()
{
    static std::string text;
    return text;
}

}  // namespace

std::string VaneEd::machinePresetFolder() { return machineProductPresetsFolder(productName()); }

std::string VaneEd::userPresetFolder() { return userProductPresetsFolder(productName()); }

std::string VaneEd::presetFolderPreference()
{
    std::string text;
    if (preferences && preferences->getPreferenceString("PresetFolder", text)) return text;
    return {};
}

void VaneEd::setPresetFolderPreference(const std::string& folder)
{
    if (preferences) preferences->setPreferenceString("PresetFolder", folder.c_str());
}

std::string VaneEd::presetFolder()
{
    std::string& text = presetFolderText();
    if (text.empty()) {
        text = presetFolderPreference();
        if (text.empty()) text = machinePresetFolder();
        if (const char* sub = presetFolderName()) text += std::string(sub) + "/";
    }
    return text;
}

std::string VaneEd::presetExtension()
{
    std::string extension;
    for (char c : productName())
        if (!std::isspace(static_cast<unsigned char>(c))) extension += c;
    return extension + "Preset";
}

std::string VaneEd::presetFileTypeName() { return productName() + " preset"; }

void VaneEd::fillPresetMenu(COptionMenu* menu, int tag, const std::vector<std::string>& extensions,
                            const char* subFolderName, CControlListener* listener, bool decorate)
{
    if (!listener) listener = this;
    const std::string user = userPresetFolder();
    const std::string machine = machinePresetFolder();
    std::string listed = machine;
    std::string second;
    const char* secondTitle = nullptr;
    if (!user.empty()) {
        const bool userFirst = presetFolderPreference() == user;
        listed = userFirst ? user : machine;
        second = userFirst ? machine : user;
        secondTitle = userFirst ? "Local" : "User";
    }
    const std::string sub = subFolderName ? std::string(subFolderName) + "/" : std::string();
    listed += sub;
    if (auto* presets = dynamic_cast<CPresetSubMenu*>(menu)) presets->setFolder(listed);
    fillMenuFromFolder(menu, listener, listed, tag, extensions, decorate);
    if (!secondTitle) return;
    auto* other = new CPresetSubMenu(CRect(), listener, tag, second + sub);
    fillMenuFromFolder(other, listener, other->getFolder(), tag, extensions, decorate);
    if (other->getNbEntries() > 0) {
        menu->addSeparator();
        menu->addEntry(other, secondTitle);
    }
    other->forget();
}

void VaneEd::buildPresetMenu(COptionMenu* menu)
{
    selectedPresetMenu = menu;
    menu->removeAllEntry();
    fillPresetMenu(menu, guiTags.presetMenu, {presetExtension()}, presetFolderName());
    if (!currentPresetFolder.empty()) selectedPresetMenu = findPresetSubMenu(menu, currentPresetFolder);
    menu->setValue(-1.0f);
    menu->addSeparator();
    menu->addEntry("Load Preset...");
    menu->addEntry("Save Preset...");
    menu->addEntry("Save as Default");
    menu->addEntry("Reset to Default");
    const std::string user = userPresetFolder();
    if (!user.empty()) {
        const std::string machine = machinePresetFolder();
        auto* folders = new COptionMenu(CRect(), this, guiTags.defaultPresetFolderMenu, nullptr, nullptr, 1025);
        folders->addEntry("Local");
        folders->addEntry("User");
        const std::string chosen = presetFolderPreference();
        if (chosen == user) {
            folders->checkEntry(1, true);
        } else {
            if (chosen != machine) setPresetFolderPreference(machine);
            folders->checkEntry(0, true);
        }
        menu->addEntry(folders, "Default Preset Folder");
        folders->forget();
        presetMenuExtras = 5;
    } else {
        presetMenuExtras = 4;
    }
    presetLoaded();
}

void VaneEd::choosePresetFolder(bool user)
{
    const std::string userFolder = userPresetFolder();
    setPresetFolderPreference(user && !userFolder.empty() ? userFolder : machinePresetFolder());
    presetMenuDirty = true;
}

void VaneEd::handlePresetMenuChoice(CControl* control)
{
    auto* menu = dynamic_cast<COptionMenu*>(control);
    if (!menu) return;
    int32_t index = int32_t(control->getValue());
    COptionMenu* chosen = menu->getLastItemMenu(index);
    if (!chosen) {
        chosen = menu;
        index = int32_t(control->getValue());
    }
    if (chosen->getTag() == guiTags.defaultPresetFolderMenu) {
        choosePresetFolder(index != 0);
        return;
    }
    if (chosen == presetMenu && index >= chosen->getNbEntries() - presetMenuExtras) {
        CControl press(CRect(), nullptr, 0);
        press.setValue(1.0f);
        switch (index - (chosen->getNbEntries() - presetMenuExtras)) {
            case 0:
                press.setTag(guiTags.load);
                valueChanged(&press);
                break;
            case 1:
                press.setTag(guiTags.save);
                valueChanged(&press);
                break;
            case 2: saveDefaultState(); break;
            case 3: resetToDefaultState(); break;
            default: break;
        }
        return;
    }
    selectedPresetMenu = chosen;
    selectedPresetIndex = index;
    loadSelectedPreset();
}

void VaneEd::loadSelectedPreset()
{
    if (!selectedPresetMenu) {
        selectedPresetMenu = presetMenu;
        selectedPresetIndex = 0;
        if (!presetMenu) return;
    }
    if (selectedPresetIndex < 0) {
        selectedPresetIndex = 0;
        return;
    }
    const int count = selectedPresetMenu->getNbEntries();
    if (selectedPresetMenu == presetMenu && selectedPresetIndex >= count - presetMenuExtras - 1) {
        selectedPresetIndex = count - presetMenuExtras - 1;
        return;
    }
    if (selectedPresetIndex >= count) {
        selectedPresetIndex = count - 1;
        return;
    }
    const COptionMenu::Entry* entry = selectedPresetMenu->getEntry(selectedPresetIndex);
    if (!entry || entry->subMenu || (entry->flags & COptionMenu::kMenuSeparator)) return;
    const std::string path = folderOf(selectedPresetMenu) + entry->title + "." + presetExtension();
    applyPresetFile(path, entry->title, false, true);
}

void VaneEd::loadPresetWithDialog(const std::string& extension, const std::string&, bool isPreset)
{
    char path[4096] = {};
    const std::string initial = presetFolder();
    if (!fileSelectorWithExtension(frame, 0, "Select preset file", initial.c_str(), path, sizeof path,
                                   extension.c_str(), 0))
        return;
    presetFolderText() = directoryOfPath(path);
    if (applyPresetFile(path, {}, isPreset, true)) setProgramNameFromPath(effect, path, extension);
}

void VaneEd::savePresetWithDialog(const std::string& extension, const std::string&, bool isPreset)
{
    char name[256] = {};
    if (effect) effect->getProgramName(name);
    const std::string proposed = (presetFolder() + name + "." + extension).substr(0, 4096);
    char path[4096] = {};
    if (!fileSelectorWithExtension(frame, 1, "Choose destination filename", proposed.c_str(), path, sizeof path,
                                   extension.c_str(), 0))
        return;
    presetFolderText() = directoryOfPath(path);
    currentPresetFolder = folderOf(selectedPresetMenu);
    setProgramNameFromPath(effect, path, extension);
    const std::vector<char> chunk = currentChunk(isPreset);
    if (FilePtr file{fopenWithAlert(path, "wb", true)}) std::fwrite(chunk.data(), 1, chunk.size(), file.get());
    presetMenuDirty = true;
}

void VaneEd::saveDefaultState()
{
    const char* path = plug ? plug->getDefaultStatePath() : nullptr;
    if (!path || !*path) return;
    const std::vector<char> chunk = currentChunk(false);
    if (FilePtr file{std::fopen(path, "wb")}) std::fwrite(chunk.data(), 1, chunk.size(), file.get());
}

void VaneEd::resetToDefaultState()
{
    const char* path = plug ? plug->getDefaultStatePath() : nullptr;
    if (path && *path) applyPresetFile(path, "Default", false, false);
}

std::vector<char> VaneEd::currentChunk(bool isPreset)
{
    void* data = nullptr;
    const int32_t size = plug ? plug->getChunk(&data, isPreset) : 0;
    if (size <= 0 || !data) return {};
    const char* bytes = static_cast<const char*>(data);
    return std::vector<char>(bytes, bytes + size);
}

bool VaneEd::applyPresetFile(const std::string& path, const std::string& programName, bool isPreset,
                             bool alertOnFailure)
{
    if (!plug) return false;
    // Every way out of a load clears the flag, so that later settings are
    // read with their sizes again.
    FlagGuard loading(loadingState);
    FilePtr file{alertOnFailure ? fopenWithAlert(path.c_str(), "rb", true) : std::fopen(path.c_str(), "rb")};
    if (!file) return false;
    std::vector<char> bytes;
    if (!readWholeFile(file.get(), bytes)) {
        if (alertOnFailure) Alerts::post(kFileAccessErrorTitle, fileAccessErrorText(path.c_str(), false).c_str());
        return false;
    }
    PresetUndoRecord record;
    record.chunk = currentChunk(false);
    if (bytes.empty() || plug->setChunk(bytes.data(), int32_t(bytes.size()), false) == 0) {
        // A file that is not a state of this product changes nothing.
        Alerts::post(kFileAccessErrorTitle, ("\"" + path + "\" is not a preset of " + productName()).c_str());
        return false;
    }
    record.isPreset = isPreset;
    presetUndo.push_back(std::move(record));
    if (!programName.empty()) {
        std::string name = programName.substr(0, 63);
        plug->setProgramName(name.data());
    }
    presetLoaded();
    plug->beginEdit(-1003);
    plug->endEdit(-1003);
    presetRedo.clear();
    return true;
}

void VaneEd::undoPresetLoad(bool isPreset, bool fromRedo)
{
    std::vector<PresetUndoRecord>& source = fromRedo ? presetRedo : presetUndo;
    std::vector<PresetUndoRecord>& target = fromRedo ? presetUndo : presetRedo;
    if (source.empty() || !plug) return;
    PresetUndoRecord present;
    present.chunk = currentChunk(isPreset);
    present.menuIndex = selectedPresetIndex;
    present.folder = folderOf(selectedPresetMenu);
    present.isPreset = isPreset;
    target.push_back(std::move(present));

    PresetUndoRecord top = std::move(source.back());
    source.pop_back();
    FlagGuard loading(loadingState);
    plug->setChunk(top.chunk.data(), int32_t(top.chunk.size()), top.isPreset);
    if (presetMenu && !top.folder.empty() && top.menuIndex >= 0) {
        selectedPresetMenu = findPresetSubMenu(presetMenu, top.folder);
        selectedPresetIndex = top.menuIndex;
        currentPresetFolder = folderOf(selectedPresetMenu);
        presetLoaded();
    }
}
