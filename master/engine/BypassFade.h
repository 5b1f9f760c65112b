#pragma once
// The fade that follows a bypass change: one gain per sample frame, the same
// for every channel. While bypassed, a frame with c samples left is scaled by
// c / 1000 and, once c is 0, silenced; while not bypassed it is scaled by
// 1 - c / 1000 and, once c is 0, left alone. c runs down one per frame.

#include <cstdint>
#include <cstring>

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
