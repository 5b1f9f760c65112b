/*
 * Wraps an RtMidi output object, and also holds the in-memory port's methods. The constructor
 * installs report with the object as user data; each operation clears failed, calls RtMidi, then
 * answers from failed, which report sets only for errors, not warnings.
 */
#include "Platform/midiport/MidiOutputPort.h"

#include <RtMidi.h>

namespace {

// With an error callback installed RtMidi reports there instead of throwing
// or printing: each operation clears the mark and checks it afterwards.
class RtMidiOutputPort : public MidiOutputPort {
public:
    explicit RtMidiOutputPort(std::unique_ptr<RtMidiOut> created) : out(std::move(created))
    {
        out->setErrorCallback(&RtMidiOutputPort::report, this);
    }

    int portCount() override
    {
        failed = false;
        const auto count = static_cast<int>(out->getPortCount());
        // On an error the count RtMidi returned is dropped for 0.
        return failed ? 0 : count;
    }

    std::string portName(int index) override
    {
        // A negative index is refused before the cast, where it would become a huge unsigned
        // number.
        if (index < 0) return {};
        failed = false;
        std::string name = out->getPortName(static_cast<unsigned>(index));
        return failed ? std::string() : name;
    }

    bool open(int index, const std::string& name) override
    {
        // Closing first lets open switch from one port to another.
        close();
        failed = false;
        out->openPort(static_cast<unsigned>(index), name);
        // Success needs both no reported error and RtMidi saying the port is open.
        return !failed && out->isPortOpen();
    }

    void close() override
    {
        if (out->isPortOpen()) out->closePort();
    }

    bool isOpen() const override { return out->isPortOpen(); }

    bool send(const unsigned char* bytes, std::size_t length) override
    {
        failed = false;
        out->sendMessage(bytes, length);
        return !failed;
    }

private:
    static void report(RtMidiError::Type type, const std::string& text, void* self)
    {
        // Warnings leave failed and error untouched, so the operation still succeeds.
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
        auto* port = static_cast<RtMidiOutputPort*>(self);
        port->error = text;
        port->failed = true;
    }

    std::unique_ptr<RtMidiOut> out;
    bool failed = false;
};

}  // namespace

std::unique_ptr<MidiOutputPort> makeSystemMidiOutputPort()
{
    try {
        // The RtMidiOut constructor can throw before any error callback exists; that gives null.
        return std::make_unique<RtMidiOutputPort>(
            std::make_unique<RtMidiOut>(RtMidi::UNSPECIFIED, "RtMidi Output Client"));
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::string InMemoryMidiOutputPort::portName(int index)
{
    return index >= 0 && index < portCount() ? ports[static_cast<std::size_t>(index)] : std::string();
}

bool InMemoryMidiOutputPort::open(int index, const std::string&)
{
    // Any failed open leaves the port closed, even one that was open before.
    if (index < 0 || index >= portCount()) {
        error = "no such port";
        openIndex = -1;
        return false;
    }
    openIndex = index;
    return true;
}

bool InMemoryMidiOutputPort::send(const unsigned char* bytes, std::size_t length)
{
    // Fails while closed or while failSends is set, without recording the message.
    if (!isOpen() || failSends) {
        error = "the port is gone";
        return false;
    }
    sent.emplace_back(bytes, bytes + length);
    return true;
}
