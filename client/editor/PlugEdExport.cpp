// The client editor's preset menu extras: "Read manual..." and "Export
// SysEx...", which writes the tuning dump to a ".syx" file.
#include "client/editor/PlugEd.h"

#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Statics/ProductManual.h"
#include "Platform/kit/COptionMenu.h"
#include "client/editor/SysexExport.h"
#include "client/engine/Plug.h"

#include <cstring>
#include <vector>

namespace midiclient {

namespace {

constexpr const char* kReadManual = "Read manual...";
constexpr const char* kExportSysex = "Export SysEx...";

}  // namespace

void PlugEd::buildPresetMenu(COptionMenu* menu)
{
    VaneEd::buildPresetMenu(menu);
    menu->addEntry(kReadManual);
    clientMenuEntries = 1;
    if (currentMethod() == kMethodMtsSysex) {
        menu->addEntry(kExportSysex);
        ++clientMenuEntries;
    }
    // The framework counts its actions from the end of the menu.
    presets.setMenuExtras(menu, presets.menuExtras + clientMenuEntries);
}

void PlugEd::handlePresetMenuExtras(CControl* control)
{
    auto* menu = dynamic_cast<COptionMenu*>(control);
    const int index = int(control->getValue());
    const COptionMenu::Entry* entry = menu && menu == presets.menu ? menu->getEntry(index) : nullptr;
    const bool ours = entry && index >= menu->getNbEntries() - clientMenuEntries;
    if (!ours) {
        VaneEd::valueChanged(control);
        return;
    }
    if (entry->title == kExportSysex) exportSysex();
    if (entry->title == kReadManual) openManual();
}

void PlugEd::openManual() { openProductManual("Orvix MIDI Client"); }

void PlugEd::exportSysex()
{
    if (!client) return;
    std::string scale;
    client->readTuningClient([&scale](TuningClient* tuning) { scale = clientScaleName(tuning); });
    const std::string proposed = exportFolder + exportFileName(scale.c_str());
    // The dump is the one current when the user has chosen where it goes.
    fileSelector(frame, false, "Choose destination filename", proposed.c_str(), "syx", [this](const std::string& path) {
        exportFolder = directoryOfPath(path);
        std::vector<unsigned char> bytes;
        client->collectExportSysex(bytes);
        writeSysexFile(path, bytes);
    });
}

}  // namespace midiclient
