#pragma once
// The example's just major scale with itself as the reference scale, opened
// on the graphs' page: a state file for the window tests of that page.

#include <cJSON.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::filesystem::path graphsPageState(const std::filesystem::path& folder)
{
    std::ifstream in(std::string(ORVIX_EXAMPLES) + "/just-major-state.json");
    std::stringstream text;
    text << in.rdbuf();
    cJSON* state = cJSON_Parse(text.str().c_str());
    cJSON_ReplaceItemInObject(state, "refScaleIndex", cJSON_CreateNumber(0));
    cJSON* settings = cJSON_AddObjectToObject(state, "settings");
    cJSON_AddNumberToObject(settings, "uiPage", 2);
    char* written = cJSON_Print(state);
    const std::filesystem::path path = folder / "graphs-page.json";
    std::ofstream(path) << written;
    cJSON_free(written);
    cJSON_Delete(state);
    return path;
}
