#include "Platform/midifile/MidiFile.h"

#include "Platform/os/WholeFiles.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

class Reader {
public:
    Reader(const uint8_t* d, std::size_t n) : data(d), size(n) {}
    bool has(std::size_t n) const { return size - pos >= n; }
    uint8_t byte() { return data[pos++]; }
    uint32_t be(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | data[pos++];
        return v;
    }
    // Variable-length quantity: at most four bytes.
    bool vlq(uint32_t& v)
    {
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

int dataBytesOf(uint8_t status)
{
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0: return 1;
        default: return 2;
    }
}

bool readTrack(const Reader& outer, std::size_t end, MidiFileTrack& track, std::string& error)
{
    Reader r(outer.data, end);  // bounded by the track chunk
    r.pos = outer.pos;
    uint32_t tick = 0;
    uint8_t running = 0;
    while (r.pos < end) {
        uint32_t delta;
        if (!r.vlq(delta) || r.pos >= end) return error = "bad delta time", false;
        if (uint64_t(tick) + delta > 0xFFFFFFFFu) return error = "track too long", false;
        tick += delta;
        MidiFileEvent ev;
        ev.tick = tick;
        uint8_t status = r.data[r.pos];
        if (status == 0xFF) {
            r.pos++;
            if (r.pos >= end) return error = "truncated meta event", false;
            uint8_t type = r.byte();
            uint32_t len;
            if (!r.vlq(len) || len > end - r.pos) return error = "bad meta event length", false;
            ev.bytes = {0xFF, type};
            ev.bytes.insert(ev.bytes.end(), r.data + r.pos, r.data + r.pos + len);
            // A quarter note of no time puts every later event at one instant.
            if (type == 0x51 && len == 3 && (ev.bytes[2] | ev.bytes[3] | ev.bytes[4]) == 0)
                return error = "a tempo of 0 microseconds per quarter note", false;
            r.pos += len;
            running = 0;
            if (type == 0x2F) {  // end of track: the rest of the chunk is ignored
                track.events.push_back(std::move(ev));
                return true;
            }
        } else if (status == 0xF0 || status == 0xF7) {
            r.pos++;
            uint32_t len;
            if (!r.vlq(len) || len > end - r.pos) return error = "bad sysex length", false;
            ev.bytes = {status};
            ev.bytes.insert(ev.bytes.end(), r.data + r.pos, r.data + r.pos + len);
            r.pos += len;
            running = 0;
        } else {
            if (status & 0x80) {
                if (status >= 0xF0) return error = "unexpected system message in track", false;
                running = status;
                r.pos++;
            } else if (!running) {
                return error = "data byte without status", false;
            }
            int n = dataBytesOf(running);
            if (end - r.pos < std::size_t(n)) return error = "truncated channel message", false;
            ev.bytes = {running};
            for (int i = 0; i < n; ++i) {
                uint8_t b = r.byte();
                if (b & 0x80) return error = "status byte inside a channel message", false;
                ev.bytes.push_back(b);
            }
        }
        track.events.push_back(std::move(ev));
    }
    return true;
}

void putBE(std::vector<uint8_t>& out, uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

void putVLQ(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = 0x80 | (v & 0x7F);
    while (n) out.push_back(buf[--n]);
}

}  // namespace

bool readMidiFile(const uint8_t* data, std::size_t size, MidiFile& out, std::string& error)
{
    Reader r(data, size);
    if (!r.has(14) || std::string(reinterpret_cast<const char*>(data), 4) != "MThd")
        return error = "not a Standard MIDI File", false;
    r.pos = 4;
    uint32_t headerLen = r.be(4);
    if (headerLen < 6 || !r.has(headerLen)) return error = "bad header length", false;
    MidiFile file;
    file.format = uint16_t(r.be(2));
    uint32_t trackCount = r.be(2);
    file.division = uint16_t(r.be(2));
    if (file.format > 2) return error = "unknown format", false;
    if (file.division == 0 || ((file.division & 0x8000) && (file.division & 0xFF) == 0))
        return error = "bad time division", false;
    r.pos = 8 + headerLen;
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
    out = std::move(file);
    return true;
}

bool readMidiFile(const std::string& path, MidiFile& out, std::string& error, bool* tooLarge)
{
    std::vector<char> data;
    switch (readRegularFileWhole(path, kMaxMidiFileBytes, data)) {
        case WholeFileRead::read: break;
        case WholeFileRead::tooLarge:
            if (tooLarge) *tooLarge = true;
            return error = path + " is larger than a MIDI file can be", false;
        case WholeFileRead::unreadable: return error = "cannot open " + path, false;
    }
    return readMidiFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, error);
}

