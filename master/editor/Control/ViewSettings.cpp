#include "master/editor/Control/ViewSettings.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

constexpr int kLastMacro = 291;
constexpr int kLastPage = 2;

// One stored key: an integer with its range, or a flag.
struct Key {
    const char* name;
    int ViewSettings::*number;
    bool ViewSettings::*flag;
    int lowest;
    int highest;
};

constexpr Key integer(const char* name, int ViewSettings::*member, int lowest, int highest)
{
    return {name, member, nullptr, lowest, highest};
}
constexpr Key flag(const char* name, bool ViewSettings::*member) { return {name, nullptr, member, 0, 0}; }

// In the stored order; the MIDI-conversion scales and the harmonics follow.
const Key kKeys[] = {
    integer("selectedMacro", &ViewSettings::selectedMacro, -1, kLastMacro),
    integer("valueDisplay", &ViewSettings::valueDisplay, 0, 1),
    integer("intervalDisplay", &ViewSettings::intervalDisplay, 0, 2),
    integer("intervalMeasure", &ViewSettings::intervalMeasure, 0, 1),
    flag("macroAdjustmentDisplayDifference", &ViewSettings::macroAdjustmentDisplayDifference),
    flag("showScaleMacros", &ViewSettings::showScaleMacros),
    flag("showMacroAdjustmentsInTuningLine", &ViewSettings::showMacroAdjustmentsInTuningLine),
    flag("showPrimeGenerators", &ViewSettings::showPrimeGenerators),
    flag("showSmallTuningLine", &ViewSettings::showSmallTuningLine),
    integer("uiLayoutMode", &ViewSettings::uiLayoutMode, 0, 1),
    integer("lastUILayoutMode", &ViewSettings::lastUILayoutMode, 0, 1),
    integer("tableMode", &ViewSettings::tableMode, 0, 1),
    integer("uiPage", &ViewSettings::uiPage, 0, kLastPage),
    integer("uiGraphDisplay", &ViewSettings::uiGraphDisplay, 0, 1),
    integer("uiCreatorDisplay", &ViewSettings::uiCreatorDisplay, 0, 1),
    integer("labelDisplay", &ViewSettings::labelDisplay, 0, 2),
    integer("refLabelDisplay", &ViewSettings::refLabelDisplay, 0, 1),
    integer("snapSource", &ViewSettings::snapSource, 0, 2),
    flag("showPlayedHarmonics", &ViewSettings::showPlayedHarmonics),
    flag("showSelectedHarmonics", &ViewSettings::showSelectedHarmonics),
    flag("showHarmonicsOctaveReduced", &ViewSettings::showHarmonicsOctaveReduced),
    flag("harmonicsFollowMacroAdjustments", &ViewSettings::harmonicsFollowMacroAdjustments),
    integer("harmonicType", &ViewSettings::harmonicType, 0, 2),
    flag("showCentsScale", &ViewSettings::showCentsScale),
    integer("circleGraphInner", &ViewSettings::circleGraphInner, 0, 2),
    flag("alwaysSnap", &ViewSettings::alwaysSnap),
};

// A stored key read as an integer: a number loses its fraction, any other
// kind of value reads as 0. A missing key, or one outside [lowest, highest],
// leaves the current value.
void readInt(const cJSON* settings, const char* name, int lowest, int highest, int& value)
{
    const cJSON* item = cJSON_GetObjectItem(settings, name);
    if (!item) return;
    const double v = cJSON_IsNumber(item) ? std::trunc(item->valuedouble) : 0.0;
    if (std::isfinite(v) && v >= lowest && v <= highest) value = static_cast<int>(v);
}

// A MIDI files' pick: the editor's convert-scale selection takes it (and
// moves it off the active scale); a missing or unreadable one counts as 0,
// and each is clamped to the list.
void readConvertPick(const cJSON* settings, const char* name, int lastScale, int& value)
{
    const cJSON* item = cJSON_GetObjectItem(settings, name);
    const double v = cJSON_IsNumber(item) && std::isfinite(item->valuedouble) ? std::trunc(item->valuedouble) : 0.0;
    value = static_cast<int>(std::clamp(v, -1.0, double(std::max(lastScale, -1))));
}

}  // namespace

void readViewSettings(const cJSON* settings, ViewSettings& into, int scaleCount)
{
    if (!cJSON_IsObject(settings)) return;
    for (const Key& key : kKeys) {
        if (key.number) {
            readInt(settings, key.name, key.lowest, key.highest, into.*key.number);
        } else if (const cJSON* item = cJSON_GetObjectItem(settings, key.name)) {
            // Only JSON false reads as false.
            into.*key.flag = !cJSON_IsFalse(item);
        }
    }
    const int lastScale = scaleCount - 1;
    readConvertPick(settings, "midiConvertSrcScale", lastScale, into.midiConvertSrcScale);
    readConvertPick(settings, "midiConvertDestScale", lastScale, into.midiConvertDestScale);
    if (const cJSON* item = cJSON_GetObjectItem(settings, "displayHarmonics"); cJSON_IsString(item))
        if (auto read = displayHarmonicsFromText(item->valuestring)) into.displayHarmonics = *read;
}

void writeViewSettings(const ViewSettings& from, cJSON* settings)
{
    if (!settings) return;
    for (const Key& key : kKeys) {
        if (key.number)
            cJSON_AddNumberToObject(settings, key.name, from.*key.number);
        else
            cJSON_AddBoolToObject(settings, key.name, from.*key.flag);
    }
    cJSON_AddNumberToObject(settings, "midiConvertSrcScale", from.midiConvertSrcScale);
    cJSON_AddNumberToObject(settings, "midiConvertDestScale", from.midiConvertDestScale);
    cJSON_AddStringToObject(settings, "displayHarmonics", displayHarmonicsText(from.displayHarmonics).c_str());
}

}  // namespace rareri
