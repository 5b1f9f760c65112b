#pragma once
// Preset folders and the preset menu built from them. Preset files hold the
// effect's whole state; they live in the user's presets folder
// ($XDG_DATA_HOME/Orvix/Presets/<product>/) or the machine's
// (<local support folder>/Orvix/Presets/<product>/), listed as a menu with a
// sub-menu for each sub-folder.

#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Folders.h"

#include <functional>
#include <string>
#include <vector>

class AudioEffect;

// A menu of the presets of one folder (its path ends with '/').
class CPresetSubMenu : public COptionMenu {
public:
    CPresetSubMenu(const CRect& size, CControlListener* listener, int32_t tag, std::string folder = {})
        : COptionMenu(size, listener, tag), folder(std::move(folder))
    {}
    const std::string& getFolder() const { return folder; }
    void setFolder(std::string path) { folder = std::move(path); }
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CPresetSubMenu" || COptionMenu::isTypeOf(name);
    }

private:
    std::string folder;
};

// A folder text ends with '/': one is appended when it does not.
void appendSlash(std::string& text);

// The folder part of a path, up to and including its last '/'; empty
// without one.
std::string directoryOfPath(const std::string& path);

// Fills the menu with the folder's presets (files whose extension is one of
// extensions, exactly) and a sub-menu for each sub-folder: files first, then
// folders, each ordered by the number their name begins with and then by
// bytes. Names beginning with '.' are skipped; symbolic links are not
// followed into folders (a link to a parent would never end) and at most
// kPresetMenuDepth levels are entered. With decorate, files of every
// extension but the first are titled "name (extension)". An unreadable
// folder adds nothing. listed, when given, hears the menu, index and path of
// each file entry added: a title need not name its file alone.
using PresetFileListed = std::function<void(COptionMenu* menu, int32_t index, const std::string& path)>;
void fillMenuFromFolder(COptionMenu* menu, CControlListener* listener, const std::string& folder, int32_t tag,
                        const std::vector<std::string>& extensions, bool decorate = false,
                        const PresetFileListed& listed = {});
constexpr int kPresetMenuDepth = 16;
// The first preset sub-menu (searched depth-first) whose folder is folder.
CPresetSubMenu* findPresetSubMenu(COptionMenu* menu, const std::string& folder);
// When the path ends with "." + extension, the name between the last '/'
// and that '.' (at most 63 characters) becomes the effect's program name.
void setProgramNameFromPath(AudioEffect* effect, const std::string& path, const std::string& extension);
