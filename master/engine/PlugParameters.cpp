// The master's host parameters: bypass, the dump trigger, the active and
// morph scale, four preview-synth settings and 146 global and 146 scale
// macro parameters.
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"

#include <array>
#include <cstdio>
#include <string>

namespace rareri {

namespace {

// Starts from a value-initialised record, so every field not set here, the unit among them, begins
// at zero; the name and label go through copyName with their field's size.
PlugParameter parameter(const char* name, const char* label, float value, float minimum, float maximum, PlugCurve curve)
{
    PlugParameter p{};
    copyName(p.name, name, sizeof p.name);
    copyName(p.label, label, sizeof p.label);
    p.value = value;
    p.minimum = minimum;
    p.maximum = maximum;
    p.curve = curve;
    return p;
}

// The table's indices must match the order of the names that buildNames writes: eight fixed
// parameters first, then the global macros, then the scale macros at their offsets.
std::array<PlugParameter, kRareriNumParams> buildTable()
{
    std::array<PlugParameter, kRareriNumParams> table{};
    table[0] = parameter("Bypass", "On/Off", 0, 0, 1, kCurveOnOff);
    // Index 1 is the entry the names call kSendDump.
    table[1] = parameter("Update MIDI Clients", "Update/ ", 0, 0, 1, kCurveOnOff);
    // Integer steps from 0 to 127: the value is a row number in the scale list, not a count of the
    // list.
    table[2] = parameter("Scale", "", 0, 0, 127, kCurveIntegerSteps);
    table[3] = parameter("Morph Scale", "", 0, 0, 127, kCurveIntegerSteps);
    table[4] = parameter("Synth Mode", "", 2, 0, 4, kCurveIntegerSteps);
    table[5] = parameter("Synth Release Time", "ms", 10, 0.01f, 15000, kCurveCube);
    table[6] = parameter("Synth Level", "", 0.25118863582611084f, 0, 1, kCurveSquare);
    table[7] = parameter("Synth Vel Sense", "%", 100, 0, 100, kCurveLinear);
    char name[32];
    // One loop fills both macro banks, so global macro n and scale macro n get the same name
    // number n + 1 and the same 0 to 127 range.
    for (int n = 0; n < kNumMacros; ++n) {
        std::snprintf(name, sizeof name, "Global Macro %d", n + 1);
        table[static_cast<size_t>(kGlobalMacroParamOffset + n)] = parameter(name, "", 0, 0, 127, kCurveLinear);
        std::snprintf(name, sizeof name, "Scale Macro %d", n + 1);
        table[static_cast<size_t>(kScaleMacroParamOffset + n)] = parameter(name, "", 0, 0, 127, kCurveLinear);
    }
    // Units by enum-name prefix: kSynth 1, kMacro 2, kScaleMacro 3.
    for (int i = 4; i < 8; ++i) table[static_cast<size_t>(i)].unit = 1;
    for (int n = 0; n < kNumMacros; ++n) {
        table[static_cast<size_t>(kGlobalMacroParamOffset + n)].unit = 2;
        table[static_cast<size_t>(kScaleMacroParamOffset + n)].unit = 3;
    }
    return table;
}

// The text is a comma-separated enum list in table order, with the editor tag names appended after
// the count entries; kNumMacros=146 is literal text, not taken from the constant.
std::string buildNames()
{
    std::string text = "kBypass=0, kSendDump, kScale, kMorphScale, kSynthMode, kSynthRelease, kSynthVolume, "
                       "kSynthVelSense";
    for (int n = 0; n < kNumMacros; ++n) text += ", kMacro" + std::to_string(n);
    for (int n = 0; n < kNumMacros; ++n) text += ", kScaleMacro" + std::to_string(n);
    text += ", kNumParams, kNumPrograms=1, kNumMacros=146";
    return text + rareriEditorTagNames();
}

}  // namespace

// The static table is built on the first call, and C++ makes that initialisation run once even
// with concurrent callers.
PlugParameter* rareriParameterTable()
{
    // Each instance's base fills in the normalised values of the same
    // defaults, so one process-wide table serves every instance.
    static std::array<PlugParameter, kRareriNumParams> table = buildTable();
    return table.data();
}

const char* rareriParameterNames()
{
    static const std::string names = buildNames();
    return names.c_str();
}

}  // namespace rareri
