// The grid controller's ports: opening them by number and name, the sends to
// the two outputs, the watchdog that follows ports when the port list
// changes, and the error path of the port library.
#include "master/engine/grid/LaunchpadControl.h"

#include "Platform/os/Alerts.h"

#include <chrono>
#include <thread>

namespace rareri {

namespace {
// Title of alerts from opening a port and from the port library's error callback.
constexpr const char* kAlertTitle = "Orvix Rareri";
// Title of the watchdog's alerts in checkPort.
constexpr const char* kWatchdogAlertTitle = "Vesperin";

// Set while this thread translates device input. A recheck asked for by a
// failed LED send there waits for the edit worker's next check: on the input
// thread it could close the port whose callback is running, or reach the
// editor's port menus.
thread_local bool translatingInput = false;

// The default millisecondClock; checkPort uses its whole seconds to limit name checks to one per
// second.
uint64_t wallClockMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}
}  // namespace

LaunchpadControl::LaunchpadControl(GridHost& host, const MidiPortFactory& factory)
    : millisecondClock(wallClockMilliseconds),
      pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }), host(host)
{
    // Without a factory no port objects exist, and every port call returns early.
    if (factory) {
        in.port = factory(MidiPort::Direction::input, "RtMidi Input Client");
        out.port = factory(MidiPort::Direction::output, "RtMidi Output Client");
        midiOut.port = factory(MidiPort::Direction::output, "RtMidi Output Client");
    }
    // All three ports report errors to onPortError. Only the device input gets an input callback,
    // which runs handleInput.
    for (Port* p : {&in, &out, &midiOut})
        if (p->port) p->port->setErrorCallback([this](bool, const std::string& text) { onPortError(text); });
    if (in.port)
        in.port->setInputCallback([this](double, const std::vector<unsigned char>& message) {
            handleInput(GridMessage(message.begin(), message.end()));
        });
}

// Callbacks are cleared under each port's lock before the port closes, so no callback runs into a
// destroyed object.
LaunchpadControl::~LaunchpadControl()
{
    // The model's exit sequence was sent by its own destructor; the input
    // port goes first so that no more input arrives.
    for (Port* p : {&in, &out, &midiOut}) {
        if (!p->port) continue;
        std::lock_guard<std::recursive_mutex> lock(p->mutex);
        p->port->setInputCallback(nullptr);
        p->port->setErrorCallback(nullptr);
        if (p->port->isOpen()) p->port->close();
    }
}

// The order is up, down, left, right, first page, chord area, shape capture, shape clear.
void LaunchpadControl::setButtons(std::array<int, 8> numbers)
{
    upButton = numbers[0];
    downButton = numbers[1];
    leftButton = numbers[2];
    rightButton = numbers[3];
    firstPageButton = numbers[4];
    chordAreaButton = numbers[5];
    shapeCaptureButton = numbers[6];
    shapeClearButton = numbers[7];
}

int LaunchpadControl::portIndex(Role role) const
{
    // portOf has no const form; only the atomic index is read.
    auto& self = const_cast<LaunchpadControl&>(*this);
    return self.portOf(role).index.load();
}

// ---- Opening and closing ----

bool LaunchpadControl::switchPort(Port& port, int index, const std::string& name, bool nested)
{
    // nested is set for the cleanup call inside switchPort, which already owns portBusy. A call
    // that is not nested, made while another switch runs, returns false and changes nothing.
    if (!port.port) return false;
    if (!nested && portBusy.exchange(true)) return false;
    auto finish = [&](bool result) {
        if (!nested) portBusy.store(false);
        return result;
    };
    MidiPort& p = *port.port;
    if (index < 0) {
        if (p.isOpen()) p.close();
        port.index.store(-1);
        port.name.clear();
        return finish(true);
    }
    const int current = port.index.load();
    // The same port, already open at an index still in the list and under the same name, is kept
    // open.
    if (p.isOpen() && current >= 0 && current < p.portCount() && index == current && p.portName(index) == name)
        return finish(true);
    if (p.isOpen()) p.close();
    // On failure the library's error is posted, and a nested close sets the index to -1 and clears
    // the name.
    if (!p.open(index, name) || !p.isOpen()) {
        Alerts::post(kAlertTitle, p.lastError().c_str());
        switchPort(port, -1, std::string(), true);
        return finish(false);
    }
    port.index.store(index);
    port.name = name;
    return finish(true);
}

