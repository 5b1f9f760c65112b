// VaneEd: the entry points of presets, which its EditorPresets part carries
// out, and the names and folders of this editor's presets.

#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Statics/PresetFolders.h"

#include <cctype>

// Both folders are built from the product name, so differently named products get separate machine
// and user preset folders.
std::string VaneEd::machinePresetFolder() { return machineProductPresetsFolder(productName()); }

std::string VaneEd::userPresetFolder() { return userProductPresetsFolder(productName()); }

std::string VaneEd::presetFolderPreference() { return presets.folderPreference(); }

std::string VaneEd::presetFolder() { return presets.folder(); }

// Returns the product name with all whitespace removed, followed by "Preset"; for example, "Big
// Synth" gives "BigSynthPreset".
std::string VaneEd::presetExtension()
{
    std::string extension;
    // The cast to unsigned char keeps std::isspace defined for chars with the high bit set.
    for (char c : productName())
        if (!std::isspace(static_cast<unsigned char>(c))) extension += c;
    return extension + "Preset";
}

std::string VaneEd::presetFileTypeName() { return productName() + " preset"; }

void VaneEd::fillPresetMenu(COptionMenu* menu, int tag, const std::vector<std::string>& extensions,
                            const char* subFolderName, CControlListener* listener, bool decorate,
                            const PresetFileListed& fileListed)
{
    presets.fillMenu(menu, tag, extensions, subFolderName, listener, decorate, fileListed);
}

void VaneEd::buildPresetMenu(COptionMenu* menu) { presets.buildMenu(menu); }

void VaneEd::loadSelectedPreset() { presets.loadSelected(); }

// The file type name is ignored here and in saving; the presets part takes only the extension and
// the isPreset flag.
void VaneEd::loadPresetWithDialog(const std::string& extension, const std::string&, bool isPreset)
{
    presets.loadWithDialog(extension, isPreset);
}

void VaneEd::savePresetWithDialog(const std::string& extension, const std::string&, bool isPreset)
{
    presets.saveWithDialog(extension, isPreset);
}

void VaneEd::undoPresetLoad(bool isPreset, bool fromRedo) { presets.undoLoad(isPreset, fromRedo); }
