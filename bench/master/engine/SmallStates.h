#pragma once
// State texts whose macros hold little, shared by the engine's benchmark and
// the test of the memory a state load takes: 146 global Switch macros of 2048
// bare destinations ({"discreteStep": N}) each, 128 scales of 146 empty
// macros ({}) each, and bare Randomise macros ({"type":2}) in every place.

#include "master/model/Macros.h"

#include <string>

namespace rareri {

inline std::string switchDestinationsState()
{
    std::string text = "{\"macros\":{\"macros\":[";
    for (int m = 0; m < kNumMacros; ++m) {
        text += m ? ",{\"type\":1,\"discreteStepMods\":[" : "{\"type\":1,\"discreteStepMods\":[";
        for (int s = 0; s < kMacroTableSize; ++s)
            text += (s ? ",{\"discreteStep\":" : "{\"discreteStep\":") + std::to_string(s) + "}";
        text += "]}";
    }
    return text + "]}}";
}

// 146 copies of macro, comma-separated.
inline std::string macroListOf(const std::string& macro)
{
    std::string macros;
    for (int m = 0; m < kNumMacros; ++m) macros += (m ? "," : "") + macro;
    return macros;
}

inline std::string emptyMacrosState()
{
    const std::string macros = macroListOf("{}");
    std::string text = "{\"scaleList\":[";
    for (int i = 0; i < 128; ++i)
        text += (i ? ",{\"macros\":{\"macros\":[" : "{\"macros\":{\"macros\":[") + macros + "]}}";
    return text + "]}";
}

// 146 global and 128 scales of 146 Randomise macros that hold nothing.
inline std::string bareRandomiseState()
{
    const std::string macros = macroListOf("{\"type\":2}");
    std::string text = "{\"macros\":{\"macros\":[" + macros + "]},\"scaleList\":[";
    for (int i = 0; i < 128; ++i)
        text += (i ? ",{\"macros\":{\"macros\":[" : "{\"macros\":{\"macros\":[") + macros + "]}}";
    return text + "]}";
}

}  // namespace rareri
