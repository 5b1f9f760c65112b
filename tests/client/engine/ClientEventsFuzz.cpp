// Random settings, MIDI (data bytes out of range too), system exclusive data
// and tunings (zero, NaN and infinite entries too) through the client; then
// "Send all notes off" must leave nothing sounding.
#include "client/engine/Plug.h"
#include "tests/client/engine/TestMaster.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace midiclient;

namespace {

// The only host answer is the time information, at 48000 Hz; it is static so the returned pointer
// stays valid after the call.
intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    static VstTimeInfo time{};
    time.sampleRate = 48000.0;
    if (opcode == audioMasterGetTime) return reinterpret_cast<intptr_t>(&time);
    return 0;
}

// A cursor over the fuzz input.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    // Past the end this yields 0, so an operation cut short by the input still completes, with
    // zero bytes.
    uint8_t next() { return at < size ? data[at++] : 0; }
};

}  // namespace

// Runs once before any input: it sets the library path and points HOME at a scratch folder.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ORVIX_LIBRARY", ORVIX_LIBRARY_PATH, 1);
    setenv("HOME", "/tmp/orvix-client-fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The master is shared by all inputs; it is reset to twelve-tone equal temperament and
    // published again for each input, so tuning edits from an earlier input do not carry over.
    static TestMaster master;
    master.twelveTet();
    master.publish();
    // A new effect for each input, so no settings or notes carry over between inputs.
    Plug plug(&host);
    Reader in{data, size};
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<char> sysex;
    while (in.more()) {
        // Operation 0 sets a parameter, 1 to 4 send a MIDI event (half of all operations), 5 sends
        // a sysex message, 6 runs a block, and 7 edits a tuning entry.
        const uint8_t op = in.next() % 8;
        if (op == 0) {
            const int index = in.next() % kNumParams;
            // The byte divided by 255 spans the whole normalised range, 0 to 1.
            plug.setParameter(index, in.next() / 255.0f);
        } else if (op <= 4) {
            VstMidiEvent event{};
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            // The raw bytes go in unchecked, so data bytes of 0x80 and above reach the effect.
            event.midiData[0] = static_cast<char>(in.next());
            event.midiData[1] = static_cast<char>(in.next());
            event.midiData[2] = static_cast<char>(in.next());
            // Keeps the event inside the 64-frame block that op 6 runs.
            event.deltaFrames = in.next() % 64;
            VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&event);
            plug.processEvents(&events);
        } else if (op == 5) {
            // The length is 0 to 47 bytes, and any byte value can appear, framing bytes included.
            sysex.assign(in.next() % 48, 0);
            for (char& c : sysex) c = static_cast<char>(in.next());
            VstMidiSysexEvent event{};
            event.type = kVstSysExType;
            event.byteSize = sizeof(VstMidiSysexEvent);
            event.dumpBytes = static_cast<int32_t>(sysex.size());
            event.sysexDump = sysex.data();
            VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&event);
            plug.processEvents(&events);
        } else if (op == 6) {
            // The 64 frames match the size of the output buffers.
            plug.processFloat(nullptr, outputs, 64, 0.0);
        } else {
            const int key = in.next() % 128;
            const uint8_t kind = in.next();
            const double special[] = {0.0, std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(), -1.0};
            // Kinds 0 to 3 pick zero, NaN, infinity or -1; any other kind gives 8·kind, for
            // example kind 100 gives 800.
            master.table[key] = kind < 4 ? special[kind] : 8.0 * kind;
            master.publish();
        }
    }
    // A block runs after the panic request so it takes effect; then any key still sounding on some
    // channel traps, and the fuzzer reports that input.
    plug.requestPanic(1);
    plug.processFloat(nullptr, outputs, 64, 0.0);
    for (int key = 0; key < 128; ++key)
        if (plug.soundingChannels(key) != 0) __builtin_trap();
    return 0;
}
