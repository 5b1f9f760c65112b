// Any bytes given to setChunk are either applied as a whole state or refused
// with nothing changed; never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlugBaseTestEffect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TestEffect effect(2, 2);
    std::vector<char> bytes(data, data + size);
    const std::string before = effect.stateText();
    const int32_t answer = effect.setChunk(bytes.empty() ? nullptr : bytes.data(), static_cast<int32_t>(size), false);
    if (answer == 0 && effect.stateText() != before) std::abort();  // refused, yet changed
    // An applied state is snapped to each parameter's curve.
    for (int32_t i = 0; i < kTestNumParams; ++i) {
        const float value = effect.getParameter(i);
        if (!(value >= 0.0f && value <= 1.0f)) std::abort();
    }
    return 0;
}
