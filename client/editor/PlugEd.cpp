// The client editor: construction, opening and closing, the status line, the
// hidden panic menu, the tooltip line and the editor's settings in the state.
#include "client/editor/PlugEd.h"

#include "Libraries/GLDraw/EditorDrawing.h"
#include "Platform/midiport/MidiPort.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Preferences/MergeJSONValues.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Libraries/UI/Editor/UiSettingsResource.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/Folders.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "client/editor/ClientPreferences.h"
#include "client/editor/ConnectionLine.h"
#include "client/editor/ConnectionStatus.h"
#include "client/editor/EffectPortLister.h"
#include "client/editor/Tooltips.h"
#include "client/engine/Plug.h"

#include <cstdlib>
#include <cstring>

namespace midiclient {

namespace {

// The framework's shared editor tags by the client's numbers.
VaneEdTags clientTags()
{
    VaneEdTags t;
    t.mode = kGUIMode;
    t.setup = kGUISetup;
    t.about = kGUIAbout;
    t.setupPage = kGUISetupPage;
    t.prefsChange = kGUIPrefsChange;
    t.uiPrefsChange = kGUIUIPrefsChange;
    t.undo = kGUIUndo;
    t.redo = kGUIRedo;
    t.resize = kGUIResize;
    t.resizeY = kGUIResizeY;
    t.presetPage = kGUIPresetPage;
    t.abMenu = kGUIABMenu;
    t.abMenuAlt = kGUIABMenuAlt;
    t.copyTo = kGUICopyTo;
    t.presetBox = kGUIPresetBox;
    t.presetPrev = kGUIPresetPrev;
    t.presetMenu = kGUIPresetMenu;
    t.defaultPresetFolderMenu = kDefaultPresetFolderMenu;
    t.presetNext = kGUIPresetNext;
    t.presetName = kGUIPresetName;
    t.save = kGUISave;
    t.load = kGUILoad;
    t.disableTooltips = kGUIDisableTooltips;
    t.hideTooltips = kHideTooltips;
    t.midiLearn = kGUIMIDILearn;
    t.cancelMidiLearn = kCancelMIDILearn;
    t.frame = kGUIFrame;
    return t;
}

constexpr int kTrackedTags = 600;

}  // namespace

PlugEd::PlugEd(Plug* effect, VaneGlobalPreferences* preferences)
    : VaneEd(effect, kWidth, kHeight, kTrackedTags, 0.0f, preferences, clientTags()), client(effect),
      uiPrefs(readUiSettingsResource()), exportFolder(documentsFolder() + "/")
{
    // The status line: the editor keeps it to show the connection.
    widgets.add("ConnectionInfoText", [this](const LayoutElement& e) -> CView* {
        connectionLine = new ConnectionLine(e.rect, e.tag, getTTFont("Montserrat-Bold"));
        return connectionLine;
    });
    // A save off the UI thread before the first idle step writes these.
    keepSettings();
    if (!effect) return;
    portLister = std::make_unique<EffectPortLister>(*effect);
    portMenu = new MidiPortSelectMenu(
        CRect(), this, kMidiOut, getTTFont("Montserrat-Bold"), portLister.get(), [this] { return selectedPortName(); },
        "HOST");
    const std::string reason = systemMidiUnavailableReason();
    portMenu->setNoPortsText(reason.empty() ? "No MIDI ports" : reason);
}

PlugEd::~PlugEd()
{
    if (!closed) PlugEd::close();
    cJSON_Delete(uiPrefs);
    cJSON_Delete(storedSettings);
    if (portMenu) portMenu->forget();
}

bool PlugEd::open(void* window)
{
    VaneEd::open(window);
    // The layout's method menu: the first menu of that tag.
    for (int i = findNextIndexWithTag(kRetuningMethod, -1); i >= 0; i = findNextIndexWithTag(kRetuningMethod, i)) {
        if (auto* menu = dynamic_cast<COptionMenu*>(getControl(i))) {
            menu->setEntryDisabled(kBlankMethodEntry, true);
            break;
        }
    }
    showLinks();
    updateConnectionStatus(true);
    showRetuningMethod();
    if (portMenu) {
        portLister->startListing();
        portMenu->refreshPorts();
    }
    if (CTTText* field = deviceIdField()) field->setAlternateDisplay(deviceIDAltText);
    return true;
}

void PlugEd::close()
{
    const auto step = claimUiThread();
    // The settings as the views leave them, for saves until the next idle step.
    if (!closed) keepSettings();
    VaneEd::close();
    panicMenu = nullptr;
    connectionLine = nullptr;
    mtsPortPlace = waldorfPortPlace = nullptr;
}

void PlugEd::idle()
{
    // Closed, the framework's idle still reads settings parked by a state
    // loaded on another thread: their output port must not wait for a window.
    const auto step = claimUiThread();
    VaneEd::idle();
    if (!closed) updateConnectionStatus(false);
    keepSettings();
}

void PlugEd::showLinks()
{
    VGEditor::setParameter(kPBInLink, pnInLink ? 1.0f : 0.0f);
    VGEditor::setParameter(kPBOutLink, pnOutLink ? 1.0f : 0.0f);
}

std::string PlugEd::selectedPortName()
{
    std::lock_guard<std::mutex> guard(settingsMutex);
    return portName;
}

void PlugEd::keepPortName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(settingsMutex);
    portName = name;
}

