#pragma once
// One MIDI message inside an effect, status byte first. Copying into an
// existing event reuses its byte storage, so a ring of them stops allocating
// once every slot has held its longest message.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class InternalMidiEvent {
public:
    InternalMidiEvent() = default;
    InternalMidiEvent(std::initializer_list<uint8_t> message) : bytes(message) {}
    InternalMidiEvent(const uint8_t* message, size_t length) : bytes(message, message + length) {}

    void assign(const uint8_t* message, size_t length) { bytes.assign(message, message + length); }
    void clear() { bytes.clear(); }

    size_t size() const { return bytes.size(); }
    bool empty() const { return bytes.empty(); }
    const uint8_t* data() const { return bytes.data(); }
    uint8_t operator[](size_t i) const { return bytes[i]; }
    bool operator==(const InternalMidiEvent& other) const { return bytes == other.bytes; }

private:
    std::vector<uint8_t> bytes;
};
