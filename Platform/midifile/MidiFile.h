#pragma once
// A Standard MIDI File reader and writer: tracks of timed messages, with
// system-exclusive and meta events kept as they are, and the tempo map that
// turns ticks into seconds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The bytes of one message. Up to kInlineBytes (every channel message, most
// meta events) are held in the object itself, longer ones on the heap: a
// file of short messages takes a small multiple of its own size in memory.
class MidiBytes {
public:
    static constexpr std::size_t kInlineBytes = 8;

    MidiBytes() = default;
    MidiBytes(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.size(), nullptr, 0); }
    // head followed by body, as one message.
    MidiBytes(const uint8_t* head, std::size_t headSize, const uint8_t* body, std::size_t bodySize)
    {
        assign(head, headSize, body, bodySize);
    }
    MidiBytes(const MidiBytes& other) { assign(other.data(), other.count, nullptr, 0); }
    MidiBytes(MidiBytes&& other) noexcept;
    MidiBytes& operator=(const MidiBytes& other);
    MidiBytes& operator=(MidiBytes&& other) noexcept;
    ~MidiBytes() { clear(); }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const uint8_t* data() const { return count > kInlineBytes ? heap() : store; }
    uint8_t* data() { return count > kInlineBytes ? heap() : store; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + count; }
    uint8_t operator[](std::size_t i) const { return data()[i]; }
    uint8_t& operator[](std::size_t i) { return data()[i]; }
    void clear();

    friend bool operator==(const MidiBytes& a, const MidiBytes& b);
    friend bool operator==(const MidiBytes& a, const std::vector<uint8_t>& b);

private:
    void assign(const uint8_t* head, std::size_t headSize, const uint8_t* body, std::size_t bodySize);
    // The address of longer bytes is kept in store: the object stays 4-byte
    // aligned, so that an event takes 16 bytes.
    uint8_t* heap() const;

    uint32_t count = 0;
    uint8_t store[kInlineBytes] = {};  // the bytes, or the address of them
};

struct MidiFileEvent {
    uint32_t tick = 0;  // absolute, from the start of the track
    MidiBytes bytes;    // channel message (status first, never running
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
// leaving `out` unchanged. Memory: about 16 bytes per message, plus the
// bytes of messages longer than MidiBytes::kInlineBytes.
bool readMidiFile(const uint8_t* data, std::size_t size, MidiFile& out, std::string& error);
// Files larger than this are refused unread: no real MIDI file comes near it.
inline constexpr std::size_t kMaxMidiFileBytes = std::size_t(16) << 20;
// Reads a regular file from disk (a pipe or a device is not opened); one
// over kMaxMidiFileBytes is refused as such (tooLarge set when given).
bool readMidiFile(const std::string& path, MidiFile& out, std::string& error, bool* tooLarge = nullptr);

// Hands the file's bytes, in order, to sink in pieces of at most 64 KB; stops
// at the first piece the sink refuses (answering false).
bool writeMidiFile(const MidiFile& file, const std::function<bool(const uint8_t*, std::size_t)>& sink);
std::vector<uint8_t> writeMidiFile(const MidiFile& file);
// Appends one track event, as a file stores it, after a delta time in ticks:
// for writers that stream a track instead of building a MidiFile.
void appendTrackEvent(std::vector<uint8_t>& body, uint32_t delta, const std::vector<uint8_t>& bytes);
bool writeMidiFile(const std::string& path, const MidiFile& file, std::string& error);