void PlugEd::buildProductUI()
{
    VaneEd::buildProductUI();
    if (!frame) return;
    // Opened at the pointer by the panic button; its choice goes to the engine.
    panicMenu = new COptionMenu(CRect(), this, kPanicMenu);
    panicMenu->addEntry("Reset pitch bend");
    panicMenu->addEntry("Send all notes off");
    panicMenu->addEntry("Send 12-TET sysex dump");
    panicMenu->setVisible(false);
    frame->addView(panicMenu);

    // The layout's two port places, wherever they are in the view tree.
    std::vector<CViewContainer*> open{frame};
    while (!open.empty()) {
        CViewContainer* container = open.back();
        open.pop_back();
        for (CView* view : container->getChildren()) {
            if (auto* place = dynamic_cast<MidiPortSelectControl*>(view)) {
                if (place->getTag() == kGUIMidiOut && !mtsPortPlace) mtsPortPlace = place;
                if (place->getTag() == kGUIWaldorfMidiOut && !waldorfPortPlace) waldorfPortPlace = place;
            } else if (auto* inner = dynamic_cast<CViewContainer*>(view)) {
                open.push_back(inner);
            }
        }
    }
    placePortMenu();
}

void PlugEd::placePortMenu()
{
    if (!portMenu) return;
    const bool waldorf = currentMethod() == kMethodWaldorf;
    MidiPortSelectControl* target = waldorf ? waldorfPortPlace : mtsPortPlace;
    MidiPortSelectControl* other = waldorf ? mtsPortPlace : waldorfPortPlace;
    if (other) other->removeView(portMenu, false);
    if (!target || target->isChild(portMenu)) return;
    if (!target->getMenu()) {
        target->setMenu(portMenu);
        return;
    }
    // It was there before: the place takes it back.
    portMenu->setViewSize(target->getMenuPlace());
    portMenu->setMouseableArea(target->getMenuPlace());
    target->addView(portMenu);
}

void PlugEd::updateConnectionStatus(bool force)
{
    TuningClient* tuning = client ? client->getTuningClient() : nullptr;
    const bool present = clientHasMaster(tuning);
    const bool bypassed = clientMasterIsBypassed(tuning);
    if (!force && present == shownPresent && bypassed == shownBypassed) return;
    shownPresent = present;
    shownBypassed = bypassed;
    const ConnectionStatus status = connectionStatus(present, bypassed);
    if (connectionLine) connectionLine->setStatus(status.text, status.colour);
}

std::string PlugEd::connectionText() const { return connectionLine ? connectionLine->getText() : ""; }

uint32_t PlugEd::connectionColour() const { return connectionLine ? connectionLine->getColour() & 0xffffffu : 0; }

std::string PlugEd::helpText() const
{
    const auto* line = dynamic_cast<const nToolTips*>(toolTipsView);
    return line ? line->getText() : "";
}

