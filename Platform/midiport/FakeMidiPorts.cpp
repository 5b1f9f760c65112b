/*
 * A MIDI system held in memory for tests. FakeMidiSystem keeps the port name lists, the live
 * FakeMidiPort objects, a log of every send and the ports now in a delivery, all under one mutex;
 * each port keeps its own sent list and open name under a second mutex. Ports join the system in
 * their constructor and leave it in their destructor. inject hands messages to open input ports
 * outside the system lock, and close on another thread waits on deliveryChanged until that port's
 * delivery ends. openPort and inject take a port's mutex while holding the system's, so nothing
 * may take them in the other order.
 */
#include "Platform/midiport/FakeMidiPorts.h"

#include <algorithm>

void FakeMidiSystem::setPorts(MidiPort::Direction direction, std::vector<std::string> names)
{
    std::lock_guard<std::mutex> lock(mutex);
    (direction == MidiPort::Direction::input ? inputs : outputs) = std::move(names);
}

std::vector<std::string> FakeMidiSystem::ports(MidiPort::Direction direction) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return direction == MidiPort::Direction::input ? inputs : outputs;
}

MidiPortFactory FakeMidiSystem::factory()
{
    // The lambda holds this, so the system must outlive the factory and every port it makes.
    return [this](MidiPort::Direction direction, const std::string& clientName) -> std::unique_ptr<MidiPort> {
        // Read on each call, so a test can switch it between makes.
        if (noPortObjects.load()) return nullptr;
        return std::make_unique<FakeMidiPort>(*this, direction, clientName);
    };
}

FakeMidiPort* FakeMidiSystem::openPort(MidiPort::Direction direction, const std::string& systemPortName) const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Answers the first match in the order the ports were made.
    for (FakeMidiPort* port : made)
        if (port->direction == direction && port->isOpen() && port->openName() == systemPortName) return port;
    return nullptr;
}

void FakeMidiSystem::inject(const std::string& systemPortName, const std::vector<unsigned char>& message)
{
    // Receivers are gathered under the lock and then called without it, so a callback may close or
    // send, which lock the system mutex again, without a deadlock.
    std::vector<FakeMidiPort*> receivers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (FakeMidiPort* port : made)
            if (port->direction == MidiPort::Direction::input && port->isOpen() && port->openName() == systemPortName)
                receivers.push_back(port);
    }
    for (FakeMidiPort* port : receivers) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Marked before the callback runs, which wakes waitUntilDelivering and holds back a
            // close of this port on another thread.
            delivering.push_back(port);
        }
        deliveryChanged.notify_all();
        // The input callback runs on the injecting thread.
        port->receive(message);
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Several threads may inject at once and put the same port in twice; find removes one
            // entry, so close keeps waiting until every delivery to the port has ended.
            delivering.erase(std::find(delivering.begin(), delivering.end(), port));
        }
        deliveryChanged.notify_all();
    }
}

void FakeMidiSystem::waitUntilDelivering()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Wakes for any port, not one in particular.
    deliveryChanged.wait(lock, [this] { return !delivering.empty(); });
}

std::vector<std::vector<unsigned char>> FakeMidiSystem::sentTo(const std::string& systemPortName) const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::vector<unsigned char>> messages;
    // The log is in send order across all ports, and a closed or destroyed port's entries stay.
    for (const auto& [name, bytes] : log)
        if (name == systemPortName) messages.push_back(bytes);
    return messages;
}

void FakeMidiSystem::clearSent()
{
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

void FakeMidiSystem::forget(FakeMidiPort* port)
{
    std::lock_guard<std::mutex> lock(mutex);
    // After this, openPort and inject can no longer reach the destroyed port.
    made.erase(std::remove(made.begin(), made.end(), port), made.end());
}

FakeMidiPort::FakeMidiPort(FakeMidiSystem& system, Direction direction, std::string clientName)
    : direction(direction), clientName(std::move(clientName)), system(system)
{
    std::lock_guard<std::mutex> lock(system.mutex);
    system.made.push_back(this);
}

FakeMidiPort::~FakeMidiPort() { system.forget(this); }

int FakeMidiPort::portCount()
{
    // Resets the mark so that lastOperationFailed speaks of this call only.
    clearFailure();
    return static_cast<int>(system.ports(direction).size());
}

std::string FakeMidiPort::portName(int index)
{
    clearFailure();
    const std::vector<std::string> names = system.ports(direction);
    // An index out of range gives empty text without marking a failure.
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)]
                                                                : std::string();
}

bool FakeMidiPort::open(int index, const std::string&)
{
    // Closing first means a failed open leaves the port closed; for an input port this may wait
    // for a delivery on another thread.
    close();
    clearFailure();
    const std::vector<std::string> names = system.ports(direction);
    // With two names, index 2 or -1 fails, as does any index while failOpens is set; noteFailure
    // sets lastError without calling the error callback.
    if (system.failOpens.load() || index < 0 || index >= static_cast<int>(names.size())) {
        noteFailure("no such port");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The name is stored before openIndex, so a thread that sees isOpen() true also finds the
        // name.
        systemName = names[static_cast<std::size_t>(index)];
    }
    openIndex.store(index);
    // Counts only successful opens.
    opens.fetch_add(1);
    return true;
}

namespace {
// Set while this thread delivers input: a port closed from its own callback
// cannot wait for that delivery.
thread_local bool insideDelivery = false;
}  // namespace

void FakeMidiPort::receive(const std::vector<unsigned char>& message)
{
    insideDelivery = true;
    deliverInput(0.0, message);
    insideDelivery = false;
}

void FakeMidiPort::close()
{
    // Output ports skip the wait, and so does a close called from this thread's own delivery,
    // which would otherwise wait on itself forever.
    if (direction == Direction::input && !insideDelivery) {
        std::unique_lock<std::mutex> lock(system.mutex);
        system.deliveryChanged.wait(lock, [this] {
            return std::find(system.delivering.begin(), system.delivering.end(), this) == system.delivering.end();
        });
    }
    // isOpen() turns false before the name is cleared.
    openIndex.store(-1);
    std::lock_guard<std::mutex> lock(mutex);
    systemName.clear();
}

bool FakeMidiPort::send(const unsigned char* bytes, std::size_t length)
{
    clearFailure();
    if (!isOpen() || system.failSends.load()) {
        // The hook runs first, then reportError(false) sets lastError, marks the failure and calls
        // the error callback.
        if (system.onFailedSend) system.onFailedSend();
        reportError(false, "the port is gone");
        return false;
    }
    std::string name;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The port's list and the system log are appended under separate locks, never both held at
        // once.
        messages.emplace_back(bytes, bytes + length);
        name = systemName;
    }
    std::lock_guard<std::mutex> lock(system.mutex);
    system.log.emplace_back(name, std::vector<unsigned char>(bytes, bytes + length));
    return true;
}

std::vector<std::vector<unsigned char>> FakeMidiPort::sent() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return messages;
}

void FakeMidiPort::clearSent()
{
    std::lock_guard<std::mutex> lock(mutex);
    messages.clear();
}

std::string FakeMidiPort::openName() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return systemName;
}
