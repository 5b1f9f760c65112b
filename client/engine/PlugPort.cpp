// Output to a system MIDI port instead of the host, for dumps and Waldorf key
// updates (notes always go to the host). The main thread opens, watches
// (every idle call) and closes the port; the audio thread only sends, under a
// try-lock, and reads the open index. When the port goes away or a send
// fails, the output falls back to the host.
#include "client/engine/Plug.h"

#include "Platform/os/Alerts.h"

#include <cstdlib>
#include <cstring>

namespace midiclient {

void Plug::setOutputPort(std::unique_ptr<MidiPort> replacement)
{
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    closePortLocked();
    port = std::move(replacement);
}

MidiPort* Plug::portLocked()
{
    if (!port) port = systemMidiPortFactory()(MidiPort::Direction::output, "RtMidi Output Client");
    return port.get();
}

void Plug::closePortLocked()
{
    if (port) port->close();
    openPortIndex.store(-1);
}

bool Plug::openOutputPort(int index, const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    if (index < 0) {
        closePortLocked();
        return true;
    }
    if (!portLocked()) {
        Alerts::post(kAlertTitle, "No MIDI output is available.");
        return false;
    }
    const std::string wanted = name ? name : "";
    if (openPortIndex.load() == index && port->isOpen() && index < port->portCount() && port->portName(index) == wanted)
        return true;
    closePortLocked();
    if (!port->open(index, wanted)) {
        Alerts::post(kAlertTitle, port->lastError().c_str());
        closePortLocked();
        return false;
    }
    openPortName = wanted;
    openPortIndex.store(index);
    lastPortCount = port->portCount();
    return true;
}

int Plug::outputPortCount()
{
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    MidiPort* system = portLocked();
    return system ? system->portCount() : 0;
}

std::string Plug::outputPortName(int index)
{
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    return port ? port->portName(index) : std::string();
}

void Plug::useHostOutput()
{
    // The editor's menu shows the host then, and its change closes the port.
    if (editor && editor->selectPortByName(nullptr)) return;
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    closePortLocked();
}

void Plug::offerPortName(const std::string& name) { std::free(pendingPortName.exchange(strdup(name.c_str()))); }

void Plug::offerPendingPortName()
{
    char* name = pendingPortName.exchange(nullptr);
    if (!name) return;
    if (editor && editor->selectPortByName(name)) {
        std::free(name);
        return;
    }
    // Not taken yet: kept for the next call, unless a newer state has put
    // its own name there meanwhile.
    char* expected = nullptr;
    if (!pendingPortName.compare_exchange_strong(expected, name)) std::free(name);
}

bool Plug::sendToPort(const unsigned char* bytes, int length)
{
    if (port->send(bytes, static_cast<std::size_t>(length))) return true;
    // The audio thread may be the sender: the output goes back to the host at
    // once, and the main thread closes the port and alerts (both may lock or
    // allocate).
    openPortIndex.store(-1);
    portFailed.set();
    return false;
}

void Plug::monitorOutputPort()
{
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    if (portFailed.take() && port) {
        Alerts::post(kAlertTitle, port->lastError().c_str());
        useHostOutput();
        return;
    }
    if (openPortIndex.load() < 0 || !port) return;
    if (!port->isOpen()) {
        useHostOutput();
        return;
    }
    const int count = port->portCount();
    const double now = millisecondClock() / 1000.0;
    const bool countChanged = count != lastPortCount;
    lastPortCount = count;
    if (!countChanged) {
        // At most once a second: is our port still at its index?
        if (now - lastPortCheck < 1.0) return;
        lastPortCheck = now;
        if (port->portName(openPortIndex.load()) == openPortName) return;
    }
    // The ports moved: find ours again (the editor's menu follows, and its
    // choice opens it), or give the output back to the host.
    for (int i = 0; i < count; ++i) {
        if (port->portName(i) == openPortName) {
            if (i == openPortIndex.load()) return;
            const std::string name = openPortName;
            if (editor && editor->selectPortByName(name.c_str())) return;
            if (port->open(i, openPortName)) openPortIndex.store(i);
            return;
        }
    }
    useHostOutput();
}

}  // namespace midiclient
