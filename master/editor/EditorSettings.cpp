/*
 * Saves and restores the editor's settings keys through two tables: each integer entry ties a JSON
 * name to a PlugEd member pointer and its allowed range, and each flag entry ties a name to a bool
 * member. This lets a single loop per table write or read all the keys. Writing adds numbers,
 * booleans and the harmonics text. Reading takes only the keys present and leaves a member as it
 * was when its key is missing or unusable.
 */
#include "master/editor/EditorSettings.h"

#include "master/editor/DisplayHarmonics.h"
#include "master/editor/DisplayTexts.h"
#include "master/editor/PlugEd.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

struct IntKey {
    const char* key;
    int PlugEd::*member;
    int minimum;
    int maximum;
};

struct FlagKey {
    const char* key;
    bool PlugEd::*member;
};

// In the order they are written.
constexpr IntKey kIntKeys[] = {
    {"selectedMacro", &PlugEd::selectedMacro, -1, 2 * kMacrosPerList - 1},
    {"valueDisplay", &PlugEd::valueDisplay, 0, 1},
    {"intervalDisplay", &PlugEd::intervalDisplay, 0, 2},
    {"intervalMeasure", &PlugEd::intervalMeasure, 0, 1},
    {"uiLayoutMode", &PlugEd::uiLayoutMode, 0, 1},
    {"lastUILayoutMode", &PlugEd::lastUILayoutMode, 0, 1},
    {"tableMode", &PlugEd::tableMode, 0, 1},
    {"uiPage", &PlugEd::uiPage, 0, 2},
    {"uiGraphDisplay", &PlugEd::uiGraphDisplay, 0, 1},
    {"uiCreatorDisplay", &PlugEd::uiCreatorDisplay, 0, 1},
    {"labelDisplay", &PlugEd::labelDisplay, 0, 2},
    {"refLabelDisplay", &PlugEd::refLabelDisplay, 0, 1},
    {"snapSource", &PlugEd::snapSource, 0, 2},
    {"harmonicType", &PlugEd::harmonicType, 0, 2},
    {"circleGraphInner", &PlugEd::circleGraphInner, 0, 2},
    {"midiConvertSrcScale", &PlugEd::midiConvertSrcScale, -1, 127},
    {"midiConvertDestScale", &PlugEd::midiConvertDestScale, -1, 127},
};

constexpr FlagKey kFlagKeys[] = {
    {"macroAdjustmentDisplayDifference", &PlugEd::macroAdjustmentDisplayDifference},
    {"showScaleMacros", &PlugEd::showScaleMacros},
    {"showMacroAdjustmentsInTuningLine", &PlugEd::showMacroAdjustmentsInTuningLine},
    {"showPrimeGenerators", &PlugEd::showPrimeGenerators},
    {"showSmallTuningLine", &PlugEd::showSmallTuningLine},
    {"showPlayedHarmonics", &PlugEd::showPlayedHarmonics},
    {"showSelectedHarmonics", &PlugEd::showSelectedHarmonics},
    {"showHarmonicsOctaveReduced", &PlugEd::showHarmonicsOctaveReduced},
    {"harmonicsFollowMacroAdjustments", &PlugEd::harmonicsFollowMacroAdjustments},
    {"showCentsScale", &PlugEd::showCentsScale},
    {"alwaysSnap", &PlugEd::alwaysSnap},
};

}  // namespace

void writeEditorSettings(PlugEd& editor, cJSON* settings)
{
    if (!settings) return;
    // The members are ints, so they go out as whole numbers and come back through valuedouble.
    for (const IntKey& k : kIntKeys) cJSON_AddNumberToObject(settings, k.key, editor.*k.member);
    for (const FlagKey& k : kFlagKeys) cJSON_AddBoolToObject(settings, k.key, editor.*k.member);
    // The 99-bit set goes out as one string rather than an array and is read back by
    // displayHarmonicsFromText.
    cJSON_AddStringToObject(settings, "displayHarmonics", displayHarmonicsText(editor.displayHarmonics).c_str());
}

void readEditorSettings(PlugEd& editor, const cJSON* settings)
{
    if (!cJSON_IsObject(settings)) return;
    for (const IntKey& k : kIntKeys) {
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(settings, k.key);
        // NaN would pass std::clamp unchanged, so it is skipped; infinities clamp to the range's
        // ends.
        if (!cJSON_IsNumber(item) || std::isnan(item->valuedouble)) continue;
        // The clamp comes before the cast, which keeps the value within int: intervalDisplay 7.9
        // becomes 2, selectedMacro 3.6 becomes 3, and selectedMacro -5 becomes -1.
        editor.*k.member = int(std::clamp(item->valuedouble, double(k.minimum), double(k.maximum)));
    }
    for (const FlagKey& k : kFlagKeys)
        if (const cJSON* item = cJSON_GetObjectItemCaseSensitive(settings, k.key))
            editor.*k.member = !cJSON_IsFalse(item);
    const cJSON* harmonics = cJSON_GetObjectItemCaseSensitive(settings, "displayHarmonics");
    // A non-string or rejected text keeps the current harmonics.
    if (cJSON_IsString(harmonics))
        if (auto set = displayHarmonicsFromText(harmonics->valuestring)) editor.displayHarmonics = *set;
}

}  // namespace rareri