void appendTrackEvent(std::vector<uint8_t>& body, uint32_t delta, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) return;
    putVLQ(body, delta);
    if (bytes[0] == 0xFF) {
        body.push_back(0xFF);
        body.push_back(bytes.size() > 1 ? bytes[1] : 0);
        uint32_t len = bytes.size() > 2 ? uint32_t(bytes.size() - 2) : 0;
        putVLQ(body, len);
        if (len) body.insert(body.end(), bytes.begin() + 2, bytes.end());
    } else if (bytes[0] == 0xF0 || bytes[0] == 0xF7) {
        body.push_back(bytes[0]);
        putVLQ(body, uint32_t(bytes.size() - 1));
        body.insert(body.end(), bytes.begin() + 1, bytes.end());
    } else {
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
}

std::vector<uint8_t> writeMidiFile(const MidiFile& file)
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    putBE(out, 6, 4);
    putBE(out, file.format, 2);
    putBE(out, uint32_t(file.tracks.size()), 2);
    putBE(out, file.division, 2);
    for (const MidiFileTrack& track : file.tracks) {
        std::vector<uint8_t> body;
        uint32_t last = 0;
        bool ended = false;
        for (const MidiFileEvent& ev : track.events) {
            if (ev.bytes.empty() || ended) continue;
            appendTrackEvent(body, ev.tick >= last ? ev.tick - last : 0, ev.bytes);
            last = std::max(last, ev.tick);
            ended = ev.isMeta() && ev.bytes.size() > 1 && ev.bytes[1] == 0x2F;
        }
        if (!ended) body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        putBE(out, uint32_t(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

bool writeMidiFile(const std::string& path, const MidiFile& file, std::string& error)
{
    std::vector<uint8_t> bytes = writeMidiFile(file);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return error = "cannot write " + path, false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

double MidiFile::secondsAt(uint32_t tick) const { return MidiTempoMap(*this).secondsAt(tick); }

MidiTempoMap::MidiTempoMap(const MidiFile& file) : division(file.division)
{
    changes.push_back({0, 0.0, 500000});
    if (division & 0x8000) return;
    std::map<uint32_t, uint32_t> tempo;  // tick -> microseconds per quarter note; the last event wins
    for (const MidiFileTrack& t : file.tracks)
        for (const MidiFileEvent& e : t.events)
            if (e.isMeta() && e.bytes.size() == 5 && e.bytes[1] == 0x51)
                tempo[e.tick] = (uint32_t(e.bytes[2]) << 16) | (e.bytes[3] << 8) | e.bytes[4];
    for (auto [tick, usPerQuarter] : tempo) {
        const Change& last = changes.back();
        if (tick == last.tick) {
            changes.back().usPerQuarter = usPerQuarter;
            continue;
        }
        changes.push_back(
            {tick, last.seconds + double(tick - last.tick) * last.usPerQuarter / (1e6 * division), usPerQuarter});
    }
}

double MidiTempoMap::secondsAt(uint32_t tick) const
{
    if (division & 0x8000) {
        int fps = -int8_t(division >> 8);
        int perFrame = division & 0xFF;
        return fps > 0 && perFrame > 0 ? double(tick) / (fps * perFrame) : 0.0;
    }
    if (division == 0) return 0.0;
    auto after =
        std::upper_bound(changes.begin(), changes.end(), tick, [](uint32_t t, const Change& c) { return t < c.tick; });
    const Change& c = *(after - 1);  // the first change is at tick 0
    return c.seconds + double(tick - c.tick) * c.usPerQuarter / (1e6 * division);
}