void PlugEd::showMouseoverHelp(int tag, int /*baseTag*/)
{
    auto* line = dynamic_cast<nToolTips*>(toolTipsView);
    if (closed || !line) return;
    const int voiceMode = client ? int(client->getPlain(kVoiceMode) + 0.5f) : 0;
    const char* text = tooltipText(tag, currentMethod(), voiceMode);
    if (std::strcmp(line->getText(), text) != 0) line->setText(text);
}

bool PlugEd::selectPortByName(const char* name)
{
    // The menu reports its choice back through valueChanged, which opens the
    // port (or gives the output to the host).
    if (!portMenu) return false;
    if (name && std::strcmp(name, "HOST") != 0) portLister->startListing();
    return portMenu->selectPortByName(name ? name : "HOST");
}

void PlugEd::writeEditorSettings(cJSON* tree)
{
    if (const auto step = onUiThread()) {
        writeLiveSettings(tree);
    } else {
        // Another thread never reads the views or the UI thread's fields.
        std::lock_guard<std::mutex> guard(settingsMutex);
        copyEditorKeys(storedSettings, tree);
    }
    writePendingSettings(tree);
}

void PlugEd::keepSettings()
{
    cJSON* kept = cJSON_CreateObject();
    writeLiveSettings(kept);
    std::lock_guard<std::mutex> guard(settingsMutex);
    std::swap(kept, storedSettings);
    cJSON_Delete(kept);
}

void PlugEd::writeLiveSettings(cJSON* tree)
{
    const bool hex = deviceIdHex();
    std::lock_guard<std::mutex> guard(settingsMutex);
    VaneEd::writeSettings(tree);
    cJSON* settings = cJSON_GetObjectItemCaseSensitive(tree, "settings");
    if (!cJSON_IsObject(settings)) return;
    cJSON_AddBoolToObject(settings, "pnInLink", pnInLink);
    cJSON_AddBoolToObject(settings, "pnOutLink", pnOutLink);
    if (!portName.empty()) cJSON_AddStringToObject(settings, "MidiOutPort", portName.c_str());
    cJSON_AddBoolToObject(settings, "deviceIDAltText", hex);
    if (uiPrefs) cJSON_AddItemToObject(tree, "uiprefs", cJSON_Duplicate(uiPrefs, true));
}

void PlugEd::readSettings(cJSON* tree)
{
    readClientSettings(tree);
    // A save off the UI thread writes what was read from now on.
    keepSettings();
}

void PlugEd::readClientSettings(cJSON* tree)
{
    std::lock_guard<std::mutex> guard(settingsMutex);
    const std::string portBefore = portName;
    cJSON* settings = tree ? cJSON_GetObjectItemCaseSensitive(tree, "settings") : nullptr;
    if (cJSON_IsObject(settings)) {
        auto flag = [settings](const char* key, bool otherwise) {
            const cJSON* item = cJSON_GetObjectItemCaseSensitive(settings, key);
            return cJSON_IsBool(item) ? bool(cJSON_IsTrue(item)) : otherwise;
        };
        pnInLink = flag("pnInLink", pnInLink);
        pnOutLink = flag("pnOutLink", pnOutLink);
        setDeviceIdHex(flag("deviceIDAltText", deviceIDAltText));
        const cJSON* port = cJSON_GetObjectItemCaseSensitive(settings, "MidiOutPort");
        if (cJSON_IsString(port) && port->valuestring[0]) portName = port->valuestring;
    }
    showLinks();
    VaneEd::readSettings(tree);
    if (tree) mergeJSONValues(cJSON_GetObjectItemCaseSensitive(tree, "uiprefs"), uiPrefs);
    if (portName != portBefore) client->offerPortName(portName);
}

ClientEditorLink* makeClientEditor(Plug& plug)
{
    VaneGlobalPreferences& preferences = clientPreferences();
    // The preset menu and dialogs start at the user's own presets (made
    // here, so that a save there finds it) until the user chooses the
    // machine's.
    const std::string user = userProductPresetsFolder(clientProductName());
    if (!user.empty()) makeFolders(user, 0775);
    settlePresetFolder(preferences, user, machineProductPresetsFolder(clientProductName()));
    auto* editor = new PlugEd(&plug, &preferences);
    // The editor's widgets exist only as OpenGL drawing.
    setOpenGLFrameFactory(*editor, true);
    plug.setEditor(editor);
    return editor;
}

}  // namespace midiclient
