// The grid controller in the master: the two grid records (kinds 42 and 43),
// the grid's note output (Plug::sendGridNote) and the master's side of the
// device's host interface. Grid records are never undo steps.
#include "master/engine/PlugGrid.h"

#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/engine/RareriPreferences.h"
#include "master/engine/grid/LaunchpadModels.h"
#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

namespace {
// The port names stored under these preference keys are compared with the device's port lists when
// a model is set.
constexpr const char* kGridInPreference = "Grid Controller In";
constexpr const char* kGridOutPreference = "Grid Controller Out";
constexpr const char* kGridMidiOutPreference = "Grid Controller MIDI Out";
}  // namespace

// ---- The device's host ----

void PlugGridHost::postGridEntry(EDLEntryPtr entry) { plug.postEntry(std::move(entry)); }

ScaleHandle& PlugGridHost::gridScale() { return plug.activeScale(); }

bool PlugGridHost::isKeyHeld(int key) { return plug.isKeyHeld(key); }

void PlugGridHost::outputGridNote(const GridMessage& message) { plug.outputGridNote(message); }

void PlugGridHost::queueGridNote(const GridMessage& message) { plug.queueGridNote(message); }

void PlugGridHost::sendGridNote(const GridMessage& message) { plug.sendGridNote(message); }

void PlugGridHost::drainGridNotes() { plug.drainGridNotes(); }

// The grid counts as having an editor only while an editor link exists and its views are open.
bool PlugGridHost::hasGridEditor()
{
    EditorLink* editor = plug.editorObject();
    return editor && editor->viewsOpen();
}

std::string PlugGridHost::gridPortName(int role) { return plug.gridPortName(role); }

bool PlugGridHost::selectGridPortInEditor(int role, const char* name)
{
    return plug.selectGridPortInEditor(role, name);
}

// ---- The editor's port menus ----

std::string Plug::gridPortName(int role)
{
    // With no editor, or with its views closed, this answers an empty name; selectGridPortInEditor
    // answers false in the same case.
    if (!editorLink || !editorLink->viewsOpen()) return {};
    switch (role) {
        case LaunchpadControl::kInRole: return editorLink->gridInPortName();
        case LaunchpadControl::kOutRole: return editorLink->gridOutPortName();
        case LaunchpadControl::kMidiOutRole: return editorLink->gridMidiOutPortName();
        default: return {};
    }
}

bool Plug::selectGridPortInEditor(int role, const char* name)
{
    if (!editorLink || !editorLink->viewsOpen()) return false;
    switch (role) {
        case LaunchpadControl::kInRole: return editorLink->setGridControllerPortText(true, name);
        case LaunchpadControl::kOutRole: return editorLink->setGridControllerPortText(false, name);
        case LaunchpadControl::kMidiOutRole: return editorLink->setGridControllerMidiOutText(name);
        default: return false;
    }
}

// ---- Note output ----

void Plug::outputGridNote(const std::vector<uint8_t>& message)
{
    // Empty messages are dropped. A message goes to the device's own MIDI out when that port is
    // open; otherwise it is pushed onto hostMidiRing.
    if (message.empty()) return;
    if (gridDevice && gridDevice->isMidiOutOpen())
        gridDevice->sendMidiOut(message);
    else
        hostMidiRing.push(InternalMidiEvent(message.data(), message.size()));
}

void Plug::queueGridNote(const std::vector<uint8_t>& message)
{
    if (message.empty()) return;
    outputGridNote(message);
    // For a three-byte note-on whose key is already held, a note-off for that key is queued first,
    // so the ring sees an off before the second on. For example, {0x91, 60, 100} with key 60 held
    // queues {0x80, 60, 0} and then the message.
    if (message.size() == 3 && (message[0] & 0xF0) == 0x90 && heldKeys[message[1] & 0x7F] != 0)
        gridNoteRing.push({0x80, message[1], 0});
    gridNoteRing.push(InternalMidiEvent(message.data(), message.size()));
}

