#pragma once
// The example state with its scale put under a scale creator, for window
// tests that open the editor on a creator's page.

#include <cJSON.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The example state with its scale put under creator c (the creator's cache
// holds the scale as it was), written into `folder`.
inline std::filesystem::path creatorState(const std::filesystem::path& folder, int c)
{
    std::ifstream in(std::string(ORVIX_EXAMPLES) + "/just-major-state.json");
    std::stringstream text;
    text << in.rdbuf();
    cJSON* state = cJSON_Parse(text.str().c_str());
    cJSON* scale = cJSON_GetArrayItem(cJSON_GetObjectItem(state, "scales"), 0);
    cJSON_AddItemToObject(scale, "scaleCache", cJSON_Duplicate(cJSON_GetObjectItem(scale, "scaleDef"), true));
    cJSON_AddNumberToObject(scale, "scaleCreator", c);
    char* written = cJSON_Print(state);
    const std::filesystem::path path = folder / ("creator-" + std::to_string(c) + ".json");
    std::ofstream(path) << written;
    cJSON_free(written);
    cJSON_Delete(state);
    return path;
}