bool LaunchpadControl::openInPort(int index, const std::string& name)
{
    // checkMutex keeps the watchdog out during the switch. Clearing handedToEditor lets checkPort
    // watch this port again.
    std::lock_guard<std::mutex> checks(checkMutex);
    in.handedToEditor = false;
    return switchPort(in, index, name, false);
}

bool LaunchpadControl::openOutput(Port& port, int index, const std::string& name)
{
    // While reopening is set, sendOn drops messages instead of waiting on the lock.
    port.reopening.store(true);
    bool opened;
    {
        std::lock_guard<std::mutex> checks(checkMutex);
        port.handedToEditor = false;
        std::lock_guard<std::recursive_mutex> lock(port.mutex);
        opened = switchPort(port, index, name, false);
    }
    port.reopening.store(false);
    // This runs after the block because the recheck takes checkMutex, which is not recursive.
    recheckIfRequested();
    return opened;
}

bool LaunchpadControl::openOutPort(int index, const std::string& name)
{
    const bool opened = openOutput(out, index, name);
    // Only a real open, not a close, initializes the device and relights it.
    if (opened && index >= 0) {
        initDevice();
        setLayoutOffset(layoutOffset);
        // The setup page keeps its own lights: its arrows and pads, the
        // buttons dark as the page left them.
        if (setupPageShown())
            drawSetupPage();
        else
            drawButtons();
    }
    return opened;
}

bool LaunchpadControl::openMidiOutPort(int index, const std::string& name) { return openOutput(midiOut, index, name); }

std::vector<std::string> LaunchpadControl::portNames(bool input)
{
    // A request that is not for the input lists the LED output's ports.
    Port& port = input ? in : out;
    std::vector<std::string> names;
    if (!port.port) return names;
    std::lock_guard<std::recursive_mutex> lock(port.mutex);
    const int count = port.port->portCount();
    for (int i = 0; i < count; ++i) names.push_back(port.port->portName(i));
    return names;
}

// The index alone: another thread may be closing the port object just now.
bool LaunchpadControl::isMidiOutOpen() { return midiOut.index.load() >= 0; }

// ---- Sending ----

void LaunchpadControl::sendOn(Port& port, const GridMessage& message)
{
    // Messages are dropped while the port is reopening, when there is no port object, or when the
    // message is empty. A closed port sends nothing.
    if (port.reopening.load() || !port.port || message.empty()) return;
    {
        std::lock_guard<std::recursive_mutex> lock(port.mutex);
        if (port.port->isOpen()) port.port->send(message.data(), message.size());
    }
    recheckIfRequested();
}

void LaunchpadControl::sendLedMessage(const GridMessage& message) { sendOn(out, message); }

void LaunchpadControl::sendMidiOut(const GridMessage& message) { sendOn(midiOut, message); }

void LaunchpadControl::sendStraight(const GridMessage& message)
{
    // Unlike sendOn, this ignores the reopening flag.
    if (!out.port || message.empty()) return;
    {
        std::lock_guard<std::recursive_mutex> lock(out.mutex);
        if (out.port->isOpen()) out.port->send(message.data(), message.size());
    }
    recheckIfRequested();
}

void LaunchpadControl::exitOnce()
{
    // Runs once. Input is stopped and closed before exitDevice.
    if (exited) return;
    exited = true;
    // No more input while the model goes.
    if (in.port) {
        std::lock_guard<std::recursive_mutex> lock(in.mutex);
        in.port->setInputCallback(nullptr);
        if (in.port->isOpen()) in.port->close();
    }
    exitDevice();
}

