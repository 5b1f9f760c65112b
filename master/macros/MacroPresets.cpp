#include "master/macros/MacroPresets.h"

#include <cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Libraries/PlugBase/JsonText.h"
#include "Libraries/PlugBase/JsonValueCount.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/WholeFiles.h"

namespace rareri {

namespace {

constexpr size_t kLargestPresetFile = size_t(16) << 20;
// Presets are written formatted: one within the size limit holds fewer
// values than this. One of 8 million short values would take some 640 MB
// parsed; it is refused before it is parsed.
constexpr size_t kLargestPresetValues = formattedJSONValueLimit(kLargestPresetFile);

bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

bool fail(PresetFileError* error, std::string message, bool fileAccess = false)
{
    if (error) *error = {std::move(message), fileAccess};
    return false;
}

bool accessFailed(PresetFileError* error, const std::string& path, bool writing)
{
    return fail(error, fileAccessErrorText(path.c_str(), writing), true);
}

}  // namespace

MacroPreset::~MacroPreset() { cJSON_Delete(tree); }

std::string macroPresetText(const Macros& list, const std::vector<double>& values)
{
    cJSON* tree = list.toJSON();
    cJSON* array = cJSON_AddArrayToObject(tree, "macroVals");
    for (double v : values) cJSON_AddItemToArray(array, cJSON_CreateNumber(v));
    std::string text = printJSON(tree, true);
    cJSON_Delete(tree);
    // A tree that could not be printed writes nothing, not a lone terminator.
    if (text.empty()) return text;
    text.push_back('\0');
    return text;
}

bool writeMacroPresetFile(const std::string& path, const Macros& list, const std::vector<double>& values,
                          PresetFileError* error)
{
    // Written whole: a failed write keeps the preset there was.
    if (!replaceFileWhole(path, macroPresetText(list, values))) return accessFailed(error, path, true);
    return true;
}

std::vector<double> macroPresetValues(const cJSON* tree, bool skipAdjusters)
{
    std::vector<double> values;
    const cJSON* macro = cJSON_GetObjectItem(tree, "macros");
    macro = cJSON_IsArray(macro) ? macro->child : nullptr;
    const cJSON* v = nullptr;
    cJSON_ArrayForEach(v, cJSON_GetObjectItem(tree, "macroVals"))
    {
        // The value of a macro the list leaves out goes with it.
        const bool skipped = skipAdjusters && macro && Macros::skippedAsAdjuster(macro);
        if (macro) macro = macro->next;
        if (skipped) continue;
        // A parameter value is normalised: anything else is brought into 0..1.
        const double x = cJSON_IsNumber(v) && std::isfinite(v->valuedouble) ? v->valuedouble : 0.0;
        values.push_back(std::clamp(x, 0.0, 1.0));
    }
    return values;
}

bool parseMacroPreset(const std::string& text, MacroPreset& preset, std::string* error)
{
    cJSON_Delete(preset.tree);
    preset.tree = nullptr;
    preset.values.clear();
    // The text ends at its NUL byte.
    const size_t length = std::min(text.size(), text.find('\0'));
    if (const size_t values = countJSONValues(text.data(), length); values > kLargestPresetValues)
        return fail(error, "The macro preset holds " + std::to_string(values) + " values, more than the " +
                               std::to_string(kLargestPresetValues) + " a preset can hold.");
    cJSON* tree = cJSON_ParseWithLength(text.data(), length);
    if (!tree) return fail(error, "The macro preset is not valid JSON.");
    if (!Macros::validateJSON(tree, error)) {
        cJSON_Delete(tree);
        return false;
    }
    const cJSON* vals = cJSON_GetObjectItem(tree, "macroVals");
    if (vals && !cJSON_IsArray(vals)) {
        cJSON_Delete(tree);
        return fail(error, "The macro preset's \"macroVals\" is not an array.");
    }
    preset.tree = tree;
    preset.values = macroPresetValues(tree);
    return true;
}

bool readMacroPresetFile(const std::string& path, MacroPreset& preset, PresetFileError* error)
{
    // Only a regular file is opened: a pipe of the chosen name would hold the
    // editor until a writer came.
    std::vector<char> bytes;
    const WholeFileRead read = readRegularFileWhole(path, kLargestPresetFile, bytes);
    if (read == WholeFileRead::tooLarge) return fail(error, "The macro preset \"" + path + "\" is too large.");
    if (read != WholeFileRead::read) return accessFailed(error, path, false);
    std::string refused;
    if (!parseMacroPreset(std::string(bytes.begin(), bytes.end()), preset, &refused))
        return fail(error, "\"" + path + "\": " + refused);
    return true;
}

bool loadMacroPreset(Macros& list, const MacroPreset& preset, bool scaleList, int scaleCount, int stepCount,
                     std::vector<double>* values, std::string* error)
{
    if (!preset.tree) return fail(error, "No macro preset was read.");
    if (!list.fromJSON(preset.tree, scaleList, scaleCount, stepCount, error)) return false;
    if (values) {
        *values = macroPresetValues(preset.tree, scaleList);
        values->resize(std::min<size_t>(values->size(), static_cast<size_t>(list.count())));
    }
    return true;
}

}  // namespace rareri
