/*
 * Reads Standard MIDI Files into a MidiFile of tracks whose events carry absolute ticks and their
 * full message bytes, and writes such a file back. Reading checks the header, then walks each MTrk
 * chunk twice through walkTrack: once to count its events and once to store them. Running status
 * is expanded, so every channel event holds its status byte. Writing runs putTrackBody twice per
 * track, first into a ByteCounter for the chunk length, then into a PieceWriter that passes 64 KiB
 * pieces to the caller's sink. MidiBytes keeps short messages inline and longer ones on the heap,
 * and MidiTempoMap turns ticks into seconds.
 */
#include "Platform/midifile/MidiFile.h"

#include "Platform/os/WholeFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

class Reader {
public:
    Reader(const uint8_t* d, std::size_t n) : data(d), size(n) {}
    bool has(std::size_t n) const { return size - pos >= n; }
    uint8_t byte() { return data[pos++]; }
    // Reads n bytes big-endian without a bound check, so callers test has first.
    uint32_t be(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | data[pos++];
        return v;
    }
    // Variable-length quantity: at most four bytes.
    bool vlq(uint32_t& v)
    {
        // Each byte gives seven bits, and the high bit is set on all but the last: 0x81 0x00 gives
        // 128. A fifth byte, or running out of bytes, fails, so deltas and lengths stay below
        // 2^28.
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (!has(1)) return false;
            uint8_t b = byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    const uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

// Program change (0xCn) and channel pressure (0xDn) carry one data byte; every other channel
// message carries two. Only statuses below 0xF0 reach here.
int dataBytesOf(uint8_t status)
{
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0: return 1;
        default: return 2;
    }
}

// Walks the events of a track chunk, handing each to emit(tick, head, head
// size, body, body size): the message is head followed by body. Stops at the
// end-of-track event or the chunk's end.
template <class Emit>
bool walkTrack(const Reader& outer, std::size_t end, std::string& error, Emit emit)
{
    // Giving the inner reader end as its size makes has and vlq stop at the chunk's end rather
    // than the file's.
    Reader r(outer.data, end);  // bounded by the track chunk
    r.pos = outer.pos;
    uint32_t tick = 0;
    uint8_t running = 0;
    while (r.pos < end) {
        uint32_t delta;
        // A delta with no event byte after it is refused as well.
        if (!r.vlq(delta) || r.pos >= end) return error = "bad delta time", false;
        // Ticks are absolute, so a sum past 32 bits would wrap; the check is done in 64 bits.
        if (uint64_t(tick) + delta > 0xFFFFFFFFu) return error = "track too long", false;
        tick += delta;
        uint8_t status = r.data[r.pos];
        if (status == 0xFF) {
            r.pos++;
            if (r.pos >= end) return error = "truncated meta event", false;
            const uint8_t head[2] = {0xFF, r.byte()};
            uint32_t len;
            // len is compared with the bytes left in the chunk, so neither the tempo test nor emit
            // reads past it.
            if (!r.vlq(len) || len > end - r.pos) return error = "bad meta event length", false;
            const uint8_t* body = r.data + r.pos;
            // A quarter note of no time puts every later event at one instant.
            if (head[1] == 0x51 && len == 3 && (body[0] | body[1] | body[2]) == 0)
                return error = "a tempo of 0 microseconds per quarter note", false;
            r.pos += len;
            // Meta and sysex events end running status, so a data byte right after one is an
            // error.
            running = 0;
            emit(tick, head, 2, body, len);
            if (head[1] == 0x2F) return true;  // end of track: the rest of the chunk is ignored
        } else if (status == 0xF0 || status == 0xF7) {
            r.pos++;
            uint32_t len;
            if (!r.vlq(len) || len > end - r.pos) return error = "bad sysex length", false;
            // The sysex head is its status byte alone. Its length is not kept; putEvent works it
            // out again from the size.
            emit(tick, &status, 1, r.data + r.pos, len);
            r.pos += len;
            running = 0;
        } else {
            if (status & 0x80) {
                if (status >= 0xF0) return error = "unexpected system message in track", false;
                // A new channel status becomes the running status for data bytes that follow
                // without one.
                running = status;
                r.pos++;
            } else if (!running) {
                return error = "data byte without status", false;
            }
            int n = dataBytesOf(running);
            if (end - r.pos < std::size_t(n)) return error = "truncated channel message", false;
            for (int i = 0; i < n; ++i)
                if (r.data[r.pos + std::size_t(i)] & 0x80) return error = "status byte inside a channel message", false;
            // The head is the running status, so an event written in running status is stored with
            // its status byte. For example, 90 3C 40 followed by 3E 40 gives two three-byte
            // events.
            emit(tick, &running, 1, r.data + r.pos, std::size_t(n));
            r.pos += std::size_t(n);
        }
    }
    return true;
}

// Reads a track in two walks: the first counts its events, so that the
// second stores them in a list of exactly that size.
bool readTrack(const Reader& outer, std::size_t end, MidiFileTrack& track, std::string& error)
{
    // The counting walk makes every check the storing walk makes, so the second walk meets the
    // same input and reserve allocates once.
    std::size_t count = 0;
    if (!walkTrack(outer, end, error, [&count](uint32_t, const uint8_t*, std::size_t, const uint8_t*, std::size_t) {
            ++count;
        }))
        return false;
    track.events.reserve(count);
    return walkTrack(outer, end, error,
                     [&track](uint32_t tick, const uint8_t* head, std::size_t headSize, const uint8_t* body,
                              std::size_t bodySize) {
                         track.events.push_back({tick, MidiBytes(head, headSize, body, bodySize)});
                     });
}

}  // namespace

