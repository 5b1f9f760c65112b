#pragma once
// State texts whose macros hold little, shared by the engine's benchmark and
// the test of the memory a state load takes: 146 global Switch macros of 2048
// bare destinations ({"discreteStep": N}) each, and 128 scales of 146 empty
// macros ({}) each.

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

inline std::string emptyMacrosState()
{
    std::string macros;
    for (int m = 0; m < kNumMacros; ++m) macros += m ? ",{}" : "{}";
    std::string text = "{\"scaleList\":[";
    for (int i = 0; i < 128; ++i)
        text += (i ? ",{\"macros\":{\"macros\":[" : "{\"macros\":{\"macros\":[") + macros + "]}}";
    return text + "]}";
}

}  // namespace rareri
