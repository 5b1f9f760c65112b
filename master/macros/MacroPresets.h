#pragma once
// ".DorireZariri" macro presets: a macro list's stored object plus
// "macroVals", the normalised value of each macro's host parameter in list
// order. Files hold formatted JSON text followed by one NUL byte.

#include <string>
#include <vector>

#include "master/model/Macros.h"

namespace rareri {

inline constexpr const char* kMacroPresetExtension = ".DorireZariri";
inline constexpr const char* kMacroPresetFolder = "Macro Presets";

// Why a preset file was not read or written. A file that could not be
// opened, read or written has the framework's file-access text; a content
// that is refused (malformed, too large) has the preset's own.
struct PresetFileError {
    std::string message;
    bool fileAccess = false;
};

// The file content for a list and its parameter values.
std::string macroPresetText(const Macros& list, const std::vector<double>& values);
bool writeMacroPresetFile(const std::string& path, const Macros& list, const std::vector<double>& values,
                          PresetFileError* error);

// A checked preset: the tree to load and the parameter values (each 0..1).
struct MacroPreset {
    MacroPreset() = default;
    MacroPreset(const MacroPreset&) = delete;
    MacroPreset& operator=(const MacroPreset&) = delete;
    ~MacroPreset();

    cJSON* tree = nullptr;
    std::vector<double> values;
};

// The parameter values a preset's "macroVals" give, in order: each number
// brought into 0..1, anything else 0. With skipAdjusters, the values of the
// macros a scale's list leaves out (Priority adjusters) are left out too, so
// each macro kept gets its own value.
std::vector<double> macroPresetValues(const cJSON* tree, bool skipAdjusters = false);

// Parses and checks preset text. On failure *error says why and preset is
// left empty.
bool parseMacroPreset(const std::string& text, MacroPreset& preset, std::string* error);
bool readMacroPresetFile(const std::string& path, MacroPreset& preset, PresetFileError* error);

// Replaces the list's macros with the preset's (a scale's list takes no
// Priority adjusters) and answers the values of the loaded macros, in order,
// as far as both go. A refused preset leaves the list unchanged.
bool loadMacroPreset(Macros& list, const MacroPreset& preset, bool scaleList, int scaleCount, int stepCount,
                     std::vector<double>* values, std::string* error);

}  // namespace rareri
