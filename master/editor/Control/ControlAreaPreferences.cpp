// Typed entry of the snap preferences and of a custom comma ratio: numbers
// that name something else than the framework would store (a prime limit is
// an index into the prime table, the largest snap error and the comma are
// ratios).
#include "master/editor/Control/ControlArea.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/os/Alerts.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/Control/TypedSettings.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PreferenceTexts.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"

#include <string>
#include <strings.h>

namespace rareri {

namespace {

constexpr size_t kSnapMaxErrorSlot = 1;
constexpr size_t kCommaRatioSlot = 4;

// A ratio preference {"num", "den"} takes r; false when it has no such form.
bool storeRatio(VaneGlobalPreferences& preferences, const char* name, const Ratio& r)
{
    JsonPtr stored = preferences.findValue(name);
    cJSON* num = cJSON_GetObjectItem(stored.get(), "num");
    cJSON* den = cJSON_GetObjectItem(stored.get(), "den");
    if (!cJSON_IsNumber(num) || !cJSON_IsNumber(den)) return false;
    cJSON_SetNumberValue(num, r.num);
    cJSON_SetNumberValue(den, r.den);
    preferences.setJSON(name, stored.release());
    preferences.save();
    return true;
}

}  // namespace

bool ControlArea::enterPreference(int tag, const char* text)
{
    const int entry = editor.preferenceEntryOf(tag);
    VaneGlobalPreferences& preferences = rareriPreferences();
    const std::optional<std::string> name = preferences.getItemName(entry);
    if (!name) return false;
    if (strcasecmp(name->c_str(), "Snap Prime Limit") == 0) {
        const std::optional<int> index = typedPrimeLimit(text);
        if (!index) return refuseTypedText(tag, text);
        // Stored as the prime's index: the same change as the row's own.
        CTagUpdate update(CRect(), nullptr, tag);
        update.setValue(float(*index));
        editor.preferenceControlChanged(&update);
        return true;
    }
    if (strcasecmp(name->c_str(), "Snap Max Error") == 0) {
        const std::optional<Ratio> r = typedSnapError(text, plug.getLIMConvert());
        if (!r) return refuseTypedText(tag, text);
        if (storeRatio(preferences, name->c_str(), *r)) {
            editor.queuePreferenceValue(entry, snapMaxErrorValue(preferences.findValue(name->c_str()).get()));
            plug.applySetupSnapPreferences();  // the engine snaps with it at once
        }
        return true;
    }
    return false;
}

void ControlArea::enterCustomComma(const char* text)
{
    const std::optional<Ratio> comma = typedCommaRatio(text);
    VaneGlobalPreferences& preferences = rareriPreferences();
    if (comma && storeRatio(preferences, "Comma Ratio", *comma)) {
        if (editor.intervalMeasure == 1) {
            plug.setIntervalMeasure(LIMConvert("commas", 1.0, comma->num, comma->den));
            // Every value shown in commas takes the new comma's numbers.
            plug.editorQueue.enqueue(makePlainEntry(kEDLEditorNotice32));
            editor.displayModesChanged();
            editor.relayout();
        }
        // The comma's row, and the snap error in the new unit.
        for (const size_t slot : {kCommaRatioSlot, kSnapMaxErrorSlot})
            if (const int shown = editor.snapPreferenceTags[slot]; shown >= 0)
                editor.setParameter(shown, editor.getTagValue(shown));
    }
    if (!comma && text && text[0] != '\0')
        Alerts::post("Orvix Rareri", ("\"" + std::string(text) +
                                      "\" is no comma: a comma is a ratio above 1/1 of two terms above 0. Nothing was "
                                      "changed.")
                                         .c_str());
    // Typed or refused, the entry is over: the field waits for "Custom..."
    // again.
    editor.customCommaActive = false;
    if (editor.commaRatioText) editor.commaRatioText->setDisabled(true);
    editor.setParameter(kCustomCommaRatio, 0.0f);
}

}  // namespace rareri
