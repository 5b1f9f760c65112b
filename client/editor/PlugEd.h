#pragma once
// The MIDI client's editor, on the framework's VaneEd: the connection status
// line, links between the up and down bend ranges, snapping of the incoming
// bend range to the master's scale, typed entry of ratios, channels,
// milliseconds, banks and hexadecimal device IDs, the panic menu, the preset
// menu's "Export SysEx...", the tooltip line's help texts, and its settings
// in the effect's state. The effect builds it at construction (before the
// startup state is read) and keeps it until it goes; the views exist only
// between open and close.
//
// Threads: UI thread only, except what VaneEd allows (setParameter). While
// closed, the idle step may run on a timer thread of our own beside the
// host's state calls: the settings and the port name they share are kept
// under a lock.

#include "Libraries/UI/Editor/VaneEd.h"
#include "client/engine/ClientEditorLink.h"

#include <cJSON.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CControl;
class COptionMenu;
class CTTText;
class MidiPortSelectControl;
class MidiPortSelectMenu;
class VaneGlobalPreferences;

namespace midiclient {

class ConnectionLine;
class EffectPortLister;
class Plug;

class PlugEd : public VaneEd, public ClientEditorLink {
public:
    static constexpr int kWidth = 682;
    static constexpr int kHeight = 365;
    // The Retuning Method menu's non-selectable entry, between "VST Detune"
    // and "Yamaha FB-01".
    static constexpr int kBlankMethodEntry = 3;

    PlugEd(Plug* effect, VaneGlobalPreferences* preferences);
    ~PlugEd() override;

    bool open(void* window) override;
    void close() override;
    // The framework's idle; while open, then the connection status.
    void idle() override;

    // The framework's menus, then the hidden panic menu; the port menu goes
    // into its place.
    void buildProductUI() override;
    void valueChanged(CControl* control) override;
    void parameterChanged(int index, float value) override;
    void setParameterFromText(int tag, const char* text, bool alternate) override;
    void getDisplayText(int tag, char* text, int flag, int precision) override;
    // Sysex Device ID 1 in hexadecimal offers its two digits for typing.
    void getEditText(int tag, char* text, int flag) override;
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    // The framework's preset menu, then "Read manual..." and, for MTS Sysex,
    // "Export SysEx...".
    void buildPresetMenu(COptionMenu* menu) override;
    std::string presetExtension() override { return "MIDIClientPreset"; }
    // The help line shows what the control under the pointer does.
    void showMouseoverHelp(int tag, int baseTag) override;

    // ClientEditorLink.
    // Any thread.
    std::string selectedPortName() override;
    bool selectPortByName(const char* name) override;
    // Any thread: on the UI thread the settings as they are, elsewhere those
    // the UI thread kept (at each idle step, each read and the closing).
    void writeEditorSettings(cJSON* tree) override;
    // Any thread: the settings are read on the UI thread.
    void readEditorSettings(cJSON* tree) override { receiveSettings(tree); }
    // UI thread (while closed, the idle step's): the client's settings; the
    // link buttons show them; a changed output port goes to the effect,
    // which offers it to the port menu.
    void readSettings(cJSON* tree) override;

    // The status line follows the master's presence and bypass; force
    // rewrites it even when neither changed.
    void updateConnectionStatus(bool force);
    // What the help line shows (empty without one).
    std::string helpText() const;
    // What the status line shows (empty while closed) and its colour 0xRRGGBB.
    std::string connectionText() const;
    uint32_t connectionColour() const;
    // Snaps Wheel Bend Up (kPBUpRangeSnap) or Down (kPBDownRangeSnap) Range
    // to the master's scale; with the link the partner follows.
    void snapBendRange(int snapTag);
    // "Export SysEx...": asks for a file and writes the tuning dump into it.
    void exportSysex();
    // The Sysex Device ID 1 shown and typed in hexadecimal.
    void setDeviceIdHex(bool hex);
    bool deviceIdHex();
    bool inLink() const { return pnInLink; }
    bool outLink() const { return pnOutLink; }

private:
    // Sets a parameter to a plain value as the host sees an automated change.
    void setPlain(int tag, double plain);
    // The linked partner of a bend range, -1 when it has none or the link is off.
    int linkedPartner(int tag) const;
    static int gestureTag(int32_t index);
    // The method the Retuning Method menu's entry stands for (the menu has a
    // non-selectable entry after "VST Detune"); -1 for that entry.
    static int methodOfMenuIndex(int index);
    static int menuIndexOfMethod(int method);
    void handlePresetMenuExtras(CControl* control);
    void openManual();
    int currentMethod();
    void showRetuningMethod();
    // The output-port menu sits in the Waldorf place for Waldorf, else in
    // the MTS Sysex place.
    void placePortMenu();
    // The link buttons show the links (nothing while closed).
    void showLinks();
    void keepPortName(const std::string& name);
    // The device-ID field's hexadecimal display is the editor's while open.
    CTTText* deviceIdField();

    Plug* client;
    cJSON* uiPrefs = nullptr;
    bool shownPresent = false;
    bool shownBypassed = false;
    // Set on the UI thread, written into the settings on the host's thread.
    std::atomic<bool> pnInLink{false};
    std::atomic<bool> pnOutLink{false};
    // Held while the settings are written or read and around portName.
    std::mutex settingsMutex;
    cJSON* storedSettings = nullptr;  // under settingsMutex
    // UI thread: renews storedSettings from the settings as they are.
    void keepSettings();
    void writeLiveSettings(cJSON* tree);
    void readClientSettings(cJSON* tree);
    std::string portName = "HOST";
    std::atomic<bool> deviceIDAltText{false};
    std::string exportFolder;
    COptionMenu* panicMenu = nullptr;
    std::unique_ptr<EffectPortLister> portLister;
    MidiPortSelectMenu* portMenu = nullptr;  // one reference, the editor's
    MidiPortSelectControl* mtsPortPlace = nullptr;
    MidiPortSelectControl* waldorfPortPlace = nullptr;
    ConnectionLine* connectionLine = nullptr;
    int clientMenuEntries = 0;  // the preset menu's entries after the framework's
};

// Builds the client's editor for the effect (the bundle's editor maker).
ClientEditorLink* makeClientEditor(Plug& plug);

}  // namespace midiclient
