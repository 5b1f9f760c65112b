// The system's MIDI ports through RtMidi. RtMidi reports its errors to the
// error callback installed here instead of throwing; an operation that answers
// its own failure (open, the port queries) keeps them to itself, the others
// hand them on.
#include "Platform/midiport/MidiPort.h"

#include <RtMidi.h>
#include <unistd.h>

namespace {

class RtMidiPort : public MidiPort {
public:
    RtMidiPort(MidiPort::Direction direction, RtMidi::Api api, const std::string& clientName)
    {
        if (direction == MidiPort::Direction::input) {
            in = std::make_unique<RtMidiIn>(api, clientName, 100);
            in->setCallback(&RtMidiPort::onInput, this);
            midi = in.get();
        } else {
            out = std::make_unique<RtMidiOut>(api, clientName);
            midi = out.get();
        }
        midi->setErrorCallback(&RtMidiPort::onError, this);
    }

    ~RtMidiPort() override
    {
        capturing = true;
        if (midi->isPortOpen()) midi->closePort();
    }

    int portCount() override
    {
        Capture capture(*this);
        const auto count = static_cast<int>(midi->getPortCount());
        return lastOperationFailed() ? 0 : count;
    }

    std::string portName(int index) override
    {
        Capture capture(*this);
        if (index < 0) return {};
        std::string name = midi->getPortName(static_cast<unsigned>(index));
        return lastOperationFailed() ? std::string() : name;
    }

    bool open(int index, const std::string& connectionName) override
    {
        close();
        Capture capture(*this);
        if (index < 0) {
            noteFailure("no such port");
            return false;
        }
        midi->openPort(static_cast<unsigned>(index), connectionName);
        return !lastOperationFailed() && midi->isPortOpen();
    }

    void close() override
    {
        Capture capture(*this);
        if (midi->isPortOpen()) midi->closePort();
    }

    bool isOpen() const override { return midi->isPortOpen(); }

    bool send(const unsigned char* bytes, std::size_t length) override
    {
        if (!out) return false;
        clearFailure();
        out->sendMessage(bytes, length);
        return !lastOperationFailed();
    }

private:
    // Keeps errors of one operation from the error callback.
    struct Capture {
        explicit Capture(RtMidiPort& port) : port(port)
        {
            port.clearFailure();
            port.capturing = true;
        }
        ~Capture() { port.capturing = false; }
        RtMidiPort& port;
    };

    static void onError(RtMidiError::Type type, const std::string& text, void* self)
    {
        auto* port = static_cast<RtMidiPort*>(self);
        const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
        if (port->capturing.load()) {
            if (!warning) port->noteFailure(text);
            return;
        }
        port->reportError(warning, text);
    }

    static void onInput(double timeStamp, std::vector<unsigned char>* message, void* self)
    {
        if (message) static_cast<RtMidiPort*>(self)->deliverInput(timeStamp, *message);
    }

    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<RtMidiOut> out;
    RtMidi* midi = nullptr;  // the one of the two that exists
    std::atomic<bool> capturing{false};
};

}  // namespace

MidiPortFactory rtMidiPortFactory(MidiBackEnd backEnd)
{
    const RtMidi::Api api = backEnd == MidiBackEnd::jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
    return [api](MidiPort::Direction direction, const std::string& clientName) -> std::unique_ptr<MidiPort> {
        // Without a sequencer (or a JACK server) RtMidi's constructors throw:
        // then there is no port.
        try {
            return std::make_unique<RtMidiPort>(direction, api, clientName);
        } catch (const RtMidiError&) {
            return nullptr;
        }
    };
}

namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";

// The device is looked at once: ALSA prints its own failure to standard
// error before RtMidi can report it, every time a client is made without it.
bool sequencerPresent()
{
    static const bool present = access(kSequencerDevice, R_OK | W_OK) == 0;
    return present;
}

}  // namespace

MidiPortFactory systemMidiPortFactory()
{
    if (!sequencerPresent())
        return [](MidiPort::Direction, const std::string&) -> std::unique_ptr<MidiPort> { return nullptr; };
    return rtMidiPortFactory(MidiBackEnd::alsa);
}

std::string systemMidiUnavailableReason()
{
    return sequencerPresent() ? std::string() : std::string("No MIDI ports: no ALSA sequencer (") + kSequencerDevice + ")";
}