bool readMidiFile(const uint8_t* data, std::size_t size, MidiFile& out, std::string& error)
{
    Reader r(data, size);
    // The 14 bytes are the "MThd" tag, the 4-byte length and the three 2-byte fields read below.
    if (!r.has(14) || std::string(reinterpret_cast<const char*>(data), 4) != "MThd")
        return error = "not a Standard MIDI File", false;
    r.pos = 4;
    uint32_t headerLen = r.be(4);
    // has is checked from position 8, after the length field, so the whole header lies in the
    // data.
    if (headerLen < 6 || !r.has(headerLen)) return error = "bad header length", false;
    MidiFile file;
    file.format = uint16_t(r.be(2));
    uint32_t trackCount = r.be(2);
    file.division = uint16_t(r.be(2));
    if (file.format > 2) return error = "unknown format", false;
    // With the top bit set, the division is SMPTE, and a low byte of 0 would mean no ticks per
    // frame.
    if (file.division == 0 || ((file.division & 0x8000) && (file.division & 0xFF) == 0))
        return error = "bad time division", false;
    // Header bytes past the first six are skipped.
    r.pos = 8 + headerLen;
    // Reading stops after trackCount MTrk chunks, so any later chunks are ignored. A chunk longer
    // than the data left fails as "truncated track".
    while (file.tracks.size() < trackCount && r.has(8)) {
        std::string id(reinterpret_cast<const char*>(data + r.pos), 4);
        r.pos += 4;
        uint32_t len = r.be(4);
        if (!r.has(len)) return error = "truncated track", false;
        std::size_t end = r.pos + len;
        if (id == "MTrk") {
            MidiFileTrack track;
            if (!readTrack(r, end, track, error)) return false;
            file.tracks.push_back(std::move(track));
        }
        r.pos = end;  // unknown chunks are skipped
    }
    if (file.tracks.size() != trackCount) return error = "missing tracks", false;
    // out is assigned only here, so a failed read leaves it unchanged.
    out = std::move(file);
    return true;
}