void LaunchpadControl::pauseAfterClear()
{
    // Waits 100 ms; without a pause function it does not wait.
    if (pause) pause(100);
}

// ---- Errors and the watchdog ----

// The port library reports here on the thread of the failing call, which may
// hold a port's lock: the recheck waits until that call has returned.
void LaunchpadControl::onPortError(const std::string& text)
{
    Alerts::post(kAlertTitle, text.c_str());
    // Only a flag is set here; the recheck itself runs from recheckIfRequested after a send or an
    // open returns.
    recheckRequested.store(true);
}

void LaunchpadControl::recheckIfRequested()
{
    // On the input thread, or while rechecksDeferred is set, the request stays pending. exchange
    // makes one request give at most one recheck.
    if (translatingInput || rechecksDeferred.load()) return;
    if (recheckRequested.exchange(false)) recheckPortsAfterError();
}

void LaunchpadControl::checkPorts()
{
    // A regular check does what a pending recheck would, so the request is cleared.
    recheckRequested.store(false);
    std::lock_guard<std::mutex> lock(checkMutex);
    checkPort(kInRole);
    checkPort(kOutRole);
    checkPort(kMidiOutRole);
}

void LaunchpadControl::recheckPortsAfterError()
{
    std::lock_guard<std::mutex> lock(checkMutex);
    checkPort(kInRole);
    checkPort(kOutRole);
    checkPort(kMidiOutRole);
}

void LaunchpadControl::checkPort(Role role)
{
    Port& port = portOf(role);
    // Ports with no object, or with an index of -1, are not watched.
    if (!port.port || port.index.load() < 0) return;
    const bool editorOpen = host.hasGridEditor();
    if (!editorOpen) port.handedToEditor = false;  // a closed editor applies nothing
    // A port already handed to the editor waits for the editor to apply the change.
    if (port.handedToEditor) return;
    MidiPort& p = *port.port;
    // The port keeps one failure flag for every call, and the input thread
    // sends on it: each query and its flag are read under the port's lock.
    std::unique_lock<std::recursive_mutex> queries(port.mutex);
    const int count = p.portCount();
    bool failed = p.lastOperationFailed();
    const bool isOpen = p.isOpen();
    queries.unlock();
    // A port closed without a failure is dropped, and the current count is saved.
    if (!failed && !isOpen) {
        dropPort(role);
        port.savedCount = count;
        return;
    }
    // Without an editor, the name the port was opened under stands in for
    // the name the editor's menu would show.
    const std::string shown = editorOpen ? host.gridPortName(role) : port.name;
    // When the list size changed, the port is looked for by its shown name. If it is gone, the
    // port is dropped; if it moved, it goes to its new index. Saved 3 and now 4 with the name
    // moved from 1 to 2 reopens index 2, unless the editor takes the choice.
    if (!failed && port.savedCount >= 0 && port.savedCount != count) {
        int found = -1;
        for (int i = 0; i < count && found < 0 && !failed; ++i) {
            queries.lock();
            if (p.portName(i) == shown) found = i;
            failed = p.lastOperationFailed();
            queries.unlock();
        }
        if (!failed) {
            if (found < 0) {
                dropPort(role);
            } else if (found != port.index.load() && !handToEditor(role, shown.c_str())) {
                std::lock_guard<std::recursive_mutex> lock(port.mutex);
                switchPort(port, found, shown, false);
            }
        }
    } else if (!failed) {
        // When the list size is unchanged, at most once per second the name at the open index is
        // compared with the shown one. A different name there is taken through the editor, or else
        // the port is reopened at that index under the new name.
        const uint64_t second = millisecondClock ? millisecondClock() / 1000 : 0;
        if (second != port.lastNameCheck) {
            port.lastNameCheck = second;
            const int index = port.index.load();
            queries.lock();
            const std::string name = p.portName(index);
            failed = p.lastOperationFailed();
            queries.unlock();
            if (!failed && name != shown && !handToEditor(role, name.c_str())) {
                std::lock_guard<std::recursive_mutex> lock(port.mutex);
                switchPort(port, index, name, false);
            }
        }
    }
    // Any failed query posts the port's error under the watchdog title and drops the port.
    if (failed) {
        queries.lock();
        const std::string error = p.lastError();
        queries.unlock();
        Alerts::post(kWatchdogAlertTitle, error.c_str());
        dropPort(role);
        return;
    }
    // The count is saved only after a check that reached the end.
    port.savedCount = count;
}

