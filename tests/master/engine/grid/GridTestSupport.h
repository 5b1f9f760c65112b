/*
 * Stands in for the plug's grid host and the MIDI system so that a Launchpad control can be driven
 * entirely in memory. FakeGridHost keeps a Scale of its own and logs two things for later checks:
 * the controller records the device posts, kept under a mutex, and every note step it takes, each
 * tagged with where it went. GridDevice sets up named fake ports before it builds the device
 * through makeLaunchpad. It also swaps the device's pause and clock for fields that tests read and
 * set. Each take call hands back its log and empties it, so a check sees only what happened since
 * the previous take.
 */
#pragma once
// A grid device on ports in memory with a fake master: the posted records,
// every note the grid plays (where it went, in order) and the LED messages
// the device received.

#include "Platform/midiport/FakeMidiPorts.h"
#include "master/engine/grid/LaunchpadModels.h"
#include "master/model/FakeEngine.h"
#include "master/model/Scale.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace rareri;

using Bytes = std::vector<uint8_t>;

class FakeGridHost : public GridHost {
public:
    FakeGridHost()
    {
        // The grid scale starts as a fresh Scale that gridScale and scaleOf both return; a test
        // can reset engine.active to swap in another scale under a live device.
        engine.active.reset(new Scale([] { return LIMConvert(); }, &engine, kScaleMacroParamOffset, nullptr));
    }

    void postGridEntry(EDLEntryPtr entry) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the record's code and message bytes are kept, which is what takePosted compares
        // against.
        auto& e = static_cast<ControllerEDLEntry&>(*entry);
        posted.push_back({e.code, e.message});
    }
    ScaleHandle& gridScale() override { return engine.active; }
    // Keys outside 0..127 count as not held instead of indexing the array.
    bool isKeyHeld(int key) override { return key >= 0 && key < 128 && heldKeys[static_cast<size_t>(key)]; }
    // Where each step of the note output put what: "host" (or the note
    // port), "ring", and "drain".
    void outputGridNote(const GridMessage& message) override { notes.push_back({"host", message}); }
    void queueGridNote(const GridMessage& message) override
    {
        outputGridNote(message);
        // A note-on (status 0x9n) for a held key logs a ring note-off first; e.g. {0x90, 60, 100}
        // with heldKeys[60] logs host {0x90,60,100}, ring {0x80,60,0}, ring {0x90,60,100}.
        if (message.size() == 3 && (message[0] & 0xF0) == 0x90 && isKeyHeld(message[1]))
            notes.push_back({"ring", {0x80, message[1], 0}});
        notes.push_back({"ring", message});
    }
    void sendGridNote(const GridMessage& message) override
    {
        queueGridNote(message);
        // Sending is a queue followed by a drain, so a sent note's log ends with a "drain" entry.
        drainGridNotes();
    }
    void drainGridNotes() override { notes.push_back({"drain", {}}); }
    bool hasGridEditor() override { return editorOpen; }
    // With the editor closed every role has an empty name; otherwise role indexes the three
    // editorNames.
    std::string gridPortName(int role) override { return editorOpen ? editorNames[static_cast<size_t>(role)] : ""; }
    bool selectGridPortInEditor(int role, const char* name) override
    {
        // Every request is recorded, even when refused, with a null name stored as "(none)"; it
        // succeeds only with the editor open and editorTakes set.
        selections.push_back({role, name ? name : "(none)"});
        return editorOpen && editorTakes;
    }

    struct Posted {
        int32_t code;
        Bytes message;
        bool operator==(const Posted& o) const { return code == o.code && message == o.message; }
    };
    struct Note {
        std::string where;
        Bytes bytes;
        bool operator==(const Note& o) const { return where == o.where && bytes == o.bytes; }
    };
    std::vector<Posted> takePosted()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Exchanging with an empty list returns what was gathered and resets the log in one locked
        // step.
        return std::exchange(posted, {});
    }
    std::vector<Note> takeNotes() { return std::exchange(notes, {}); }
    // Only where the notes went first: the host's ring (or the note port).
    std::vector<Bytes> takeHostNotes()
    {
        std::vector<Bytes> out;
        // Ring and drain entries are dropped; the whole log is still emptied through takeNotes.
        for (const Note& n : takeNotes())
            if (n.where == "host") out.push_back(n.bytes);
        return out;
    }

    FakeEngine engine;
    std::array<bool, 128> heldKeys{};
    bool editorOpen = false;
    bool editorTakes = false;
    std::array<std::string, 3> editorNames;
    std::vector<std::pair<int, std::string>> selections;

private:
    std::mutex mutex;
    std::vector<Posted> posted;
    std::vector<Note> notes;
};

inline Scale& scaleOf(FakeGridHost& host) { return *host.engine.active; }

// A device of one model with its LED port open on "Pad LEDs".
struct GridDevice {
    explicit GridDevice(const std::string& model)
    {
        system.setPorts(MidiPort::Direction::input, {"Pad In"});
        system.setPorts(MidiPort::Direction::output, {"Pad LEDs", "Synth"});
        device = makeLaunchpad(model, host, system.factory());
        // Pauses are recorded rather than slept, so tests run at once and can check the waits the
        // device asked for.
        device->pause = [this](int ms) { pauses.push_back(ms); };
        // The device reads time from the clock field, which a test advances by assigning to it.
        device->millisecondClock = [this] { return clock; };
    }
    // The device is torn down first, while pauses and clock, which its callbacks capture, are
    // still alive.
    ~GridDevice() { device.reset(); }

    bool openLeds() { return device->openOutPort(0, "Pad LEDs"); }
    FakeMidiPort* leds() const { return system.openPort(MidiPort::Direction::output, "Pad LEDs"); }
    std::vector<Bytes> takeLeds()
    {
        FakeMidiPort* port = leds();
        // A LED port that was never opened yields no messages rather than a null dereference.
        if (!port) return {};
        auto sent = port->sent();
        // Clearing after the copy makes each call return only messages sent since the last one.
        port->clearSent();
        return {sent.begin(), sent.end()};
    }
    void press(int deviceNote, int velocity = 100)
    {
        // The pad-on code is applied directly, bypassing handleInput's parsing of raw MIDI.
        device->applyCode(kGridPadOn, {0x90, static_cast<uint8_t>(deviceNote), static_cast<uint8_t>(velocity)});
    }
    // A release is a note-on with velocity 0 under the pad-off code.
    void release(int deviceNote) { device->applyCode(kGridPadOff, {0x90, static_cast<uint8_t>(deviceNote), 0}); }

    FakeMidiSystem system;
    FakeGridHost host;
    std::unique_ptr<LaunchpadControl> device;
    std::vector<int> pauses;
    uint64_t clock = 1000;
};

// Launchpad Pro device notes.
inline int proPad(int column, int row) { return 10 * row + column + 11; }
// The side column sits after pad column 7: proSide(row) equals proPad(8, row), e.g. proSide(0) =
// 19 and proPad(0, 0) = 11.
inline int proSide(int row) { return 10 * row + 19; }