bool readMidiFile(const std::string& path, MidiFile& out, std::string& error, bool* tooLarge)
{
    std::vector<char> data;
    switch (readRegularFileWhole(path, kMaxMidiFileBytes, data)) {
        case WholeFileRead::read: break;
        case WholeFileRead::tooLarge:
            // tooLarge is only ever set, never cleared, so the caller starts it false.
            if (tooLarge) *tooLarge = true;
            return error = path + " is larger than a MIDI file can be", false;
        case WholeFileRead::unreadable: return error = "cannot open " + path, false;
    }
    return readMidiFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, error);
}

namespace {

// Bytes gathered into pieces for a sink.
class PieceWriter {
public:
    explicit PieceWriter(const std::function<bool(const uint8_t*, std::size_t)>& sink) : sink(sink) {}
    void put(uint8_t b)
    {
        piece.push_back(b);
        if (piece.size() >= kPiece) flush();
    }
    void put(const uint8_t* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) put(data[i]);
    }
    bool flush()
    {
        // After a failed sink call, ok stays false, later pieces are dropped and flush keeps
        // returning false.
        if (ok && !piece.empty()) ok = sink(piece.data(), piece.size());
        piece.clear();
        return ok;
    }

private:
    static constexpr std::size_t kPiece = 65536;
    // The sink is held by reference, so it must outlive the writer.
    const std::function<bool(const uint8_t*, std::size_t)>& sink;
    std::vector<uint8_t> piece;
    bool ok = true;
};

// Counts the bytes it is given: the length of a track before it is written.
struct ByteCounter {
    void put(uint8_t) { ++count; }
    void put(const uint8_t*, std::size_t size) { count += size; }
    std::size_t count = 0;
};

template <class Out>
void putVLQ(Out& out, uint32_t v)
{
    // Five groups of seven bits cover any 32-bit value. The groups are stored low first and
    // written out reversed: 200 is stored as 0x48, 0x81 and written as 0x81 0x48.
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = 0x80 | (v & 0x7F);
    while (n) out.put(buf[--n]);
}

// One event after its delta time. A channel message of the status before
// it is written in running status, as the reader reads it: a file written
// back is never larger than the file read. Meta and sysex events end the
// running status, as they do for the reader.
template <class Out>
void putEvent(Out& out, uint32_t delta, const uint8_t* bytes, std::size_t size, uint8_t* running)
{
    // An empty message writes not even its delta time; putTrackBody skips empty events before
    // calling.
    if (size == 0) return;
    putVLQ(out, delta);
    if (bytes[0] == 0xFF) {
        out.put(0xFF);
        // A meta event that lacks its type byte is written with type 0 and length 0.
        out.put(size > 1 ? bytes[1] : 0);
        uint32_t len = size > 2 ? uint32_t(size - 2) : 0;
        putVLQ(out, len);
        out.put(bytes + 2, len);
        if (running) *running = 0;
    } else if (bytes[0] == 0xF0 || bytes[0] == 0xF7) {
        out.put(bytes[0]);
        putVLQ(out, uint32_t(size - 1));
        out.put(bytes + 1, size - 1);
        if (running) *running = 0;
    } else if (running && *running == bytes[0]) {
        out.put(bytes + 1, size - 1);
    } else {
        out.put(bytes, size);
        // Other system messages (0xF1 to 0xFE) end running status.
        if (running) *running = bytes[0] < 0xF0 ? bytes[0] : 0;
    }
}