void LaunchpadControl::dropPort(Role role)
{
    // The editor gets the first chance, with a null name for no port; otherwise the port is closed
    // directly.
    if (handToEditor(role, nullptr)) return;
    Port& port = portOf(role);
    std::lock_guard<std::recursive_mutex> lock(port.mutex);
    switchPort(port, -1, std::string(), false);
}

bool LaunchpadControl::handToEditor(Role role, const char* name)
{
    // A taken change makes checkPort skip the port until an explicit open or until the editor
    // closes.
    const bool taken = host.selectGridPortInEditor(role, name);
    portOf(role).handedToEditor = taken;
    return taken;
}

// ---- Input translation ----

void LaunchpadControl::postCode(int32_t code, GridMessage bytes)
{
    // Each device event becomes a ControllerEDLEntry that carries its bytes. It is handled from
    // the master's edit queue, not on this thread.
    auto entry = std::make_unique<ControllerEDLEntry>(code);
    entry->message = std::move(bytes);
    host.postGridEntry(std::move(entry));
}

void LaunchpadControl::handleInput(const GridMessage& message)
{
    // Marks this thread as translating, so a recheck asked for during translation is deferred.
    translatingInput = true;
    translateInput(message);
    translatingInput = false;
}

void LaunchpadControl::translateInput(const GridMessage& message)
{
    if (message.empty()) return;
    const uint8_t status = message[0];
    const uint8_t high = status & 0xF0;
    // Only channel messages from 0x80 to 0xE0 are taken; system messages and bare data bytes are
    // ignored.
    if (high < 0x80 || high == 0xF0) return;
    // A data byte with its top bit set is no MIDI: the whole message is ignored.
    const size_t dataBytes = std::min<size_t>(message.size(), 3);
    for (size_t i = 1; i < dataBytes; ++i)
        if (message[i] & 0x80) return;
    // Poly and channel pressure are forwarded whole, whatever their length.
    if (high == 0xA0 || high == 0xD0) {
        postCode(kGridPressure, message);
        return;
    }
    if (message.size() < 3) return;
    if (high == 0x80 || high == 0x90) {
        handleNote(message);
        return;
    }
    if (high != 0xB0) return;
    const int c = message[1];
    const int v = message[2];
    if (isSideButtonController(c)) {
        // A side button controller becomes a note-on on the same channel, with the controller
        // value as velocity, so value 0 reads as a release in handleNote.
        handleNote({static_cast<uint8_t>(0x90 | (status & 0x0F)), message[1], message[2]});
    } else if (c == upButton || c == downButton || c == leftButton || c == rightButton) {
        handleArrow(c, v, message);
    } else if (c >= firstPageButton && c <= firstPageButton + 2) {
        // The three page buttons start at firstPageButton: firstPageButton + 2 posts page 2. A
        // button release redraws the page buttons unless the setup page is shown.
        if (v > 0)
            postCode(kGridChordPageButton, {static_cast<uint8_t>(c - firstPageButton)});
        else if (!setupPageShown())
            drawPageButtons();
    } else if (c == chordAreaButton) {
        if (v > 0) postCode(chordAreaShown() ? kGridChordAreaOff : kGridChordAreaOn);
    } else if (v > 0) {
        // Capture is posted only while some chord slot is active; clear is always posted.
        if (c == shapeCaptureButton && isChordSlotActive(-1))
            postCode(kGridChordShapeCapture);
        else if (c == shapeClearButton)
            postCode(kGridChordShapeClear);
    }
}

