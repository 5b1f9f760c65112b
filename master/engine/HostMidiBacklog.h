#pragma once
// Host MIDI messages the audio thread has not handed to the edit worker yet,
// oldest first, in room made before the audio thread runs. A stalled worker
// keeps the audio thread's spare records: the messages wait here meanwhile
// rather than being lost. When the room is full, a message that releases a
// key (a note-off, or a note-on of velocity 0) still goes in: the oldest
// message that is no release makes way for it or, among releases only, the
// earliest release of a key that is released again later (which changes
// nothing). A lost release would leave the key held on the worker.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rareri {

class HostMidiBacklog {
public:
    // capacity: messages; above the 2048 channel and key pairs, so that a
    // room full of releases always holds a key released twice.
    explicit HostMidiBacklog(size_t capacity);
    // Audio thread: appends a 3-byte message; answers the number of
    // messages dropped for want of room (0 or 1).
    int add(const uint8_t message[3]);
    bool empty() const { return bytes.empty(); }
    // The waiting messages, three bytes each.
    const uint8_t* data() const { return bytes.data(); }
    size_t byteCount() const { return bytes.size(); }
    // Audio thread: forgets the first count bytes (whole messages).
    void removeFront(size_t count);

private:
    // Makes room for one release; false when none could be made.
    bool makeRoomForRelease();
    std::vector<uint8_t> bytes;  // reserved at construction, never grown
    size_t capacityBytes;
};

}  // namespace rareri
