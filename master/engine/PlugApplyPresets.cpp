// Macro presets (kind 47): a loaded preset replaces a macro list; its undo
// empties the list again and restores the parameter values. The applied
// record itself is the undo record, alternating between the two forms.
#include "master/engine/Plug.h"
#include "master/macros/MacroPresets.h"
#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

void Plug::applySubPreset(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<SubPresetEDLEntry&>(*entry);
    if (e.type != 2 || e.scale < -1 || e.scale >= scales.size()) return;
    Macros* list = macroList(e.scale);
    if (!list) return;
    const int32_t offset = e.scale == -1 ? kGlobalMacroParamOffset : kScaleMacroParamOffset;
    const bool shown = e.scale == -1 || isActive(e.scale);
    if (e.json) {
        // Parameters are the list's only while it is shown.
        e.values.clear();
        if (shown)
            for (int i = 0; i < list->count() && i < kNumMacros; ++i) e.values.push_back(getParameter(offset + i));
        {
            std::lock_guard<std::mutex> lock(list->mutex);
            e.parallelBefore = list->parallel;
        }
        std::string error;
        bool loaded = false;
        if (e.scale >= 0) {
            ScaleHandle& handle = scaleAt(e.scale);
            std::lock_guard<Scale> lock(*handle);
            loaded = list->fromJSON(e.json.get(), true, scales.size(), handle->definition.octsize, &error);
        } else {
            loaded = list->fromJSON(e.json.get(), false, scales.size(), -1, &error);
        }
        if (!loaded) return;  // a preset the list cannot use changes nothing
        if (shown) {
            // The host takes normalised values only: the preset's are checked.
            // A scale's list leaves out the preset's Priority adjusters, and
            // their values with them.
            const std::vector<double> values = macroPresetValues(e.json.get(), e.scale >= 0);
            for (size_t k = 0; k < values.size() && k < size_t(list->count()) && k < size_t(kNumMacros); ++k)
                setValueWithGesture(offset + static_cast<int32_t>(k), true, static_cast<float>(values[k]));
        }
        e.json.reset();
        if (shown) {
            MacroClasses touched;
            {
                std::lock_guard<std::mutex> lock(list->mutex);
                for (const auto& macro : list->macros) touched.note(*macro, e.scale == -1);
            }
            macroFollowUps(touched, e.scale, -1, inverse);
            publishAfterMacroEdit(touched.snap, -2);
        }
    } else {
        cJSON* tree = nullptr;
        {
            std::lock_guard<std::mutex> lock(list->mutex);
            tree = list->toJSON();
        }
        if (shown) {
            cJSON* values = cJSON_AddArrayToObject(tree, "macroVals");
            for (int i = 0; i < list->count() && i < kNumMacros; ++i)
                cJSON_AddItemToArray(values, cJSON_CreateNumber(getParameter(offset + i)));
        }
        e.json.reset(tree);
        MacroClasses touched;
        {
            std::lock_guard<std::mutex> lock(list->mutex);
            for (const auto& macro : list->macros) touched.note(*macro, e.scale == -1);
        }
        list->clear(true);
        bool parallelChanged = false;
        {
            std::lock_guard<std::mutex> lock(list->mutex);
            parallelChanged = list->parallel != e.parallelBefore;
            list->parallel = e.parallelBefore;
        }
        if (shown && parallelChanged) requestTuningUpdate(true, -2, -1, -1, false);
        if (shown && touched.control) {
            MacroClasses control;
            control.control = true;
            macroFollowUps(control, e.scale, -1, inverse);
        }
        if (shown) postUpdateEntry();
        if (shown)
            for (size_t k = 0; k < e.values.size() && k < static_cast<size_t>(kNumMacros); ++k)
                setValueWithGesture(offset + static_cast<int32_t>(k), true, e.values[k]);
    }
    postReferenceFollowUps();
    EDLEntryPtr notice =
        std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kPresetLoadedNotice, e.scale, -1, false);
    relayToEditor(notice);
    inverse.push_back(std::move(entry));
}

}  // namespace rareri
