#pragma once
// A Standard MIDI File reader and writer: tracks of timed messages, with
// system-exclusive and meta events kept as they are, and the tempo map that
// turns ticks into seconds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MidiFileEvent {
    uint32_t tick = 0;           // absolute, from the start of the track
    std::vector<uint8_t> bytes;  // channel message (status first, never running
                                 // status); sysex F0 ... (as stored, F7 kept);
                                 // escape F7 ...; meta FF type data...
    bool isMeta() const { return !bytes.empty() && bytes[0] == 0xFF; }
    bool isSysex() const { return !bytes.empty() && (bytes[0] == 0xF0 || bytes[0] == 0xF7); }
};

struct MidiFileTrack {
    std::vector<MidiFileEvent> events;  // in tick order
};

struct MidiFile {
    uint16_t format = 0;
    // Ticks per quarter note; with the top bit set, SMPTE: the high byte is
    // minus the frames per second, the low byte the ticks per frame.
    uint16_t division = 480;
    std::vector<MidiFileTrack> tracks;

    // Seconds at a tick, through the tempo changes of all tracks (default
    // 120 beats per minute). Reads the tempo map each time: for many ticks,
    // use MidiTempoMap.
    double secondsAt(uint32_t tick) const;
};

// The tempo changes of all tracks of a file, read once; seconds at a tick
// by a binary search.
class MidiTempoMap {
public:
    explicit MidiTempoMap(const MidiFile& file);
    double secondsAt(uint32_t tick) const;

private:
    struct Change {
        uint32_t tick;
        double seconds;
        uint32_t usPerQuarter;
    };
    uint16_t division;
    std::vector<Change> changes;  // in tick order, the first at tick 0
};

// Reads a whole file from memory; false with a message on malformed data,
// leaving `out` unchanged.
bool readMidiFile(const uint8_t* data, std::size_t size, MidiFile& out, std::string& error);
// Files larger than this are refused unread: no real MIDI file comes near
// it, and each message of a file becomes an event of its own in memory.
inline constexpr std::size_t kMaxMidiFileBytes = std::size_t(16) << 20;
// Reads a regular file from disk (a pipe or a device is not opened); one
// over kMaxMidiFileBytes is refused as such (tooLarge set when given).
bool readMidiFile(const std::string& path, MidiFile& out, std::string& error, bool* tooLarge = nullptr);

std::vector<uint8_t> writeMidiFile(const MidiFile& file);
// Appends one track event, as a file stores it, after a delta time in ticks:
// for writers that stream a track instead of building a MidiFile.
void appendTrackEvent(std::vector<uint8_t>& body, uint32_t delta, const std::vector<uint8_t>& bytes);
bool writeMidiFile(const std::string& path, const MidiFile& file, std::string& error);
