#pragma once
// MIDI events waiting for their sample position on the host's timeline, in
// time order; events of equal time stay in the order they came. The room is
// made once, so the audio thread never allocates; a full list refuses.

#include "Platform/vst2/VstRecords.h"

#include <cstdint>
#include <vector>

namespace midiclient {

struct TimedMidi {
    std::int64_t position = 0;
    VstMidiEvent event{};
};

class TimedEvents {
public:
    explicit TimedEvents(int capacity) : slots(static_cast<size_t>(capacity)) {}

    // After every event of the same time or earlier; false when full.
    bool insert(const TimedMidi& event)
    {
        if (count == static_cast<int>(slots.size())) return false;
        int i = count;
        for (; i > 0 && at(i - 1).position > event.position; --i) at(i) = at(i - 1);
        at(i) = event;
        ++count;
        return true;
    }
    bool empty() const { return count == 0; }
    int size() const { return count; }
    const TimedMidi& front() const { return at(0); }
    const TimedMidi& operator[](int i) const { return at(i); }
    void popFront()
    {
        head = (head + 1) % static_cast<int>(slots.size());
        --count;
    }
    void clear() { head = count = 0; }

private:
    TimedMidi& at(int i) { return slots[static_cast<size_t>((head + i) % static_cast<int>(slots.size()))]; }
    const TimedMidi& at(int i) const { return slots[static_cast<size_t>((head + i) % static_cast<int>(slots.size()))]; }

    std::vector<TimedMidi> slots;
    int head = 0;
    int count = 0;
};

}  // namespace midiclient
