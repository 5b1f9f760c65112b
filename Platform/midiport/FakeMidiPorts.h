#pragma once
// MIDI ports in memory, for tests: one system with a list of input and of
// output port names, whose factory makes ports that open on those names,
// record every message sent in order, and receive input that a test injects
// from any thread. Opens and sends can be made to fail. Closing an input
// port waits for a delivery in progress on another thread, as a real port
// joins its input thread.

#include "Platform/midiport/MidiPort.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class FakeMidiPort;

class FakeMidiSystem {
public:
    void setPorts(MidiPort::Direction direction, std::vector<std::string> names);
    std::vector<std::string> ports(MidiPort::Direction direction) const;

    // A factory whose ports live on this system (which must outlive them).
    MidiPortFactory factory();
    // The made port of that direction and client name that is open on the
    // named system port; null when there is none.
    FakeMidiPort* openPort(MidiPort::Direction direction, const std::string& systemPortName) const;
    // Everything sent to the named system output port by any made port, in
    // order (kept when the port objects go).
    std::vector<std::vector<unsigned char>> sentTo(const std::string& systemPortName) const;
    void clearSent();
    // Hands the message to every input port open on the named system port.
    void inject(const std::string& systemPortName, const std::vector<unsigned char>& message);
    // Blocks until some input port is in the middle of a delivery.
    void waitUntilDelivering();

    std::atomic<bool> failOpens{false};
    std::atomic<bool> failSends{false};
    std::atomic<bool> noPortObjects{false};  // the factory makes none
    // Runs on the sending thread when a send fails, before the failure is
    // reported (set it before any port sends).
    std::function<void()> onFailedSend;

private:
    friend class FakeMidiPort;
    void forget(FakeMidiPort* port);

    mutable std::mutex mutex;
    // Deliveries in progress, by port (under mutex).
    std::condition_variable deliveryChanged;
    std::vector<FakeMidiPort*> delivering;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<FakeMidiPort*> made;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> log;
};

class FakeMidiPort : public MidiPort {
public:
    FakeMidiPort(FakeMidiSystem& system, Direction direction, std::string clientName);
    ~FakeMidiPort() override;

    int portCount() override;
    std::string portName(int index) override;
    bool open(int index, const std::string& connectionName) override;
    void close() override;
    bool isOpen() const override { return openIndex.load() >= 0; }
    bool send(const unsigned char* bytes, std::size_t length) override;

    // What was sent while open, in order.
    std::vector<std::vector<unsigned char>> sent() const;
    void clearSent();
    std::string openName() const;
    int openCount() const { return opens.load(); }

    const Direction direction;
    const std::string clientName;

private:
    friend class FakeMidiSystem;
    void receive(const std::vector<unsigned char>& message);

    FakeMidiSystem& system;
    mutable std::mutex mutex;
    std::vector<std::vector<unsigned char>> messages;
    std::string systemName;
    std::atomic<int> openIndex{-1};
    std::atomic<int> opens{0};
};
