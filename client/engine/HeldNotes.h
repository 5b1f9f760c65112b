#pragma once
// The input notes the client is holding, oldest first, in fixed storage so
// the audio thread never allocates. When full, the oldest entry gives way.

#include <algorithm>
#include <cstdint>

namespace midiclient {

struct HeldNote {
    int channel = 0;     // input channel 0..15
    int key = 0;         // input key
    int outputKey = -1;  // -1: none
    int velocity = 0;
    double offset = 0.0;  // FB-01 fraction, else the output key's tuning offset
};

class HeldNotes {
public:
    static constexpr int kCapacity = 2048;

    int size() const { return count; }
    bool empty() const { return count == 0; }
    HeldNote& operator[](int i) { return notes[i]; }
    const HeldNote& operator[](int i) const { return notes[i]; }

    void append(const HeldNote& note)
    {
        if (count == kCapacity) removeAt(0);
        notes[count++] = note;
    }

    // Index of the oldest entry with this channel and key; -1 when none.
    int find(int channel, int key) const
    {
        for (int i = 0; i < count; ++i)
            if (notes[i].channel == channel && notes[i].key == key) return i;
        return -1;
    }

    // Index of the oldest entry with this key on any channel; -1 when none.
    int findKey(int key) const
    {
        for (int i = 0; i < count; ++i)
            if (notes[i].key == key) return i;
        return -1;
    }

    void removeAt(int i)
    {
        std::copy(notes + i + 1, notes + count, notes + i);
        --count;
    }

    bool removeFirst(int channel, int key)
    {
        const int i = find(channel, key);
        if (i >= 0) removeAt(i);
        return i >= 0;
    }

    // How many entries went.
    int removeAll(int channel, int key)
    {
        const int before = count;
        count =
            static_cast<int>(std::remove_if(notes, notes + count,
                                            [&](const HeldNote& n) { return n.channel == channel && n.key == key; }) -
                             notes);
        return before - count;
    }

    void clear() { count = 0; }

private:
    HeldNote notes[kCapacity];
    int count = 0;
};

}  // namespace midiclient
