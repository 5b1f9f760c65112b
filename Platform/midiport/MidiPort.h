#pragma once
// A MIDI port of the system, input or output, behind one small interface:
// RtMidi (ALSA) in the product, ports in memory for tests. Ports are made by
// a factory, so that the code that uses them can be handed either.
//
// Results: open answers false on failure with the reason in lastError();
// portCount and portName answer 0 and an empty text, and lastOperationFailed()
// tells a failure from an honest empty answer. Failures of sends, and
// warnings, go to the error callback.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MidiPort {
public:
    enum class Direction { input, output };
    using InputCallback = std::function<void(double timeStamp, const std::vector<unsigned char>& message)>;
    // warning is false for errors.
    using ErrorCallback = std::function<void(bool warning, const std::string& text)>;

    virtual ~MidiPort() = default;

    virtual int portCount() = 0;
    // Empty when the index names no port.
    virtual std::string portName(int index) = 0;
    // Opens port index under a connection name of our own (closing an open
    // port first).
    virtual bool open(int index, const std::string& connectionName) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // One complete message; false (reported to the error callback) when it
    // could not be sent.
    virtual bool send(const unsigned char* bytes, std::size_t length) = 0;
    // A system-exclusive message, checked first: an empty one or one that is
    // not F0 .. F7 is refused with a warning. The send itself is synchronous.
    bool sendSysexAsynchronous(const unsigned char* bytes, std::size_t length);

    // Input ports call it, on their own thread, for every message.
    void setInputCallback(InputCallback callback);
    void setErrorCallback(ErrorCallback callback);

    std::string lastError() const;
    bool lastOperationFailed() const { return failed.load(); }

protected:
    void deliverInput(double timeStamp, const std::vector<unsigned char>& message);
    // Errors (not warnings) also become lastError() and mark the operation failed.
    void reportError(bool warning, const std::string& text);
    // Marks the running operation failed without telling the error callback:
    // for failures that the operation answers itself.
    void noteFailure(const std::string& text);
    void clearFailure() { failed.store(false); }

private:
    mutable std::mutex callbackMutex;
    std::string error;
    std::atomic<bool> failed{false};
    InputCallback inputCallback;
    ErrorCallback errorCallback;
};

// Makes a port of one direction under a client name; null when no port
// object can be had (no MIDI system).
using MidiPortFactory = std::function<std::unique_ptr<MidiPort>(MidiPort::Direction, const std::string& clientName)>;

// RtMidi's back ends. The product uses ALSA only: RtMidi's JACK back end
// crashes on its first port query when no JACK server runs, so it is chosen
// explicitly, by a caller that has started a server, and never as a fallback.
enum class MidiBackEnd { alsa, jack };
MidiPortFactory rtMidiPortFactory(MidiBackEnd backEnd);
// The product's factory: ALSA. Without a sequencer device it makes no port
// and asks ALSA nothing, so that nothing is printed on every attempt.
MidiPortFactory systemMidiPortFactory();
// Why the system has no MIDI ports, for menus and help texts; empty when
// the sequencer device is there.
std::string systemMidiUnavailableReason();
