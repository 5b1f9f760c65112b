/*
 * Reads arbitrary bytes as a MIDI file and, when that succeeds, writes it back, reads the result
 * again and asks the tempo map for the last event's time.
 */
#include <cstddef>
#include <cstdint>

#include "Platform/midifile/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MidiFile f;
    std::string error;
    if (readMidiFile(data, size, f, error)) {
        std::vector<uint8_t> bytes = writeMidiFile(f);
        MidiFile again;
        readMidiFile(bytes.data(), bytes.size(), again, error);
        if (!f.tracks.empty() && !f.tracks.back().events.empty()) f.secondsAt(f.tracks.back().events.back().tick);
    }
    return 0;
}
