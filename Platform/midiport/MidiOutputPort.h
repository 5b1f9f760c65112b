#pragma once
// A MIDI output port of the system, behind a small interface so that the
// effect can send to a real port (RtMidi) or, in tests, to memory. Failures
// answer false and leave their text in lastError().

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class MidiOutputPort {
public:
    virtual ~MidiOutputPort() = default;

    virtual int portCount() = 0;
    // Empty when the index names no port.
    virtual std::string portName(int index) = 0;
    // Opens port index under a name of our own (closing an open port first).
    virtual bool open(int index, const std::string& name) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool send(const unsigned char* bytes, std::size_t length) = 0;

    const std::string& lastError() const { return error; }

protected:
    std::string error;
};

// The system's ports through RtMidi (client name "RtMidi Output Client");
// null when RtMidi cannot make an output object.
std::unique_ptr<MidiOutputPort> makeSystemMidiOutputPort();

// Ports in memory: a list of port names, and every message sent to the open one.
class InMemoryMidiOutputPort : public MidiOutputPort {
public:
    std::vector<std::string> ports;
    std::vector<std::vector<unsigned char>> sent;
    int openIndex = -1;
    bool failSends = false;

    int portCount() override { return static_cast<int>(ports.size()); }
    std::string portName(int index) override;
    bool open(int index, const std::string& name) override;
    void close() override { openIndex = -1; }
    bool isOpen() const override { return openIndex >= 0; }
    bool send(const unsigned char* bytes, std::size_t length) override;
};
