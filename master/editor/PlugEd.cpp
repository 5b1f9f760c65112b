// The master editor: construction, teardown, opening and its idle step.
#include "master/editor/PlugEd.h"

#include "Libraries/GLDraw/EditorDrawing.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControl.h"
#include "Libraries/UI/Editor/UiSettingsResource.h"
#include "Platform/os/BundleResources.h"
#include "master/editor/BoxLayout.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/MasterFiles.h"
#include "master/editor/PianoKeys.h"
#include "master/engine/Plug.h"
#include "master/engine/TagTextFormat.h"
#include "master/engine/RareriPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>

namespace rareri {

PlugEd::PlugEd(Plug* effect, VaneGlobalPreferences* preferences)
    : VaneEd(effect, kWidth, kHeight, kControlTags, kHelpHeight, preferences), EditorLink(effect),
      whiteKeys(pianoKeys().white), blackKeys(pianoKeys().black), uiPrefs(readUiSettingsResource()), master(effect)
{
    activeScaleAccessor = [this]() -> ScaleHandle& { return master->activeScale(); };
    measureStepLabels(getTTFont("Montserrat-Bold"));
    fillMasterFileTypes();
    setResourcesUpdating(true);
    addArea<ControlArea>();
}

PlugEd::~PlugEd()
{
    if (!closed) close();
    cJSON_Delete(uiPrefs);
    uiPrefs = nullptr;
    cJSON_Delete(uiState);
    uiState = nullptr;
}

bool PlugEd::open(void* window)
{
    const bool opened = VaneEd::open(window);
    setResourcesUpdating(false);
    if (opened)
        for (auto& area : areas) area->viewsOpened();
    return opened;
}

void PlugEd::close()
{
    if (!closed)
        for (auto& area : areas) area->viewsClosing();
    VaneEd::close();
}

void PlugEd::valueChanged(CControl* control)
{
    const int tag = control->getTag();
    const float value = control->getValue();
    for (auto& area : areas)
        if (area->controlChanged(tag, value)) return;
    VaneEd::valueChanged(control);
}

void PlugEd::engineRecordTaken(const EDLEntry& entry)
{
    for (auto& area : areas) area->recordApplied(entry);
}

void PlugEd::readSettings(cJSON* state)
{
    VaneEd::readSettings(state);
    for (auto& area : areas) area->readSettings(state);
}

void PlugEd::writeSettings(cJSON* state)
{
    VaneEd::writeSettings(state);
    for (auto& area : areas) area->writeSettings(state);
}

void PlugEd::idle()
{
    takeEngineRecords();
    for (auto& area : areas) area->idle();
    VaneEd::idle();
}

void PlugEd::layout()
{
    VaneEd::layout();
    if (frame) placeBoxViews();
}

void PlugEd::placeBoxViews()
{
    BoxSettings settings;
    settings.layoutMode = uiLayoutMode;
    settings.page = uiPage;
    settings.tableMode = tableMode;
    settings.graphDisplay = uiGraphDisplay;
    settings.creatorDisplay = uiCreatorDisplay;
    settings.smallTuningLine = showSmallTuningLine;
    settings.width = kWidth;
    for (const BoxPlacement& box : placeBoxes(settings)) {
        const int index = findNextIndexWithTag(box.tag, -1);
        if (index < 0) continue;
        CControl* control = getControl(index);
        if (box.rect) {
            control->setViewSize(*box.rect);
            control->setMouseableArea(*box.rect);
        }
        control->setValue(box.shown ? 1.0f : 0.0f);
        control->invalid();
    }
}

void PlugEd::getDisplayText(int tag, char* text, int flag, int precision)
{
    const int entry = preferenceEntryOf(tag);
    const std::optional<std::string> name = entry >= 0 && prefs() ? prefs()->getItemName(entry) : std::nullopt;
    if (name) {
        const auto value = prefs()->findValue(name->c_str());
        if (precision < 0) precision = prefs()->getItemPrecision(entry);
        if (auto shown = masterPreferenceText(*name, value.get(), precision, master->getLIMConvert(), gridPorts)) {
            copyTagText(text, *shown);
            return;
        }
    }
    VaneEd::getDisplayText(tag, text, flag, precision);
}

float PlugEd::getTagValue(int tag)
{
    const int entry = preferenceEntryOf(tag);
    const std::optional<std::string> name = entry >= 0 && prefs() ? prefs()->getItemName(entry) : std::nullopt;
    if (name && strcasecmp(name->c_str(), "Snap Max Error") == 0)
        return snapMaxErrorValue(prefs()->findValue(name->c_str()).get());
    return VaneEd::getTagValue(tag);
}

void PlugEd::measureStepLabels(const stbtt_fontinfo* font)
{
    labelHeight = 0.0f;
    for (int i = 0; i < kStepLabels; ++i) {
        const std::string label = i == 0 ? "T" : i == kStepLabels - 1 ? "P" : std::to_string(i);
        float width = 0.0f;
        int height = 0;
        if (font) measureTTString(font, label.c_str(), &width, &height, float(mediumFontSize));
        labelWidths[size_t(i)] = width;
        labelHeight = std::max(labelHeight, float(height));
    }
}

std::string PlugEd::presetSubFolder(const char* name)
{
    std::string folder = presetFolderPreference();
    if (folder.empty()) folder = machinePresetFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

std::string PlugEd::scalesFolderName() { return presetSubFolder("Scales"); }
std::string PlugEd::mappingsFolderName() { return presetSubFolder("Mappings"); }
std::string PlugEd::macroPresetsFolderName() { return presetSubFolder("Macro Presets"); }

EditorLink* makeMasterEditor(Plug& plug)
{
    auto* editor = new PlugEd(&plug, &rareriPreferences());
    // The editor's widgets exist only as OpenGL drawing.
    setOpenGLFrameFactory(*editor, true);
    plug.setEditor(editor);
    return editor;
}

}  // namespace rareri
