#pragma once
// The fade that follows a bypass change: one gain per sample frame, the same
// for every channel. While bypassed, a frame with c samples left is scaled by
// c / 1000 and, once c is 0, silenced; while not bypassed it is scaled by
// 1 - c / 1000 and, once c is 0, left alone. c runs down one per frame.

#include <atomic>
#include <cstdint>
#include <cstring>

namespace rareri {

inline constexpr int kBypassFadeLength = 1000;

template <typename Sample>
void applyBypassFade(Sample** outputs, int32_t channels, int32_t frames, bool bypassed, int& left)
{
    for (int32_t j = 0; j < frames; ++j) {
        if (left == 0 && !bypassed) return;
        const double gain = bypassed ? left * 0.001 : 1.0 - left * 0.001;
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c]) outputs[c][j] = static_cast<Sample>(outputs[c][j] * gain);
        if (left > 0) --left;
    }
}

// The count is shared: the edit worker flips the bypass state and then arms
// the count (kBypassFadeLength); the audio thread runs it down.
//
// Audio thread: the count for one block. A full count is a fade armed since
// the last block, whose direction is the bypass state as it is now (flipped
// before the count was armed); otherwise the direction stays the one the
// fade began with, even while a flip waits for its count.
inline int takeBypassFade(std::atomic<int>& fade, const std::atomic<bool>& bypassed, bool& towardBypass)
{
    const int left = fade.exchange(0);
    if (left == kBypassFadeLength) towardBypass = bypassed.load();
    return left;
}

// Audio thread: gives back what is left after the block, unless a fade was
// armed meanwhile: that one stands for the next block.
inline void returnBypassFade(std::atomic<int>& fade, int left)
{
    int taken = 0;
    fade.compare_exchange_strong(taken, left);
}

}  // namespace rareri