// A track's body as the file stores it, ended by an end-of-track event.
template <class Out>
void putTrackBody(Out& out, const MidiFileTrack& track)
{
    uint32_t last = 0;
    uint8_t running = 0;
    bool ended = false;
    for (const MidiFileEvent& ev : track.events) {
        if (ev.bytes.empty() || ended) continue;
        // An event earlier than the one before it is written with delta 0, at the later time. last
        // keeps the greatest tick, so later deltas count from there.
        putEvent(out, ev.tick >= last ? ev.tick - last : 0, ev.bytes.data(), ev.bytes.size(), &running);
        last = std::max(last, ev.tick);
        // Once this is set, the events that follow are skipped.
        ended = ev.isMeta() && ev.bytes.size() > 1 && ev.bytes[1] == 0x2F;
    }
    // A delta of 0 and FF 2F 00 close a track that has no end-of-track event of its own.
    if (!ended) out.put(std::initializer_list<uint8_t>{0x00, 0xFF, 0x2F, 0x00}.begin(), 4);
}

template <class Out>
void putBE(Out& out, uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i) out.put(uint8_t(v >> (8 * i)));
}

}  // namespace

static_assert(sizeof(MidiFileEvent) == 16, "an event of a short message takes 16 bytes");

// store holds either the bytes or the heap pointer, so copying all of it moves both cases. Setting
// other.count to 0 hands over the heap array, so other's clear will not free it.
MidiBytes::MidiBytes(MidiBytes&& other) noexcept : count(other.count)
{
    std::memcpy(store, other.store, kInlineBytes);
    other.count = 0;
}

