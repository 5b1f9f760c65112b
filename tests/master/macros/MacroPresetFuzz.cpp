// Feeds arbitrary text to the macro preset reader: whatever the text, it is
// refused with a message (list unchanged) or loaded with every value in
// range, and the loaded list writes and reads back.

#include <cJSON.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "master/macros/MacroPresets.h"

using namespace rareri;

namespace {

// Aborts instead of returning, so a fuzzer counts the failing input as a crash without any test
// framework.
void require(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes are taken as they come, NULs and invalid text included.
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The list starts with one Switch macro, so a refused input can be seen to leave it as it was.
    Macros list(nullptr, kScaleMacroParamOffset);
    list.insertNew(0, kMacroTypeSwitch);
    MacroPreset preset;
    std::string error;
    std::vector<double> values;
    // Loads into a scale list (the true argument) with 4 scales and 12 steps; the checks below use
    // those two counts as their bounds. On refusal there must be a message, and the single Switch
    // must remain.
    if (!parseMacroPreset(text, preset, &error) || !loadMacroPreset(list, preset, true, 4, 12, &values, &error)) {
        require(!error.empty());
        require(list.count() == 1 && list.macros[0]->type == kMacroTypeSwitch);
        return 0;
    }
    // A loaded preset may give at most one value per macro, each in 0 to 1; every type must be
    // valid and not the Priority adjuster; scale indices run 0 to 3 and drift scales -3 to 3;
    // every step index is below 12.
    require(list.count() <= kNumMacros && values.size() <= static_cast<size_t>(list.count()));
    for (double v : values) require(v >= 0.0 && v <= 1.0);
    for (const auto& macro : list.macros) {
        require(macro->type >= 0 && macro->type < kNumMacroTypes && macro->type != kMacroTypePriorityAdjuster);
        require(macro->scaleIndex >= 0 && macro->scaleIndex <= 3);
        require(macro->driftScale >= -3 && macro->driftScale <= 3);
        for (const StepMod& mod : macro->stepMods)
            for (int32_t step : mod.steps) require(step >= 0 && step < 12);
        for (const DiscreteStepMod& mod : macro->discreteStepMods) require(mod.step >= 0 && mod.step < 12);
        for (int32_t step : macro->randomModSteps) require(step >= 0 && step < 12);
    }
    // The loaded list is written and read into a fresh scale list with the same counts, which must
    // succeed with the same number of macros.
    cJSON* written = list.toJSON();
    Macros copy(nullptr, kScaleMacroParamOffset);
    require(copy.fromJSON(written, true, 4, 12, &error));
    require(copy.count() == list.count());
    cJSON_Delete(written);
    return 0;
}