void LaunchpadControl::handleNote(const GridMessage& message)
{
    // A 0x90 with velocity 0 counts as a note-off.
    const bool noteOn = (message[0] & 0xF0) == 0x90 && message[2] > 0;
    // On the setup page only presses count. They are posted as the pad's x and y, and presses that
    // do not map to a pad are ignored.
    if (setupPageShown() && !bypassMode()) {
        if (!noteOn) return;
        const int x = padX(message[1]);
        const int y = padY(message[1]);
        if (x != -1 && y != -1) postCode(kGridLayoutSteps, {static_cast<uint8_t>(x), static_cast<uint8_t>(y)});
        return;
    }
    postCode(noteOn ? kGridPadOn : kGridPadOff, {message[0], message[1], message[2]});
}

void LaunchpadControl::handleArrow(int c, int v, const GridMessage& message)
{
    const bool upDown = c == upButton || c == downButton;
    const bool leftRight = c == leftButton || c == rightButton;
    if (setupPageShown() && upDown) return;
    // heldArrows keeps the last arrow message recorded, and three bytes mean one is recorded.
    const bool oneHeld = heldArrows.size() == 3;
    const int heldController = oneHeld ? heldArrows[1] : -1;
    const int heldValue = oneHeld ? heldArrows[2] : -1;
    const bool heldLeftRight = heldController == leftButton || heldController == rightButton;
    const bool heldUpDown = heldController == upButton || heldController == downButton;
    if (v > 0) {
        // A second press while the first arrow is still down acts on the pair. Left with right
        // opens the setup page, and up with down returns the layout home. Either way the record is
        // cleared, so neither release acts.
        if (oneHeld) {
            if (heldValue != 0) {
                if (leftRight && heldLeftRight)
                    postCode(kGridSetupPageOpen);
                else if (upDown && heldUpDown)
                    postCode(kGridLayoutHome);
            }
            heldArrows.clear();
            return;
        }
        heldArrows = message;
        // A first press only flashes a hint of what the arrow will do.
        if (upDown && isChordSlotActive(-1)) {
            if (c == upButton)
                flashButton(upButton == shapeCaptureButton ? 0 : 7);
            else
                flashButton(downButton == shapeClearButton ? 1 : 8);
        } else if (leftRight && anySideButtonHeld()) {
            flashButton(c == leftButton ? 2 : 3);
        }
        return;
    }
    // On the setup page, a left or right release right after another one closes the page; any
    // other release is recorded.
    if (setupPageShown()) {
        if (oneHeld && heldLeftRight && heldValue == 0) {
            postCode(kGridSetupPageClose);
            heldArrows.clear();
        } else {
            heldArrows = message;
        }
        return;
    }
    // Outside the setup page, only the release of the single recorded arrow, pressed at value 127,
    // acts.
    if (!oneHeld || heldController != c || heldValue != 127) return;
    // When up doubles as the shape capture button and a slot is active, up and down capture and
    // clear the shape instead of moving by a period.
    const bool shapeButtons = upButton == shapeCaptureButton && isChordSlotActive(-1);
    // The default is the right arrow, one step up; left moves one step down.
    int32_t code = kGridLayoutUpStep;
    if (c == upButton)
        code = shapeButtons ? kGridChordShapeCapture : kGridLayoutUpPeriod;
    else if (c == downButton)
        code = shapeButtons ? kGridChordShapeClear : kGridLayoutDownPeriod;
    else if (c == leftButton)
        code = kGridLayoutDownStep;
    postCode(code);
    heldArrows.clear();
    // The arrow lights are redrawn after each acting release.
    drawArrows();
}

}  // namespace rareri