void Plug::sendGridNote(const std::vector<uint8_t>& message)
{
    // Queues and drains at once, whereas queueGridNote alone leaves the note for a later
    // drainGridNotes.
    queueGridNote(message);
    drainGridNotes();
}

void Plug::drainGridNotes() { drainNoteRing(gridNoteRing); }

void Plug::refreshGridController()
{
    if (!gridDevice) return;
    {
        ScaleHandle& scale = activeScale();
        std::lock_guard<Scale> lock(*scale);
        // The overlap is read under the scale lock; recheckIfRequested runs after the lock is
        // released.
        gridDevice->refreshForScale(scale->overlapX, scale->overlapY);
    }
    gridDevice->recheckIfRequested();
}

void Plug::followBypassOnGrid()
{
    if (!gridDevice) return;
    const bool on = bypassed.load();
    gridDevice->setBypassMode(on);
    // Turning bypass off redraws the grid for the current scale; turning it on only sets the mode.
    if (!on) refreshGridController();
}

void Plug::followStateLoadOnGrid()
{
    if (!gridDevice) return;
    refreshGridController();
    // After a state load the grid is refreshed and a home-layout record is posted.
    postEntry(std::make_unique<ControllerEDLEntry>(kGridLayoutHome));
}

// ---- Records ----

void Plug::applyController(EDLEntryPtr& entry)
{
    if (!gridDevice) return;
    const auto& e = static_cast<const ControllerEDLEntry&>(*entry);
    // The ports are checked before each code is applied.
    gridDevice->checkPorts();
    gridDevice->applyCode(e.code, e.message);
}

void Plug::applyControllerSetup(EDLEntryPtr& entry)
{
    const auto& e = static_cast<const ControllerSetupEDLEntry&>(*entry);
    switch (e.action) {
        case ControllerSetupEDLEntry::kSetModel: {
            // Selecting the model already in use changes nothing and keeps its ports. Otherwise
            // the old device is destroyed first, while the host object is created once and reused.
            if (gridDevice && e.name == gridDevice->modelName()) return;
            gridDevice.reset();
            if (!gridHost) gridHost = std::make_unique<PlugGridHost>(*this);
            gridDevice = makeLaunchpad(e.name, *gridHost, gridPortFactory);
            // An unknown model name leaves gridDevice null, so every later grid record skips its
            // work.
            if (!gridDevice) return;
            // The ports the preferences name, by name.
            auto openNamed = [&](const char* preference, bool input, auto open) {
                const std::string wanted = rareriPreferences().getString(preference).value_or(std::string());
                if (wanted.empty()) return;
                const std::vector<std::string> names = gridDevice->portNames(input);
                // Opens each port whose name equals the stored preference, and opens nothing when
                // the preference is empty or absent.
                for (size_t i = 0; i < names.size(); ++i)
                    if (names[i] == wanted) (gridDevice.get()->*open)(static_cast<int>(i), wanted);
            };
            openNamed(kGridInPreference, true, &LaunchpadControl::openInPort);
            openNamed(kGridOutPreference, false, &LaunchpadControl::openOutPort);
            openNamed(kGridMidiOutPreference, false, &LaunchpadControl::openMidiOutPort);
            // The home layout is posted only after the ports are opened.
            postEntry(std::make_unique<ControllerEDLEntry>(kGridLayoutHome));
            break;
        }
        case ControllerSetupEDLEntry::kOpenInPort:
            if (gridDevice) gridDevice->openInPort(e.portIndex, e.name);
            break;
        case ControllerSetupEDLEntry::kOpenOutPort:
            if (gridDevice) gridDevice->openOutPort(e.portIndex, e.name);
            break;
        case ControllerSetupEDLEntry::kOpenMidiOutPort:
            if (gridDevice) gridDevice->openMidiOutPort(e.portIndex, e.name);
            break;
        case ControllerSetupEDLEntry::kSelectPortsFromPreferences:
            if (editorLink && editorLink->viewsOpen()) editorLink->selectGridControllerPorts();
            break;
        default: break;
    }
}

// Destroys only the device; gridHost stays for the next model.
void Plug::closeGridController() { gridDevice.reset(); }

}  // namespace rareri
