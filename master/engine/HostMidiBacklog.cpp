/*
 * Keeps a fixed buffer of 3-byte MIDI messages. A full buffer turns away each new message except a
 * release, which evicts one waiting message.
 */
#include "master/engine/HostMidiBacklog.h"

#include <algorithm>
#include <bitset>

namespace rareri {

namespace {

bool isRelease(const uint8_t* m)
{
    const int status = m[0] & 0xF0;
    // A note-on of velocity 0 ends a note just as a note-off does.
    return status == 0x80 || (status == 0x90 && m[2] == 0);
}

}  // namespace

HostMidiBacklog::HostMidiBacklog(size_t capacity) : capacityBytes(3 * capacity) { bytes.reserve(capacityBytes); }

int HostMidiBacklog::add(const uint8_t message[3])
{
    int dropped = 0;
    if (bytes.size() + 3 > capacityBytes) {
        // A non-release, or a release with nothing it can evict, is turned away and counted as
        // dropped. An admitted release counts the message it evicted.
        if (!isRelease(message) || !makeRoomForRelease()) return 1;
        dropped = 1;
    }
    bytes.insert(bytes.end(), message, message + 3);
    return dropped;
}

void HostMidiBacklog::removeFront(size_t count)
{
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

bool HostMidiBacklog::makeRoomForRelease()
{
    auto erase = [this](size_t at) {
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 3));
        return true;
    };
    for (size_t at = 0; at + 3 <= bytes.size(); at += 3)
        if (!isRelease(&bytes[at])) return erase(at);
    std::bitset<16 * 128> releasedLater;
    size_t earliest = bytes.size();
    // Only releases remain at this point. Walking back from the newest, a pair seen a second time
    // marks an earlier release, and the last mark is the earliest one: key 60 released at bytes 0
    // and 6 gives 0.
    for (size_t at = bytes.size(); at >= 3; at -= 3) {
        const size_t pair = static_cast<size_t>(bytes[at - 3] & 0x0F) * 128 + (bytes[at - 2] & 0x7F);
        if (releasedLater.test(pair)) earliest = at - 3;
        releasedLater.set(pair);
    }
    return earliest < bytes.size() && erase(earliest);
}

}  // namespace rareri