MidiBytes& MidiBytes::operator=(const MidiBytes& other)
{
    if (this != &other) {
        // Copying first and then moving leaves this unchanged if the copy's allocation throws.
        MidiBytes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MidiBytes& MidiBytes::operator=(MidiBytes&& other) noexcept
{
    if (this != &other) {
        // Frees this object's own heap array before taking other's.
        clear();
        count = other.count;
        std::memcpy(store, other.store, kInlineBytes);
        other.count = 0;
    }
    return *this;
}

uint8_t* MidiBytes::heap() const
{
    uint8_t* bytes = nullptr;
    // The pointer lies in the first bytes of store whenever count exceeds kInlineBytes; memcpy
    // reads it whatever the alignment of store.
    std::memcpy(&bytes, store, sizeof bytes);
    return bytes;
}

void MidiBytes::clear()
{
    // The same test as in assign decides whether store holds a pointer.
    if (count > kInlineBytes) delete[] heap();
    count = 0;
}

void MidiBytes::assign(const uint8_t* head, std::size_t headSize, const uint8_t* body, std::size_t bodySize)
{
    const std::size_t size = headSize + bodySize;
    uint8_t* to = store;
    // A longer message goes to a new array whose pointer is written into store. count, set last,
    // marks which form store holds.
    if (size > kInlineBytes) {
        to = new uint8_t[size];
        std::memcpy(store, &to, sizeof to);
    }
    if (headSize) std::memcpy(to, head, headSize);
    if (bodySize) std::memcpy(to + headSize, body, bodySize);
    count = uint32_t(size);
}

// The four-iterator std::equal also compares lengths, so a prefix is not equal to the whole.
bool operator==(const MidiBytes& a, const MidiBytes& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

bool operator==(const MidiBytes& a, const std::vector<uint8_t>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void appendTrackEvent(std::vector<uint8_t>& body, uint32_t delta, const std::vector<uint8_t>& bytes)
{
    struct Append {
        void put(uint8_t b) { out.push_back(b); }
        void put(const uint8_t* data, std::size_t size) { out.insert(out.end(), data, data + size); }
        std::vector<uint8_t>& out;
    } append{body};
    // Without a running pointer, each event is written in full, with its status byte.
    putEvent(append, delta, bytes.data(), bytes.size(), nullptr);
}

bool writeMidiFile(const MidiFile& file, const std::function<bool(const uint8_t*, std::size_t)>& sink)
{
    PieceWriter out(sink);
    out.put(reinterpret_cast<const uint8_t*>("MThd"), 4);
    // The header length is always written as 6, whatever length the file read had.
    putBE(out, 6, 4);
    putBE(out, file.format, 2);
    putBE(out, uint32_t(file.tracks.size()), 2);
    putBE(out, file.division, 2);
    for (const MidiFileTrack& track : file.tracks) {
        // The same putTrackBody run into a ByteCounter gives the exact chunk length, which must be
        // written before the body.
        ByteCounter length;
        putTrackBody(length, track);
        out.put(reinterpret_cast<const uint8_t*>("MTrk"), 4);
        putBE(out, uint32_t(length.count), 4);
        putTrackBody(out, track);
    }
    // Sends the last partial piece; the result is false if any sink call failed.
    return out.flush();
}

std::vector<uint8_t> writeMidiFile(const MidiFile& file)
{
    std::vector<uint8_t> out;
    writeMidiFile(file, [&out](const uint8_t* data, std::size_t size) {
        out.insert(out.end(), data, data + size);
        return true;
    });
    return out;
}

bool writeMidiFile(const std::string& path, const MidiFile& file, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return error = "cannot write " + path, false;
    bool ok = writeMidiFile(file, [f](const uint8_t* data, std::size_t size) {
        return std::fwrite(data, 1, size, f) == size;
    });
    // fclose is evaluated first, so it runs even after a failed write. Buffered bytes may fail to
    // reach the file only at close.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

// Builds the whole tempo map on each call; for many ticks, build one MidiTempoMap and ask it.
double MidiFile::secondsAt(uint32_t tick) const { return MidiTempoMap(*this).secondsAt(tick); }

MidiTempoMap::MidiTempoMap(const MidiFile& file) : division(file.division)
{
    // Before any tempo event the tempo is 500000 microseconds per quarter note, 120 quarters a
    // minute.
    changes.push_back({0, 0.0, 500000});
    // SMPTE divisions count real time, so tempo events are not used.
    if (division & 0x8000) return;
    std::map<uint32_t, uint32_t> tempo;  // tick -> microseconds per quarter note; the last event wins
    for (const MidiFileTrack& t : file.tracks)
        for (const MidiFileEvent& e : t.events)
            if (e.isMeta() && e.bytes.size() == 5 && e.bytes[1] == 0x51)
                tempo[e.tick] = (uint32_t(e.bytes[2]) << 16) | (e.bytes[3] << 8) | e.bytes[4];
    for (auto [tick, usPerQuarter] : tempo) {
        const Change& last = changes.back();
        // A tempo at the tick of the last change replaces it, just as a tempo at tick 0 replaces
        // the default.
        if (tick == last.tick) {
            changes.back().usPerQuarter = usPerQuarter;
            continue;
        }
        // Each change stores the seconds at its tick. With division 480 and the default tempo, a
        // change at tick 960 lies at 960 × 500000 / (1e6 × 480) = 1.0 s.
        changes.push_back(
            {tick, last.seconds + double(tick - last.tick) * last.usPerQuarter / (1e6 * division), usPerQuarter});
    }
}

double MidiTempoMap::secondsAt(uint32_t tick) const
{
    if (division & 0x8000) {
        // The high byte is minus the frames per second as a signed byte, and the low byte is the
        // ticks per frame. 0xE728 gives 25 fps of 40 ticks each, 1000 ticks a second.
        int fps = -int8_t(division >> 8);
        int perFrame = division & 0xFF;
        return fps > 0 && perFrame > 0 ? double(tick) / (fps * perFrame) : 0.0;
    }
    if (division == 0) return 0.0;
    auto after =
        std::upper_bound(changes.begin(), changes.end(), tick, [](uint32_t t, const Change& c) { return t < c.tick; });
    // upper_bound finds the first change after tick, so the one before it is in force. With
    // changes at 0 and at 960 (1.0 s, 250000) and division 480, tick 1440 gives 1.0 + 480 × 250000
    // / 480e6 = 1.25 s.
    const Change& c = *(after - 1);  // the first change is at tick 0
    return c.seconds + double(tick - c.tick) * c.usPerQuarter / (1e6 * division);
}
