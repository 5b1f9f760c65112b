// Preset folders, the preset menu's listing of a folder tree, and program
// names taken from preset file names.

#include "Libraries/UI/Statics/PresetFolders.h"

#include "Platform/os/Folders.h"
#include "Platform/vst2/AudioEffectX.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// One entry of a folder, gathered before sorting: either an already filled sub-menu for a folder,
// or a title plus the file's own name for a preset.
struct FolderItem {
    bool isFolder;
    std::string name;
    CPresetSubMenu* subMenu;
    std::string fileName;
};

// Whether the entry is a folder; file systems that do not report the type
// are asked with lstat, which does not follow symbolic links either.
bool isFolderEntry(const std::string& folder, const dirent* entry)
{
    // A link to a folder reports a type other than DT_DIR, so it is treated as a file and only
    // listed if its name has a matching extension.
    if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_DIR;
    struct stat info {};
    return lstat((folder + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of the decimal digits a name begins with (no blanks or signs
// before them), 0 when it begins with none; a number past the largest
// 64-bit value counts as that value.
uint64_t leadingNumber(const std::string& name)
{
    uint64_t value = 0;
    const auto result = std::from_chars(name.data(), name.data() + name.size(), value);
    // "12 Pads" gives 12 and "Pads" gives 0; a leading sign or blank also gives 0, because
    // from_chars then fails and leaves value untouched.
    return result.ec == std::errc::result_out_of_range ? UINT64_MAX : value;
}

// Files before folders; then by leading number, then by bytes.
bool itemLess(const FolderItem& a, const FolderItem& b)
{
    if (a.isFolder != b.isFolder) return !a.isFolder;
    const uint64_t na = leadingNumber(a.name);
    const uint64_t nb = leadingNumber(b.name);
    // Example: "2 Bass" sorts before "10 Bass", which plain byte order would reverse.
    if (na != nb) return na < nb;
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

}  // namespace

void appendSlash(std::string& text)
{
    // An empty text becomes "/".
    if (text.empty() || text.back() != '/') text += '/';
}

std::string directoryOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a/b/c.fxp" gives "a/b/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

void fillLevel(COptionMenu* menu, CControlListener* listener, const std::string& folder, int32_t tag,
               const std::vector<std::string>& extensions, bool decorate, const PresetFileListed& listed, int depth)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<FolderItem> items;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string name = entry->d_name;
        if (isFolderEntry(folder, entry)) {
            // At the depth limit a folder is dropped entirely, not added as an empty sub-menu.
            if (depth + 1 >= kPresetMenuDepth) continue;
            auto* sub = new CPresetSubMenu(CRect(), listener, tag, folder + name + "/");
            // The sub-menu is filled at once, before this level's entries are sorted or added.
            fillLevel(sub, listener, sub->getFolder(), tag, extensions, decorate, listed, depth + 1);
            items.push_back({true, name, sub, {}});
            continue;
        }
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string extension = name.substr(dot + 1);
        // Extensions compare exactly, so "FXP" does not match "fxp", unlike in hasFileExtension.
        const auto found = std::find(extensions.begin(), extensions.end(), extension);
        if (found == extensions.end()) continue;
        std::string title = name.substr(0, dot);
        // The first extension is the plain one: with extensions {"fxp", "fxb"}, "a.fxb" is titled
        // "a (fxb)" while "a.fxp" stays "a".
        if (decorate && found != extensions.begin()) title += " (" + extension + ")";
        items.push_back({false, std::move(title), nullptr, name});
    }
    closedir(dir);
    std::sort(items.begin(), items.end(), itemLess);
    for (FolderItem& item : items) {
        if (item.isFolder) {
            menu->addEntry(item.subMenu, item.name.c_str());
            item.subMenu->forget();
        } else {
            const int32_t index = menu->addEntry(item.name.c_str());
            // The full path goes to listed, because titles can repeat across extensions or carry a
            // decoration.
            if (listed) listed(menu, index, folder + item.fileName);
        }
    }
}

}  // namespace

void fillMenuFromFolder(COptionMenu* menu, CControlListener* listener, const std::string& folder, int32_t tag,
                        const std::vector<std::string>& extensions, bool decorate, const PresetFileListed& listed)
{
    fillLevel(menu, listener, folder, tag, extensions, decorate, listed, 0);
}

CPresetSubMenu* findPresetSubMenu(COptionMenu* menu, const std::string& folder)
{
    if (!menu) return nullptr;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        // Only sub-menus of type CPresetSubMenu are compared or searched; other sub-menus are
        // skipped.
        auto* sub = dynamic_cast<CPresetSubMenu*>(menu->getSubMenu(i));
        if (!sub) continue;
        if (sub->getFolder() == folder) return sub;
        if (CPresetSubMenu* found = findPresetSubMenu(sub, folder)) return found;
    }
    return nullptr;
}

void setProgramNameFromPath(AudioEffect* effect, const std::string& path, const std::string& extension)
{
    const size_t dot = path.rfind('.');
    // The extension is compared exactly, including the dot: "a/Lead.fxp" with "fxp" passes, but
    // "a/Lead.FXP" does not.
    if (!effect || dot == std::string::npos || path.substr(dot) != "." + extension) return;
    // A path with no '/' or '\\' before the dot sets no name.
    const size_t separator = path.find_last_of("/\\", dot);
    if (separator == std::string::npos) return;
    // Example: "p/Warm Pad.fxp" gives "Warm Pad"; a longer name keeps its first 63 bytes.
    std::string name = path.substr(separator + 1, dot - separator - 1).substr(0, 63);
    effect->setProgramName(name.data());
}
